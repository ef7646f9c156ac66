// MODE SENSE and MODE SELECT through the dispatcher: the parameter header and its length checks,
// block descriptors, the mode page walk and the common mode pages.
#include "common/ModeParameters.h"

#include "common/ModePages.h"
#include "decode/LogPageFixture.h"
#include "disklens/Plugins.h"
#include "support/ModeSenseSamples.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

std::string Hex(const Bytes& bytes) {
    std::string out;
    char piece[4];
    for (uint8_t b : bytes) {
        std::snprintf(piece, sizeof piece, "%02X ", b);
        out += piece;
    }
    return out;
}

// A page_0 or sub_page mode page with the page length its body takes.
std::string Page0(uint8_t code, const std::string& body = "") {
    return Hex({code, static_cast<uint8_t>(HexBytes(body).size())}) + body + " ";
}
std::string SubPage(uint8_t code, uint8_t subpage, const std::string& body) {
    const size_t length = HexBytes(body).size();
    return Hex({static_cast<uint8_t>(0x40 | code), subpage, static_cast<uint8_t>(length >> 8),
                static_cast<uint8_t>(length)}) +
           body + " ";
}

// MODE SENSE data with the mode data length that the rest takes: `header` is the header after
// the mode data length (3 bytes for the 6-byte form, 6 for the 10-byte form).
Bytes Sense6Data(const std::string& header, const std::string& rest = "") {
    const Bytes tail = HexBytes(header + rest);
    Bytes data{static_cast<uint8_t>(tail.size())};
    data.insert(data.end(), tail.begin(), tail.end());
    return data;
}
Bytes Sense10Data(const std::string& header, const std::string& rest = "") {
    const Bytes tail = HexBytes(header + rest);
    Bytes data{static_cast<uint8_t>(tail.size() >> 8), static_cast<uint8_t>(tail.size())};
    data.insert(data.end(), tail.begin(), tail.end());
    return data;
}

const Bytes kSense6AllPages = HexBytes("1A 00 3F 00 FF 00");
const Bytes kSense10AllPages = HexBytes("5A 00 3F 00 00 00 00 10 00 00");

Device Disk() {
    return Device{"SEAGATE", "ST600MM0088", 0, BusSas};
}
Device Tape() {
    return Device{"IBM", "ULT3580-TD4", 1, BusSas};
}

const CLSFieldWnd* FieldAtNamed(const CLSFieldWndArray& fields, int32_t byte, int32_t bit,
                                const std::string& name) {
    for (const auto& field : fields) {
        if (field.m_nStartByte == byte && field.m_nStartBit == bit && field.m_strName == name)
            return &field;
    }
    return nullptr;
}

std::string MessageAt(const CLSFieldWndArray& fields, int32_t byte, int32_t bit = 7) {
    const CLSFieldWnd* field = FieldAt(fields, byte, bit);
    return field != nullptr ? field->m_strMessage.str() : "(no field)";
}

std::string ValueNamed(const CLSFieldWndArray& fields, const std::string& name) {
    const CLSFieldWnd* field = FieldNamed(fields, name);
    return field != nullptr ? field->m_strValue : "(no field)";
}

constexpr const char* kModeDataLengthError =
    "ERROR:  Firmware bug detected.  The returned \"Mode Data Length\" is invalid.";
constexpr const char* kDescriptorLengthError =
    "ERROR:  Firmware bug detected.  The returned \"Block Descriptor Length\" is invalid.";

