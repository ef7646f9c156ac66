// The block command set of direct-access devices: command names and their suffixes, the capacity
// text, READ DEFECT DATA and its format check, REASSIGN BLOCKS, GET LBA STATUS, SMART READ DATA
// through ATA PASS-THROUGH, the block mode pages, and realistic answers of a SAS disk and of a
// SATA disk behind a SAT layer that must decode without a finding.
#include "disklens/Plugins.h"
#include "support/DecodeFixture.h"
#include "support/ModeSenseSamples.h"
#include "types/BlockCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const Device kSasDisk{"SEAGATE", "ST600MM0088", 0, BusSas};
const Device kSataDisk{"ATA", "WDC WD40EFRX-68N", 0, BusSas};
const Device kDvdDrive{"HL-DT-ST", "DVD+-RW GH50N", 5, BusScsi};

int CountNamed(const CLSFieldWndArray& fields, const std::string& name) {
    int count = 0;
    for (const CLSFieldWnd& field : fields)
        count += field.m_strName == name ? 1 : 0;
    return count;
}

uint32_t DecoderOf(const Decoded& d) {
    return d.id & 0xFFFF;
}

TEST(BlockCommands, NamesWithModePageAndAtaCommandSuffixes) {
    const struct {
        int32_t deviceType;
        const char* cdb;
        const char* name;
        uint32_t decoder;
    } cases[] = {
        {0, "A1 08 0E D0 01 00 4F C2 00 B0 00 00", "ATA Pass-Through (12) - SMART Read Data", IndexType0},
        // The name goes by command and features alone; LBA_Mid plays no part in it.
        {0, "A1 08 0E D0 01 00 00 C2 00 B0 00 00", "ATA Pass-Through (12) - SMART Read Data", IndexType0},
        {0, "A1 08 0E D5 01 00 4F C2 00 B0 00 00", "ATA Pass-Through (12) - SMART Read Log", IndexType0},
        // A SMART subcommand that the table does not list names nothing after the title.
        {0, "A1 08 0E 55 01 00 4F C2 00 B0 00 00", "ATA Pass-Through (12)", IndexType0},
        {0, "85 08 0E 00 00 00 01 00 00 00 00 00 00 40 EC 00", "ATA Pass-Through (16) - Identify Device",
         IndexType0},
        // Features of the 16-byte form are bytes 3-4, byte 3 high.
        {0, "85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00", "ATA Pass-Through (16) - SMART Read Data",
         IndexType0},
        {0, "85 08 0E D0 00 00 01 00 00 00 4F 00 C2 00 B0 00", "ATA Pass-Through (16)", IndexType0},
        {0, "5A 00 08 00 00 00 00 10 00 00", "Mode Sense (10) - Caching Page", IndexType0},
        {0, "1A 00 00 00 FF 00", "Mode Sense (6)", IndexType0},
        {0, "9E 10 00 00 00 00 00 00 00 00 00 00 00 20 00 00", "Read Capacity (16)", IndexType0},
        {0, "7F 00 00 00 00 00 00 18 00 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01",
         "Read (32)", IndexType0},
        {4, "28 00 00 00 00 00 00 00 08 00", "Read (10)", IndexType0},
        {7, "1B 00 00 00 01 00", "Start Stop Unit", IndexType0},
        {0x0E, "35 00 00 00 00 00 00 00 00 00", "Synchronize Cache (10)", IndexType0},
        // Multimedia devices borrow READ DEFECT DATA (10) and ATA PASS-THROUGH (16), nothing else.
        {5, "37 00 0C 00 00 00 00 00 04 00", "Read Defect Data (10)", IndexType0},
        {5, "85 08 0E 00 00 00 01 00 00 00 00 00 00 40 EC 00", "ATA Pass-Through (16) - Identify Device",
         IndexType0},
        // Service actions the block command set leaves to the common decoder.
        {0, "83 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "Extended Copy (LID1)", IndexTypeAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        const Decoded d = DecodeWithMaster({"ACME", "X", c.deviceType, 1}, HexBytes(c.cdb));
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(DecoderOf(d), c.decoder);
        EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
    }
    // The block decoder does not claim what a disk does not define.
    EXPECT_NE(DecoderOf(DecodeWithMaster({"ACME", "X", 5, 1}, HexBytes("25 00 00 00 00 00 00 00 00 00"))),
              static_cast<uint32_t>(IndexType0));
    EXPECT_NE(
        DecoderOf(DecodeWithMaster(
            {"ACME", "X", 0, 1},
            HexBytes("7F 00 00 00 00 00 00 18 00 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                     "00 00 00 00"))),
        static_cast<uint32_t>(IndexType0));
}

TEST(BlockCommands, CdbLayoutsCoverTheCdbWithoutFindings) {
    const struct {
        const char* cdb;
        const char* field;
        const char* value;
    } cases[] = {
        {"08 01 02 03 10 00", "Logical Block Address", "010203h"},
        {"28 00 00 00 10 00 00 00 08 00", "Transfer Length", "0008h (8)"},
        {"88 00 00 00 00 00 00 00 10 00 00 00 00 08 00 00", "Logical Block Address", "0000000000001000h"},
        {"1B 00 00 00 21 00", "Power Condition", "02h (Place the device into the idle power condition)"},
        {"9E 13 00 00 00 00 00 00 00 00 00 00 10 00 01 00", "ONE_SEG", "1b"},
        {"A8 00 00 00 00 10 00 00 00 20 00 00", "Transfer Length", "00000020h (32)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        const Decoded d = DecodeWithMaster(kSasDisk, HexBytes(c.cdb));
        EXPECT_EQ(ValueOf(d.cdbFields, c.field), c.value);
        EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
        EXPECT_EQ(FieldNamed(d.cdbFields, "CDB Padding"), nullptr);
    }
}

TEST(BlockCommands, CapacityTextUsesTheReturnedAddress) {
    const struct {
        uint64_t lba;
        uint32_t blockLength;
        bool wide;
        const char* text;
    } cases[] = {
        {0, 512, false, ""},
        {0x003FFFFF, 512, false, "003FFFFFh (4,194,303) - 2.00 Gbytes"},
        {1, 512, false, "00000001h (1) - 0.0 Mbytes"},
        {0x100000000ull, 512, true, "00000001`00000000h (4,294,967,296) - 2048.00 Gbytes"},
        {0x1FFF, 512, false, "00001FFFh (8,191) - 4.0 Mbytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCapacity(c.lba, c.blockLength, c.wide), c.text) << c.lba;

    const Bytes cdb10 = HexBytes("25 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(ValueOf(DecodeWithMaster(kSasDisk, cdb10, HexBytes("00 3F FF FF 00 00 02 00")).dataFields,
                      "Logical Block Address"),
              "003FFFFFh (4,194,303) - 2.00 Gbytes");
    // LBA 0 or block length 0 keep the plain value text.
    EXPECT_EQ(ValueOf(DecodeWithMaster(kSasDisk, cdb10, HexBytes("00 00 00 00 00 00 02 00")).dataFields,
                      "Logical Block Address"),
              "00000000h (0)");
    EXPECT_EQ(ValueOf(DecodeWithMaster(kSasDisk, cdb10, HexBytes("00 3F FF FF 00 00 00 00")).dataFields,
                      "Logical Block Address"),
              "003FFFFFh (4,194,303)");
}

// A 2.4 TB SAS disk formatted with type 1 protection, thin provisioned, 4K physical blocks.
TEST(BlockRealistic, SasDiskReadCapacity16WithProtectionAndProvisioning) {
    const Decoded d = DecodeWithMaster(kSasDisk, HexBytes("9E 10 00 00 00 00 00 00 00 00 00 00 00 20 00 00"),
                                       HexBytes("00 00 00 01 17 A9 F2 AF 00 00 02 00 01 03 C0 00"
                                                " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(DecoderOf(d), static_cast<uint32_t>(IndexType0));
    EXPECT_EQ(ValueOf(d.dataFields, "Logical Block Address"),
              "00000001`17A9F2AFh (4,691,980,975) - 2237.31 Gbytes");
    EXPECT_EQ(ValueOf(d.dataFields, "PROT_EN"), "1b");
    EXPECT_EQ(ValueOf(d.dataFields, "Logical Blocks per Physical Block Exponent"), "3h");
    EXPECT_EQ(ValueOf(d.dataFields, "LBPME"), "1b");
    EXPECT_EQ(ValueOf(d.dataFields, "LBPRZ"), "1b");
    EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
}

TEST(BlockCommands, ReadDefectDataFormatMismatchNeedsACompletedCommandWithoutSense) {
    const Bytes cdb = HexBytes("37 00 0C 00 00 00 00 00 0C 00"); // GLIST, bytes from index format
    const Bytes data = HexBytes("00 0D 00 08 00 01 00 02 00 00 00 10");
    const struct {
        const char* what;
        const char* sense;
        uint32_t systemError;
        bool error;
    } cases[] = {
        {"no sense", "", 0, true},
        {"short transfer status", "", 0x80000005u, true},
        {"recovered error sense", "70 00 01 00 00 00 00 0A 00 00 00 00 1C 00 00 00 00 00", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = DecodeWithMaster(kSasDisk, cdb, data, HexBytes(c.sense), c.systemError);
        const CLSFieldWnd* format = FieldNamed(d.dataFields, "Defect List Format");
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->m_nStartByte, 1);
        EXPECT_EQ(format->m_strMessage.find("SBC-3 requires") != std::string::npos, c.error);
        // The descriptors follow the returned format (physical sector), not the requested one.
        EXPECT_EQ(ValueOf(d.dataFields, "Defect Sector Number"), "00000010h (16)");
    }
    const Decoded same = DecodeWithMaster(kSasDisk, HexBytes("37 00 0D 00 00 00 00 00 0C 00"), data);
    EXPECT_THAT(Findings(same.dataFields), IsEmpty());
}

TEST(BlockCommands, DefectDescriptorsStopAtTheDataAndUnknownFormats) {
    // READ DEFECT DATA (12), long block format: the list announces four descriptors, the data
    // holds two and a half; the half one is not shown.
    const Bytes cdb = HexBytes("B7 0B 00 00 00 00 00 00 10 00 00 00");
    const Bytes data = HexBytes("00 0B 00 00 00 00 00 20 00 00 00 00 00 00 10 00 00 00 00 00 00 00 20 00"
                                " 00 00 00 00");
    const Decoded d = DecodeWithMaster(kSasDisk, cdb, data);
    EXPECT_EQ(CountNamed(d.dataFields, "Defective Block Address"), 2);
    EXPECT_EQ(ValueOf(d.dataFields, "Defective Block Address"), "0000000000001000h");
    for (const CLSFieldWnd& field : d.dataFields)
        EXPECT_LT(field.m_nEndByte, static_cast<int32_t>(data.size())) << field.m_strName;

    Bytes vendor = data;
    vendor[1] = 0x0E; // format 6 (vendor specific) lays out no descriptors
    const Decoded v = DecodeWithMaster(kSasDisk, HexBytes("B7 0E 00 00 00 00 00 00 10 00 00 00"), vendor);
    EXPECT_EQ(CountNamed(v.dataFields, "Defective Block Address"), 0);
    EXPECT_EQ(FieldNamed(v.dataFields, "Defect Sector Number"), nullptr);
}

// A SAS disk's grown defect list in long block format, as READ DEFECT DATA (12) returns it.
TEST(BlockRealistic, SasDiskGrownDefectListDecodesWithoutFindings) {
    const Decoded d =
        DecodeWithMaster(kSasDisk, HexBytes("B7 0B 00 00 00 00 00 01 00 00 00 00"),
                         HexBytes("00 0B 00 00 00 00 00 10 00 00 00 00 04 A7 3B 10 00 00 00 00 2C 00 91 F8"));
    EXPECT_EQ(ValueOf(d.dataFields, "Defect List Format"), "03h (Long Block Format)");
    EXPECT_EQ(CountNamed(d.dataFields, "Defective Block Address"), 2);
    EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
}

TEST(BlockCommands, ReassignBlocksEntriesFollowLongLba) {
    const Bytes data = HexBytes("00 00 00 10 00 00 00 00 00 01 00 00 00 00 00 00 00 02 00 00");
    const Decoded d = DecodeWithMaster(kSasDisk, HexBytes("07 02 00 00 00 00"), data);
    const CLSFieldWnd* first = FieldNamed(d.dataFields, "LBA #0");
    const CLSFieldWnd* second = FieldNamed(d.dataFields, "LBA #1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_nStartByte, 4);
    EXPECT_EQ(first->m_nEndByte, 11);
    EXPECT_EQ(second->m_nStartByte, 12);
    EXPECT_EQ(second->m_nEndByte, 19);
    EXPECT_EQ(FieldNamed(d.dataFields, "LBA #2"), nullptr);

    // Short LBAs: the same 16 bytes are four entries.
    const Decoded shortLbas = DecodeWithMaster(kSasDisk, HexBytes("07 00 00 00 00 00"), data);
    EXPECT_EQ(CountNamed(shortLbas.dataFields, "Reserved"), 1);
    EXPECT_NE(FieldNamed(shortLbas.dataFields, "LBA #3"), nullptr);
}

// GET LBA STATUS of a thin-provisioned LUN: a mapped extent followed by a deallocated one.
TEST(BlockRealistic, GetLbaStatusOfAThinLun) {
    const Bytes cdb = HexBytes("9E 12 00 00 00 00 00 00 00 00 00 00 10 00 00 00");
    const Bytes data = HexBytes("00 00 00 24 00 00 00 00"
                                " 00 00 00 00 00 00 00 00 00 00 08 00 00 00 00 00"
                                " 00 00 00 00 00 00 08 00 00 3F F8 00 01 00 00 00");
    const Decoded d = DecodeWithMaster(kSasDisk, cdb, data);
    EXPECT_EQ(CountNamed(d.dataFields, "Provisioning Status"), 2);
    EXPECT_EQ(d.dataFields[d.dataFields.GetCount() - 2].m_strValue, "01h (Deallocated)");
    EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());

    // The parameter data length counts one descriptor: the second is not laid out.
    Bytes one = data;
    one[3] = 0x14;
    EXPECT_EQ(CountNamed(DecodeWithMaster(kSasDisk, cdb, one).dataFields, "Provisioning Status"), 1);
}

// The 512-byte SMART data of a SATA disk (WD Red-like) behind a SAT layer: five attributes, the
// off-line and self-test status, and a checksum that makes the structure sum to zero.
Bytes SmartReadData() {
    Bytes data(512, 0);
    data[0] = 0x10;
    const uint8_t attributes[][12] = {
        {0x01, 0x2F, 0x00, 0xC8, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x05, 0x33, 0x00, 0xC8, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x09, 0x32, 0x00, 0x4E, 0x4E, 0x00, 0x1D, 0x3E, 0x00, 0x00, 0x00, 0x00},
        {0x0C, 0x32, 0x00, 0x64, 0x64, 0x00, 0x2B, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0xC2, 0x22, 0x00, 0x76, 0x67, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00},
    };
    for (size_t i = 0; i < std::size(attributes); ++i)
        std::copy(std::begin(attributes[i]), std::end(attributes[i]), data.begin() + 2 + 12 * i);
    data[362] = 0x82;
    data[367] = 0x7B;
    data[368] = 0x03;
    data[370] = 0x01;
    data[372] = 0x02;
    data[373] = 0xFF;
    data[374] = 0x05;
    data[375] = 0x8C;
    data[376] = 0x01;
    uint8_t sum = 0;
    for (size_t i = 0; i < 511; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    data[511] = static_cast<uint8_t>(0x100 - sum);
    return data;
}

TEST(BlockRealistic, SataDiskSmartReadDataThroughSat) {
    const Bytes cdb = HexBytes("A1 08 0E D0 01 00 4F C2 00 B0 00 00");
    const Decoded d = DecodeWithMaster(kSataDisk, cdb, SmartReadData());
    EXPECT_EQ(d.name, "ATA Pass-Through (12) - SMART Read Data");
    EXPECT_EQ(CountNamed(d.dataFields, "Attribute ID"), 30);
    EXPECT_EQ(ValueOf(d.dataFields, "Attribute ID"), "01h (1)");
    EXPECT_NE(FieldNamed(d.dataFields, "SMART capability (HIOBYTE)"), nullptr);
    const CLSFieldWnd* checksum = FieldNamed(d.dataFields, "Data structure checksum");
    ASSERT_NE(checksum, nullptr);
    EXPECT_EQ(checksum->m_nStartByte, 511);
    EXPECT_EQ(checksum->m_nHighlight, Shade2);
    // The flag explanations are notes, not findings.
    const CLSFieldWnd* preFail = FieldNamed(d.dataFields, "Pre-fail");
    ASSERT_NE(preFail, nullptr);
    EXPECT_EQ(preFail->m_strMessage, "0b = Advisory\n1b = Pre-fail");
    EXPECT_EQ(preFail->m_nHighlight, Shade1);
    EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
    for (const CLSFieldWnd& field : d.dataFields) {
        EXPECT_NE(field.m_nHighlight, Error) << field.m_strName;
        EXPECT_NE(field.m_nHighlight, Warning) << field.m_strName;
        EXPECT_LT(field.m_nEndByte, 512) << field.m_strName;
    }
    const CLSFieldWnd& last = d.dataFields[d.dataFields.GetCount() - 1];
    EXPECT_EQ(last.m_strName, "Data structure checksum");

    // The same command with LBA_Mid 00h is not SMART READ DATA: no structure is laid out.
    const Decoded other =
        DecodeWithMaster(kSataDisk, HexBytes("A1 08 0E D0 01 00 00 C2 00 B0 00 00"), SmartReadData());
    EXPECT_THAT(other.name, HasSubstr(" - SMART Read Data"));
    EXPECT_EQ(FieldNamed(other.dataFields, "Attribute ID"), nullptr);

    // A short answer lays out what arrived and nothing past it.
    Bytes cut = SmartReadData();
    cut.resize(40);
    const Decoded shortAnswer = DecodeWithMaster(kSataDisk, cdb, cut);
    EXPECT_EQ(CountNamed(shortAnswer.dataFields, "Attribute ID"), 4);
    for (const CLSFieldWnd& field : shortAnswer.dataFields)
        EXPECT_LT(field.m_nEndByte, 40) << field.m_strName;
}

TEST(BlockCommands, WriteUsingTokenShadesTheTokenAndItsRanges) {
    // Parameter data of WRITE USING TOKEN: header, a 512-byte ROD token, two range descriptors.
    Bytes data(536 + 32, 0);
    data[1] = 0x36;
    data[535] = 0x20;
    data[536 + 11] = 0x08;
    data[552 + 7] = 0x40;
    data[552 + 11] = 0x08;
    const Decoded d =
        DecodeWithMaster(kSasDisk, HexBytes("83 11 00 00 00 00 00 00 00 00 00 00 02 38 00 00"), data);
    EXPECT_EQ(d.name, "Write Using Token");
    EXPECT_EQ(CountNamed(d.dataFields, "ROD Token"), 64);
    int ranges = 0;
    for (const CLSFieldWnd& field : d.dataFields) {
        if (field.m_nStartByte == 528) {
            EXPECT_EQ(field.m_nHighlight, Shade2) << field.m_strName;
        }
        if (field.m_nStartByte == 534) {
            EXPECT_EQ(field.m_nHighlight, Shade1) << field.m_strName;
        }
        if (field.m_strName == "Number of Logical Blocks") {
            EXPECT_EQ(field.m_nHighlight, ranges == 0 ? Shade2 : Shade1);
            ++ranges;
        }
    }
    EXPECT_EQ(ranges, 2);
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
}

TEST(BlockCommands, UnmapAndPopulateTokenDescriptorsFollowTheirLengths) {
    const Bytes unmap = HexBytes("00 26 00 20 00 00 00 00"
                                 " 00 00 00 00 00 00 10 00 00 00 00 08 00 00 00 00"
                                 " 00 00 00 00 00 00 20 00 00 00 00 10 00 00 00 00");
    const Decoded u = DecodeWithMaster(kSasDisk, HexBytes("42 00 00 00 00 00 00 00 28 00"), unmap);
    EXPECT_EQ(CountNamed(u.dataFields, "Unmap Logical Block Address"), 2);
    // A descriptor length of 16 lays out one descriptor even with two in the data.
    Bytes one = unmap;
    one[3] = 0x10;
    EXPECT_EQ(
        CountNamed(DecodeWithMaster(kSasDisk, HexBytes("42 00 00 00 00 00 00 00 28 00"), one).dataFields,
                   "Unmap Logical Block Address"),
        1);

    Bytes populate = HexBytes("00 1E 00 00 00 00 00 00 00 00 00 00 00 00 00 10"
                              " 00 00 00 00 00 00 10 00 00 00 00 08 00 00 00 00"
                              " 00 00 00 00 00 00 20 00 00 00 00 10 00 00 00 00");
    const Bytes populateCdb = HexBytes("83 10 00 00 00 00 00 00 00 01 00 00 00 30 00 00");
    EXPECT_EQ(
        CountNamed(DecodeWithMaster(kSasDisk, populateCdb, populate).dataFields, "Logical Block Address"), 1);
    populate[15] = 0x20;
    EXPECT_EQ(
        CountNamed(DecodeWithMaster(kSasDisk, populateCdb, populate).dataFields, "Logical Block Address"), 2);
}

// Every command of the block table over answers of every awkward length filled with FFh: no
// field ends past the data (the asan preset catches a stray read).
TEST(BlockCommands, EveryCommandStaysInsideShortAndLongAnswers) {
    const uint8_t plain[] = {0x04, 0x07, 0x08, 0x0A, 0x0B, 0x15, 0x1A, 0x1B, 0x25, 0x28, 0x2A,
                             0x2B, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
                             0x3E, 0x3F, 0x41, 0x42, 0x48, 0x50, 0x51, 0x52, 0x53, 0x55, 0x5A,
                             0x80, 0x81, 0x82, 0x85, 0x88, 0x89, 0x8A, 0x8B, 0x8E, 0x8F, 0x90,
                             0x91, 0x92, 0x93, 0xA1, 0xA8, 0xAA, 0xAE, 0xAF, 0xB3, 0xB7};
    std::vector<Bytes> cdbs;
    for (const uint8_t op : plain) {
        Bytes cdb(16, 0xFF);
        cdb[0] = op;
        cdbs.push_back(cdb);
    }
    for (const auto& [op, action] : {std::pair{0x83, 0x10},
                                     {0x83, 0x11},
                                     {0x9E, 0x10},
                                     {0x9E, 0x11},
                                     {0x9E, 0x12},
                                     {0x9E, 0x13},
                                     {0x9F, 0x11}}) {
        Bytes cdb(16, 0xFF);
        cdb[0] = static_cast<uint8_t>(op);
        cdb[1] = static_cast<uint8_t>(0xE0 | action);
        cdbs.push_back(cdb);
    }
    for (uint8_t action = 0x01; action <= 0x0D; ++action) {
        if (action == 0x08) // not a block command
            continue;
        Bytes cdb(32, 0xFF);
        cdb[0] = 0x7F;
        cdb[8] = 0x00;
        cdb[9] = action;
        cdbs.push_back(cdb);
    }
    // SMART READ DATA needs its own CDB bytes to lay the structure out.
    cdbs.push_back(HexBytes("A1 08 0E D0 01 00 4F C2 00 B0 00 00"));
    for (const Bytes& cdb : cdbs) {
        for (const size_t length :
             {0, 1, 3, 4, 7, 8, 9, 12, 15, 16, 17, 24, 31, 32, 100, 362, 511, 512, 535, 536, 537, 560}) {
            const Bytes data(length, 0xFF);
            const Decoded d = DecodeWithMaster(kSasDisk, cdb, data);
            ASSERT_EQ(DecoderOf(d), static_cast<uint32_t>(IndexType0)) << static_cast<int>(cdb[0]);
            for (const CLSFieldWnd& field : d.dataFields)
                ASSERT_LT(field.m_nEndByte, d.dataLength)
                    << static_cast<int>(cdb[0]) << " " << field.m_strName;
            for (const CLSFieldWnd& field : d.cdbFields)
                ASSERT_LT(field.m_nEndByte, static_cast<int32_t>(cdb.size())) << field.m_strName;
        }
    }
}

std::string ModeSense10(const std::string& pages) {
    const size_t length = HexBytes(pages).size() + 6;
    char header[48];
    std::snprintf(header, sizeof header, "%02zX %02zX 00 00 00 00 00 00 ", length >> 8, length & 0xFF);
    return header + pages;
}

TEST(BlockModePages, VendorPageZeroOnlyForIbmInUpperCaseAndHitachiUltrastar) {
    const Bytes cdb = HexBytes("5A 00 00 00 00 00 00 10 00 00");
    const Bytes data = HexBytes(ModeSense10("00 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    const struct {
        const char* vendor;
        const char* title;
    } cases[] = {
        {"IBM     ", "IBM Vendor Unique Page 00h"},
        {"ibm", nullptr},
        {"SEAGATE ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendor);
        const Decoded d = DecodeWithMaster({c.vendor, "DDYS-T36950M", 0, 1}, cdb, data);
        if (c.title != nullptr) {
            EXPECT_EQ(ValueOf(d.dataFields, "Page Code"), c.title);
            EXPECT_EQ(ValueOf(d.dataFields, "Command Aging Limit"), "0000h (0)");
            EXPECT_EQ(FieldNamed(d.dataFields, "Page Data"), nullptr);
        } else {
            EXPECT_EQ(FieldNamed(d.dataFields, "QPE"), nullptr);
            EXPECT_EQ(CountNamed(d.dataFields, "Page Data"), 4);
        }
        EXPECT_THAT(Findings(d.dataFields), IsEmpty());
    }
}

TEST(BlockModePages, LayoutsByDeviceType) {
    const struct {
        Device device;
        const char* pages;
        const char* field;
        const char* value;
    } cases[] = {
        // Page 01h of a DVD drive routed to the block decoder keeps EMCDR in byte 7.
        {kDvdDrive, "01 0A 00 05 00 00 00 02 00 00 00 00", "EMCDR", "2h"},
        {kSasDisk, "01 0A C0 14 FF 00 00 00 05 00 FF FF", "Recovery Time Limit", "FFFFh (65,535)"},
        {{"ACME", "MO", 7, 1},
         "0B 06 00 00 03 00 00 00",
         "Medium Type One Supported",
         "03h (Optical reversible or erasable medium)"},
        {{"ACME", "FD", 0, 1},
         "0B 06 00 00 02 00 00 00",
         "Medium Type One Supported",
         "02h (Flexible disk, double-sided; unspecified medium)"},
        {{"ACME", "FD", 0, 1},
         "05 1E 01 F4 02 12 02 00 00 50 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 2C 00 00",
         "Transfer Rate",
         "01F4h (500) - 500 kbit/second"},
        {{"ACME", "FD", 0, 1},
         "05 1E FF FF 02 12 02 00 00 50 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 2C 00 00",
         "Transfer Rate",
         "FFFFh (65,535)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        const Decoded d = DecodeWithMaster(c.device, HexBytes("5A 00 3F 00 00 00 00 10 00 00"),
                                           HexBytes(ModeSense10(c.pages)));
        EXPECT_EQ(ValueOf(d.dataFields, c.field), c.value);
        EXPECT_EQ(FieldNamed(d.dataFields, "Page Data"), nullptr);
        EXPECT_THAT(Findings(d.dataFields), IsEmpty());
    }
}

TEST(BlockModePages, ShortPageLaysOutOnlyWhatItsLengthHolds) {
    // A caching page cut to 10 bytes: nothing past page byte 11.
    const Decoded d = DecodeWithMaster(
        kSasDisk, HexBytes("5A 00 08 00 00 00 00 10 00 00"),
        HexBytes(ModeSense10("08 0A 04 00 FF FF 00 00 FF FF 00 00 1C 0A 00 00 00 00 00 00 00 00 "
                             "00 00")));
    EXPECT_NE(FieldNamed(d.dataFields, "Maximum Pre-Fetch Ceiling"), nullptr);
    EXPECT_EQ(FieldNamed(d.dataFields, "FSW"), nullptr);
    EXPECT_EQ(ValueOf(d.dataFields, "WCE"), "1b");
}

// The SAS disk's MODE SENSE (10) of every page: the block pages by the block decoder, the
// common pages (02h, 0Ah, 18h, 19h, 1Ah, 1Ch) by the common decoder, and no finding.
TEST(BlockRealistic, SasDiskModeSenseOfAllPages) {
    const Decoded d =
        DecodeWithMaster(kSasDisk, HexBytes(kSasDiskModeSenseCdb), HexBytes(kSasDiskModeSenseData));
    EXPECT_EQ(DecoderOf(d), static_cast<uint32_t>(IndexType0));
    EXPECT_EQ(d.name, "Mode Sense (10) - Return All Pages and Subpages");
    // The mode data length (013Eh + 2) is below the allocation length.
    EXPECT_EQ(d.expectedLength, 0x140);
    EXPECT_EQ(ValueOf(d.dataFields, "Automatic Read Reallocation Enabled (ARRE)"), "1b");
    EXPECT_NE(FieldNamed(d.dataFields, "WCE"), nullptr);
    EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
}

} // namespace