TEST(ModeSense, ModeDataLengthImpossibleValues) {
    struct Case {
        const char* name;
        Bytes cdb;
        Bytes data;
        bool error;
    };
    const Case cases[] = {
        {"6-byte, header only", kSense6AllPages, HexBytes("03 00 00 00"), false},
        {"6-byte, one byte after the header", kSense6AllPages, HexBytes("04 00 00 00 00"), true},
        {"6-byte, an empty page after the header", kSense6AllPages, HexBytes("05 00 00 00 00 00"), false},
        {"6-byte, shorter than its header", kSense6AllPages, HexBytes("02 00 00"), true},
        {"10-byte, header only", kSense10AllPages, HexBytes("00 06 00 00 00 00 00 00"), false},
        {"10-byte, one byte after the header", kSense10AllPages, HexBytes("00 07 00 00 00 00 00 00 00"),
         true},
        {"Flexible Disk page that cannot fit", HexBytes("1A 00 05 00 FF 00"),
         Sense6Data("00 00 00", Page0(0x05, "00 00")), true},
        {"MODE SELECT: the field is reserved", HexBytes("15 10 00 00 0C 00"), HexBytes("00 00 00 00"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = DecodeWithMaster(Disk(), c.cdb, c.data);
        EXPECT_EQ(MessageAt(d.dataFields, 0), c.error ? kModeDataLengthError : "");
    }
}

TEST(ModeSense, BlockDescriptorLengthMustFitAndBeWhole) {
    struct Case {
        const char* name;
        Bytes cdb;
        Bytes data;
        int32_t lengthField;
        bool error;
        bool descriptorDecoded;
    };
    const std::string descriptor = "000F4240 00 000200 ";
    const Case cases[] = {
        // Mode data length 0Bh leaves 8 bytes after the header, not 16.
        {"16 bytes announced, 8 present", kSense6AllPages, HexBytes("0B 00 00 10" + descriptor), 3, true,
         false},
        {"one descriptor", kSense6AllPages, Sense6Data("00 00 08", descriptor), 3, false, true},
        {"not a multiple of 8", kSense6AllPages, Sense6Data("00 00 07", descriptor), 3, true, false},
        {"LongLBA: 16-byte descriptors", kSense10AllPages,
         Sense10Data("00 00 01 00 00 10", "0000000000000000 00000000 00000200"), 6, false, false},
        {"LongLBA with 8 bytes", kSense10AllPages, Sense10Data("00 00 01 00 00 08", descriptor), 6, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = DecodeWithMaster(Disk(), c.cdb, c.data);
        EXPECT_EQ(MessageAt(d.dataFields, c.lengthField), c.error ? kDescriptorLengthError : "");
        EXPECT_EQ(FieldNamed(d.dataFields, "Number of Blocks") != nullptr, c.descriptorDecoded);
    }
}

TEST(ModeSense, DiskCapacityText) {
    struct Case {
        const char* descriptor;
        const char* text;
    };
    const Case cases[] = {
        {"000F4240 00 000200", "000F4240h (1,000,000) - 488.3 Mbytes"},
        {"003D0900 00 000200", "003D0900h (4,000,000) - 1.91 Gbytes"},
        {"45DD2FB0 00 000200", "45DD2FB0h (1,172,123,568) - 558.91 Gbytes"},
        // No length: the plain value.
        {"003D0900 00 000000", "003D0900h (4,000,000)"},
        // FFFFFFFFh counts "more than this field can hold", not a capacity.
        {"FFFFFFFF 00 000200", "FFFFFFFFh (4,294,967,295)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        const Decoded d = DecodeWithMaster(Disk(), kSense6AllPages, Sense6Data("00 00 08", c.descriptor));
        EXPECT_EQ(ValueNamed(d.dataFields, "Number of Blocks"), c.text);
        EXPECT_THAT(Findings(d.dataFields), IsEmpty());
    }
}

TEST(ModeSense, DescriptorsAgainstDbdCarryTheError) {
    // A tape's descriptor has four fields, a disk's three; each field of it gets the error.
    for (const Device& device : {Tape(), Disk()}) {
        SCOPED_TRACE(device.deviceType);
        const Decoded d = DecodeWithMaster(device, HexBytes("1A 08 3F 00 FF 00"),
                                           Sense6Data("00 00 08", "46 000000 00 000000"));
        int flagged = 0;
        for (const auto& field : d.dataFields) {
            if (field.m_nStartByte >= 4) {
                EXPECT_THAT(field.m_strMessage,
                            HasSubstr("ignoring the request and returning block descriptors"));
                ++flagged;
            } else {
                EXPECT_EQ(field.m_strMessage, "");
            }
        }
        EXPECT_EQ(flagged, device.deviceType == 1 ? 4 : 3);
    }
    const Decoded without =
        DecodeWithMaster(Tape(), kSense6AllPages, Sense6Data("00 00 08", "46 000000 00 000000"));
    EXPECT_THAT(Findings(without.dataFields), IsEmpty());
}

TEST(ModeSense, TapeDescriptorNamesItsDensity) {
    const Decoded d = DecodeWithMaster(Tape(), HexBytes(kLto4ModeSenseCdb), HexBytes(kLto4ModeSenseData));
    EXPECT_EQ(ValueNamed(d.dataFields, "Density Code"), "46h (Ultrium 4)");
    EXPECT_EQ(ValueNamed(d.dataFields, "Buffered Mode"), "1h");
    EXPECT_EQ(ValueNamed(d.dataFields, "Block Length"), "000000h (0)");
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
    EXPECT_EQ(ValueNamed(d.cdbFields, "Page Code"), "10h (Device Configuration Page)");
}

TEST(ModeSense, MediumTypeOfADiskIsQuestioned) {
    const Decoded d = DecodeWithMaster(Disk(), kSense10AllPages, Sense10Data("01 00 00 00 00 00"));
    EXPECT_EQ(MessageAt(d.dataFields, 2),
              "WARNING:  Possible firmware bug detected.  The \"Medium Type\" field appears to be invalid.");
    EXPECT_EQ(FieldAt(d.dataFields, 2)->m_nHighlight, Warning);
    const Decoded tape = DecodeWithMaster(Tape(), kSense10AllPages, Sense10Data("01 00 00 00 00 00"));
    EXPECT_THAT(Findings(tape.dataFields), IsEmpty());
}

TEST(ModeSense, LlbaaLeavesThePagesAlone) {
    const std::string pages = Page0(0x0A, "06 10 00 40 00 00 FF FF 0E 6C");
    const Bytes cdb = HexBytes("5A 10 3F 00 00 00 00 10 00 00");
    const Decoded shortDescriptors =
        DecodeWithMaster(Disk(), cdb, Sense10Data("00 00 00 00 00 08", "000F4240 00 000200 " + pages));
    EXPECT_NE(FieldNamed(shortDescriptors.dataFields, "Number of Blocks"), nullptr);
    EXPECT_EQ(FieldAt(shortDescriptors.dataFields, 16), nullptr);

    const Decoded longDescriptors = DecodeWithMaster(
        Disk(), cdb, Sense10Data("00 00 01 00 00 10", "0000000000000000 00000000 00000200 " + pages));
    EXPECT_EQ(FieldNamed(longDescriptors.dataFields, "Number of Blocks"), nullptr);
    EXPECT_EQ(FieldAt(longDescriptors.dataFields, 24), nullptr);
    EXPECT_THAT(Findings(longDescriptors.dataFields), IsEmpty());
}

TEST(ModeSense, PagesOutOfOrder) {
    const std::string caching = Page0(0x08, "14 00 FF FF 00 00 FF FF FF FF 80 20 00 00 00 00 00 00");
    const std::string iec = Page0(0x1C, "10 03 00000000 00000001");
    const std::string control = Page0(0x0A, "06 10 00 40 00 00 FF FF 0E 6C");
    const std::string vendor = Page0(0x00, "01 02");
    // Header (4) + 08h (20) + 1Ch (12) + 0Ah (12) + 00h (4)
    const Decoded d =
        DecodeWithMaster(Disk(), kSense6AllPages, Sense6Data("00 00 00", caching + iec + control + vendor));
    EXPECT_EQ(MessageAt(d.dataFields, 4, 5), "");
    EXPECT_EQ(MessageAt(d.dataFields, 24, 5), "");
    EXPECT_EQ(MessageAt(d.dataFields, 36, 5),
              "ERROR:  Firmware bug detected.  The values should be in ascending order.");
    EXPECT_EQ(MessageAt(d.dataFields, 48, 5), "");
    EXPECT_EQ(FindingLines(d.dataFields).size(), 1u);
}

TEST(ModeSense, SecondEmptyPageEndsTheWalk) {
    const Decoded d = DecodeWithMaster(
        Disk(), kSense6AllPages, Sense6Data("00 00 00", Page0(0x0A) + Page0(0x1A) + Page0(0x1C, "00 00")));
    EXPECT_EQ(MessageAt(d.dataFields, 5),
              "ERROR:  Firmware bug detected.  The \"Page Length\" field should not be zero.");
    EXPECT_EQ(FieldAt(d.dataFields, 6, 5), nullptr);
    EXPECT_EQ(FieldAt(d.dataFields, 8, 5), nullptr);
}

// tgt answers every MODE SENSE of all pages with a vendor-specific page 00h of two bytes, 00h 00h,
// ahead of the others (its disk's MODE SENSE (10)). Page 00h need not follow the page format, so
// that is no empty page; the walk goes on to the pages after it.
TEST(ModeSense, AnEmptyVendorPageZeroIsNoFinding) {
    const Decoded d = DecodeWithMaster(
        Device{"IET", "VIRTUAL-DISK", 0, BusIscsi}, kSense10AllPages,
        Sense10Data("00 10 00 00 00 08",
                    "00 00 00 00 00 00 02 00 00 00 02 0E 80 80 00 0A 00 00 00 00 00 00 00 00 "
                    "00 00 1C 0A 08 00 00 00 00 00 00 00 00 00"));
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
    EXPECT_NE(FieldAt(d.dataFields, 18, 5), nullptr) << "the Disconnect-Reconnect page after it";
    EXPECT_NE(FieldAt(d.dataFields, 34, 5), nullptr) << "the Informational Exceptions page after it";
}

TEST(ModeSense, PagesAlternateShades) {
    const Decoded d =
        DecodeWithMaster(Disk(), HexBytes(kSasDiskModeSenseCdb), HexBytes(kSasDiskModeSenseData));
    ASSERT_THAT(Findings(d.dataFields), IsEmpty());
    EXPECT_EQ(FieldAt(d.dataFields, 0)->m_nHighlight, None);
    EXPECT_EQ(FieldAt(d.dataFields, 8)->m_nHighlight, Shade2);
    // Page headers at 16 (01h), 28 (02h), 44 (08h), 64 (0Ah): Shade1, Shade2, Shade1, Shade2.
    const int32_t pages[] = {16, 28, 44, 64};
    int32_t shade = Shade1;
    for (int32_t offset : pages) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(FieldAt(d.dataFields, offset, 5)->m_nHighlight, shade);
        shade = shade == Shade1 ? Shade2 : Shade1;
    }
    EXPECT_EQ(FieldAtNamed(d.dataFields, 66, 7, "TST")->m_nHighlight, Shade2);
}

TEST(ModeSense, CommonPagesDecodeTheirFields) {
    const Decoded d =
        DecodeWithMaster(Disk(), HexBytes(kSasDiskModeSenseCdb), HexBytes(kSasDiskModeSenseData));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Mode Data Length", "013Eh (318)"},
        {"DPOFUA", "1b"},
        {"Number of Blocks", "45DD2FB0h (1,172,123,568) - 558.91 Gbytes"},
        {"Page Code", "01h (Read/Write Error Recovery Page)"},
        {"D_SENSE", "1b"},
        {"Queue Algorithm Modifier", "01h (Unrestricted reordering allowed)"},
        {"Extended Self-Test Completion Time", "0E6Ch (3,692)"},
        {"Maximum Sense Data Length", "00h (0)"},
        {"Transport Layer Retries", "0b"},
        {"I_T Nexus Loss Time", "07D0h (2,000)"},
        {"Attached Reason", "0h"},
        {"Negotiated Logical Link Rate", "0Ah (6.0 Gbps)"},
        {"Attached SAS Address", "500605B001234560h"},
        {"Hardware Maximum Physical Link Rate", "0Ah (6.0 Gbps)"},
        {"Power Loss Timeout", "0000h"},
        {"Idle_A Condition Timer", "00000014h"},
        {"MRIE", "03h (Conditionally generate recovered error)"},
        {"Background Medium Scan Interval Time", "00A8h (7 Days)"},
        {"Minimum Idle Time Before Background Scan", "01F4h (500 Milliseconds)"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(ValueNamed(d.dataFields, name), value) << name;
    EXPECT_EQ(ValueNamed(d.cdbFields, "Page Code"), "3Fh (Return All Pages)");
    EXPECT_EQ(ValueNamed(d.cdbFields, "Sub-Page Code"), "FFh (Return All Pages and Subpages)");
    EXPECT_EQ(FieldAtNamed(d.dataFields, 133, 7, "Sub-Page Code")->m_strValue,
              "01h (Phy Control And Discover Subpage)");
}

// Realistic answers decode without a finding, with every field inside the data and no bit
// decoded twice, and so does every prefix of them.
TEST(ModeSense, RealisticAnswersDecodeClean) {
    struct Sample {
        const char* name;
        Device device;
        const char* cdb;
        const char* data;
    };
    const Sample samples[] = {
        {"SAS disk, MODE SENSE (10) of all pages", Disk(), kSasDiskModeSenseCdb, kSasDiskModeSenseData},
        {"SATA disk behind libata, MODE SENSE (6)", Device{"ATA", "WDC WD1600AAJS", 0, BusSata},
         kSataDiskModeSenseCdb, kSataDiskModeSenseData},
        {"LTO-4 drive", Tape(), kLto4ModeSenseCdb, kLto4ModeSenseData},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const Bytes data = HexBytes(sample.data);
        const Decoded whole = DecodeWithMaster(sample.device, HexBytes(sample.cdb), data);
        EXPECT_EQ(whole.dataLength, static_cast<int32_t>(data.size()));
        EXPECT_THAT(Findings(whole.dataFields), IsEmpty());
        EXPECT_THAT(Findings(whole.cdbFields), IsEmpty());
        EXPECT_THAT(OverlappingBits(whole.dataFields), IsEmpty());
        for (size_t length = 0; length <= data.size(); ++length) {
            const Bytes prefix(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
            const Decoded d = DecodeWithMaster(sample.device, HexBytes(sample.cdb), prefix);
            ASSERT_TRUE(FieldsInside(d.dataFields, static_cast<int32_t>(length))) << length;
            ASSERT_THAT(OverlappingBits(d.dataFields), IsEmpty()) << length;
        }
    }
}

TEST(ModeSense, PageLengthBoundsItsLayout) {
    // A Control page that claims 4 bytes: its layout stops there and the next page starts there.
    const Decoded d = DecodeWithMaster(
        Disk(), kSense6AllPages,
        Sense6Data("00 00 00", Page0(0x0A, "06 10 00 40") + Page0(0x1C, "10 03 00000000 00000001")));
    EXPECT_EQ(FieldNamed(d.dataFields, "Busy Timeout Period"), nullptr);
    EXPECT_NE(FieldNamed(d.dataFields, "ATO"), nullptr);
    EXPECT_EQ(ValueNamed(d.dataFields, "MRIE"), "03h (Conditionally generate recovered error)");
    EXPECT_THAT(OverlappingBits(d.dataFields), IsEmpty());
}

TEST(ModeSelect, DataEndsAtTheParameterListLength) {
    // 20 bytes sent: header and the Control page; the bytes after them were never sent.
    const Bytes data = HexBytes("00 06 00 00 00 00 00 00 " + Page0(0x0A, "06 10 00 40 00 00 FF FF 0E 6C") +
                                Page0(0x1C, "10 03 00000000 00000001"));
    const Decoded d = DecodeWithMaster(Disk(), HexBytes("55 10 00 00 00 00 00 00 14 00"), data);
    EXPECT_EQ(d.dataLength, 20);
    EXPECT_TRUE(FieldsInside(d.dataFields, 20));
    EXPECT_EQ(ValueNamed(d.dataFields, "Busy Timeout Period"), "FFFFh (65,535)");
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
    EXPECT_EQ(ValueNamed(d.cdbFields, "Page Format (PF)"), "1b");
    EXPECT_EQ(ValueNamed(d.cdbFields, "Parameter List Length"), "0014h (20)");

    const Decoded six =
        DecodeWithMaster(Disk(), HexBytes("15 11 00 00 10 00"),
                         HexBytes("00 00 00 00 " + Page0(0x0A, "06 10 00 40 00 00 FF FF 0E 6C")));
    EXPECT_EQ(six.dataLength, 16);
    EXPECT_EQ(ValueNamed(six.cdbFields, "Save Pages (SP)"), "1b");
    EXPECT_EQ(ValueNamed(six.dataFields, "D_SENSE"), "1b");
}

TEST(ModeSense, AllPagesAnswerWithoutData) {
    struct Case {
        const char* name;
        Bytes cdb;
        Bytes sense;
        uint32_t systemError;
        bool error;
    };
    const Bytes illegalRequest = HexBytes("70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 00 00 00");
    const Case cases[] = {
        {"no data, no sense", kSense10AllPages, {}, 0, true},
        {"buffer overflow status", kSense10AllPages, {}, 0x80000005u, true},
        {"with sense data", kSense10AllPages, illegalRequest, 0, false},
        {"other status", kSense10AllPages, {}, 121, false},
        {"allocation length 0", HexBytes("5A 00 3F 00 00 00 00 00 00 00"), {}, 0, false},
        {"one page asked for", HexBytes("5A 00 08 00 00 00 00 10 00 00"), {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = DecodeWithMaster(Disk(), c.cdb, {}, c.sense, c.systemError);
        const std::string message = MessageAt(d.cdbFields, 2, 5);
        if (c.error)
            EXPECT_THAT(message,
                        HasSubstr("The request to retrieve all mode pages completed without error."));
        else
            EXPECT_EQ(message, "");
    }
}

TEST(ModeSense, CdbNamesThePage) {
    struct Case {
        Device device;
        const char* cdb;
        const char* pageCode;
        const char* subpageCode;
    };
    const Case cases[] = {
        {Disk(), "1A 00 08 00 FF 00", "08h (Caching Page)", "00h"},
        {Disk(), "5A 00 4A 01 00 00 00 10 00 00", "0Ah (Control Page)", "01h (Control Extension SubPage)"},
        {Tape(), "1A 00 0F 00 FF 00", "0Fh (Data Compression Page)", "00h"},
        {Disk(), "1A 00 17 00 FF 00", "17h", "00h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cdb);
        const Decoded d = DecodeWithMaster(c.device, HexBytes(c.cdb));
        EXPECT_EQ(ValueNamed(d.cdbFields, "Page Code"), c.pageCode);
        EXPECT_EQ(ValueNamed(d.cdbFields, "Sub-Page Code"), c.subpageCode);
        EXPECT_EQ(ValueNamed(d.cdbFields, "Page Control (PC)"),
                  HexBytes(c.cdb)[2] & 0x40 ? "01h (Changeable Values)" : "00h (Current Values)");
    }
}

TEST(ModePageRegistry, EveryNamelessRowRoutesOrDecodes) {
    for (const ModePageRow& row : ModePageRows()) {
        SCOPED_TRACE(std::to_string(row.page) + "/" + std::to_string(row.subpage));
        if (row.name == nullptr && row.decoder == kCommandDecoder) {
            EXPECT_TRUE(row.layout != nullptr || row.body != nullptr);
        }
    }
}

TEST(ModePageRegistry, RoutesPagesToTheirDecoders) {
    struct Case {
        int32_t deviceType;
        uint8_t page;
        int32_t decoder;
    };
    const Case cases[] = {
        {0x00, 0x0A, IndexTypeAll},    {0x05, 0x0A, IndexTypeAll}, {0x00, 0x18, IndexTypeAll},
        {0x05, 0x18, IndexType5},      {0x01, 0x1E, IndexType8},   {0x08, 0x1E, kCommandDecoder},
        {0x05, 0x01, IndexType0},      {0x0C, 0x08, IndexType0},   {0x00, 0x08, kCommandDecoder},
        {0x01, 0x01, kCommandDecoder}, {0x03, 0x19, IndexTypeAll}, {0x00, 0x3F, kCommandDecoder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceType) + "/" + std::to_string(c.page));
        EXPECT_EQ(FindModePageDecoder(c.deviceType, c.page), c.decoder);
    }
}

TEST(ModePageRegistry, MultimediaPage18hReachesTheMultimediaDecoder) {
    const Bytes data = Sense10Data("00 00 00 00 00 00", Page0(0x18, "06 00 00 00 00 00"));
    const Decoded disk = DecodeWithMaster(Disk(), kSense10AllPages, data);
    EXPECT_NE(FieldNamed(disk.dataFields, "Protocol Identifier"), nullptr);
    // MMC's page 18h is not the protocol-specific logical unit page.
    const Decoded cd = DecodeWithMaster(Device{"QEMU", "QEMU CD-ROM", 5, BusScsi}, kSense10AllPages, data);
    EXPECT_EQ(FieldNamed(cd.dataFields, "Protocol Identifier"), nullptr);
}

TEST(ModePages, ProtocolIdentifierAtOffset3) {
    struct Case {
        const char* name;
        int32_t busType;
        const char* page;
        bool error;
    };
    const Case cases[] = {
        {"SAS port page with the identifier in byte 3", BusSas, "00 06 07 D0 00 00 00 00 00 00 00 00 00 00",
         true},
        {"Fibre Channel port with DTIPE set", BusFibre, "00 02 00 00 00 00 00 00", false},
        {"sound SAS port page", BusSas, "06 00 07 D0 00 00 00 00 00 00 00 00 00 00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device = Disk();
        device.busType = c.busType;
        const Decoded d =
            DecodeWithMaster(device, kSense6AllPages, Sense6Data("00 00 00", Page0(0x19, c.page)));
        const std::string message = MessageAt(d.dataFields, 6, 3);
        EXPECT_EQ(message.find("offset 3 for the Protocol Identifier") != std::string::npos, c.error)
            << message;
    }
}

TEST(ModePages, ParallelScsiTransferPeriodSpeeds) {
    struct Case {
        uint8_t factor;
        const char* text;
    };
    const Case cases[] = {
        {0x05, "05h"},           {0x06, "06h (Fast-640)"}, {0x09, "09h (Fast-80)"}, {0x0A, "0Ah (Fast-40)"},
        {0x0B, "0Bh (Fast-40)"}, {0x0C, "0Ch (Fast-20)"},  {0x19, "19h (Fast-10)"}, {0x32, "32h (Fast-5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string body = "00 01 " + Hex({c.factor}) + "00 3F 01 A2 04 00 00";
        const Decoded d = DecodeWithMaster(Device{"ACME", "SPI DISK", 0, BusScsi}, kSense10AllPages,
                                           Sense10Data("00 00 00 00 00 00", SubPage(0x19, 0x03, body)));
        EXPECT_EQ(ValueNamed(d.dataFields, "Transfer Period Factor"), c.text);
        EXPECT_EQ(ValueNamed(d.dataFields, "Sub-Page Code"), "03h (Negotiated Settings Subpage)");
        EXPECT_THAT(Findings(d.dataFields), IsEmpty());
    }
}

TEST(ModePages, BackgroundControlTimes) {
    const Decoded d = DecodeWithMaster(
        Disk(), kSense10AllPages,
        Sense10Data("00 00 00 00 00 00", SubPage(0x1C, 0x01, "01 00 0018 0031 05DC 0000 0000")));
    EXPECT_EQ(ValueNamed(d.dataFields, "Background Medium Scan Interval Time"), "0018h (1 Day)");
    EXPECT_EQ(ValueNamed(d.dataFields, "Background Pre-Scan Time Limit"), "0031h (2 Days 1 Hour)");
    EXPECT_EQ(ValueNamed(d.dataFields, "Minimum Idle Time Before Background Scan"),
              "05DCh (1 Second 500 Milliseconds)");
    EXPECT_EQ(ValueNamed(d.dataFields, "Maximum Time to Suspend Background Scan"), "0000h");
    // Not a direct-access device: header only.
    const Decoded tape = DecodeWithMaster(
        Tape(), kSense10AllPages,
        Sense10Data("00 00 00 00 00 00", SubPage(0x1C, 0x01, "01 00 0018 0031 05DC 0000 0000")));
    EXPECT_EQ(FieldNamed(tape.dataFields, "EN_BMS"), nullptr);
    EXPECT_NE(FieldNamed(tape.dataFields, "Page Length"), nullptr);
}

TEST(ModePages, DurationTexts) {
    CLSFieldWnd field;
    field.m_strValue = "kept";
    SetHoursText(field, 0);
    EXPECT_EQ(field.m_strValue, "kept");
    SetHoursText(field, 48);
    EXPECT_EQ(field.m_strValue, "0030h (2 Days)");
    SetHoursText(field, 5);
    EXPECT_EQ(field.m_strValue, "0005h (5 Hours)");
    SetMillisecondsText(field, 1001);
    EXPECT_EQ(field.m_strValue, "03E9h (1 Second 1 Millisecond)");
}

TEST(ModePages, ProvisioningThresholds) {
    const Decoded d = DecodeWithMaster(Disk(), kSense10AllPages,
                                       Sense10Data("00 00 00 00 00 00", SubPage(0x1C, 0x02,
                                                                                "01 00000000000000000000 00 "
                                                                                "89 01 0000 00001000")));
    EXPECT_EQ(ValueNamed(d.dataFields, "SITUA"), "1b");
    EXPECT_EQ(ValueNamed(d.dataFields, "Enabled"), "1b");
    EXPECT_EQ(ValueNamed(d.dataFields, "Threshold Type"), "1h");
    EXPECT_EQ(ValueNamed(d.dataFields, "Threshold Count"), "00001000h (4,096)");
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
}

} // namespace
