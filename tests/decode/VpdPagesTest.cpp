// VPD pages other than the designator pages: the common header, the supported pages list, the text
// pages, the fixed SPC and SAT pages, the device-type pages and the vendor pages.
#include "VpdTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

constexpr const char* kPageCodeMismatch =
    "ERROR:  Firmware bug detected.  The returned \"Page Code\" does not match the requested \"Page Code.\"";
constexpr const char* kOrderError =
    "ERROR:  Firmware bug detected.  The supported VPD page list shall contain a list of all VPD page codes\n"
    "implemented by the logical unit in ascending order beginning with page code 00h.";
constexpr const char* kNotUnique = "WARNING:  The drive is NOT returning a unique Serial Number.";
constexpr const char* kSatLength =
    "ERROR:  Firmware bug detected.  The SAT specifications defines the Page Length as being 238h bytes\n"
    "in length.";

const Device kDisk{"ATA", "WDC WD40EFRX-68N", 0};
const Device kTape{"IBM", "ULT3580-TD5", 1};

Bytes Zeros(size_t count) {
    return Bytes(count, 0);
}

// ATA strings in IDENTIFY DEVICE data hold two characters per little-endian word, the first
// character in the high byte.
void PutAtaString(Bytes& identify, int word, const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        identify[2 * word + i] = static_cast<uint8_t>(text[i + 1]);
        identify[2 * word + i + 1] = static_cast<uint8_t>(text[i]);
    }
}

// The ATA information page that libata returns for a SATA disk: SAT vendor "linux", the device
// signature libata fakes (D2H FIS 34h, DRDY), IDENTIFY DEVICE (ECh) and its 512 bytes.
Bytes LibataAtaInformationPage() {
    Bytes identify = Zeros(512);
    identify[0] = 0x40; // word 0: fixed device
    PutAtaString(identify, 10, "     WD-WCC4N1234567");
    PutAtaString(identify, 23, "82.00A82");
    PutAtaString(identify, 27, "WDC WD40EFRX-68N32N0                    ");
    identify[2 * 83] = 0x00;
    identify[2 * 83 + 1] = 0x74; // 48-bit addressing
    const uint64_t sectors = 7814037168ull;
    for (int i = 0; i < 4; ++i) {
        identify[2 * (100 + i)] = static_cast<uint8_t>(sectors >> (16 * i));
        identify[2 * (100 + i) + 1] = static_cast<uint8_t>(sectors >> (16 * i + 8));
    }
    identify[510] = 0xA5; // integrity word: signature A5h and a checksum that makes the sum 0
    uint8_t sum = 0;
    for (int i = 0; i < 511; ++i)
        sum = static_cast<uint8_t>(sum + identify[i]);
    identify[511] = static_cast<uint8_t>(-sum);

    Bytes page = Join({HexBytes("00 89 02 38 00 00 00 00"), Text("linux   "), Text("libata          "),
                       Text("3.00"), HexBytes("34 80 40 00 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00"),
                       HexBytes("EC 00 00 00"), identify});
    return page;
}

struct RealisticPage {
    const char* name;
    uint8_t page;
    Device device;
    Bytes data;
};

} // namespace

TEST(VpdHeader, LayoutFollowsTheRequestedPage) {
    const VpdDecode serial(0x80, Join({HexBytes("00 80 00 04"), Text("AB12")}));
    ASSERT_NE(serial.At(2), nullptr);
    EXPECT_EQ(serial.At(2)->m_strName, "Reserved");
    EXPECT_EQ(serial.ValueOf("Page Length"), "04h (4)");

    const VpdDecode limits(0xB0, Join({HexBytes("00 B0 00 3C"), Zeros(60)}), kDisk);
    ASSERT_NE(limits.At(2), nullptr);
    EXPECT_EQ(limits.At(2)->m_strName, "Page Length");
    EXPECT_EQ(limits.At(2)->m_nEndByte, 3);
    EXPECT_EQ(limits.ValueOf("Page Length"), "003Ch (60)");
    EXPECT_EQ(limits.ValueOf("Peripheral Device Type"), "00h (Direct-access device (e.g., magnetic disk))");
}

TEST(VpdHeader, ReturnedPageCodeMustMatchTheRequest) {
    const VpdDecode wrong(0x80, Join({HexBytes("00 83 00 04"), Text("AB12")}));
    EXPECT_THAT(wrong.Findings(), ElementsAre(std::string("Page Code@1: ") + kPageCodeMismatch));
    EXPECT_EQ(wrong.At(1)->m_nHighlight, Error);

    const VpdDecode right(0x80, Join({HexBytes("00 80 00 04"), Text("AB12")}));
    EXPECT_THAT(right.Findings(), IsEmpty());

    // Only one byte arrived: nothing to compare, nothing read past it.
    const VpdDecode oneByte(0x80, HexBytes("00"));
    EXPECT_THAT(oneByte.Findings(), IsEmpty());
    EXPECT_EQ(oneByte.fields.GetCount(), 2);
}

TEST(VpdHeader, PageCodesCarryTheirNames) {
    const VpdDecode list(0x00, HexBytes("00 00 00 03 00 80 83"));
    EXPECT_EQ(list.At(1)->m_strValue, "00h (Supported VPD Pages)");
    EXPECT_EQ(list.At(5)->m_strValue, "80h (Unit Serial Number)");
    EXPECT_EQ(list.At(6)->m_strValue, "83h (Device Identification)");

    const VpdDecode unnamed(0x8E, HexBytes("00 8E 00 00"));
    EXPECT_EQ(unnamed.At(1)->m_strValue, "8Eh");
}

TEST(SupportedVpdPages, EntriesMustAscendFromPage00h) {
    struct Case {
        const char* entries;
        std::vector<int32_t> errorBytes;
    };
    const Case cases[] = {
        {"00 80 83 86 B0 B1", {}},
        {"00 80 83 80", {7}}, // the repeated entry, not the first one
        {"80 83", {4}},       // the list must begin with 00h
        {"00 83 80 86", {6}},
        {"00 00", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        const Bytes entries = HexBytes(c.entries);
        const VpdDecode list(
            0x00, Join({HexBytes("00 00 00"), Bytes{static_cast<uint8_t>(entries.size())}, entries}));
        std::vector<int32_t> errorBytes;
        for (const auto& field : list.fields) {
            if (field.m_strName == "Supported Page" && !field.m_strMessage.empty()) {
                EXPECT_EQ(field.m_strMessage, kOrderError);
                errorBytes.push_back(field.m_nStartByte);
            }
        }
        EXPECT_EQ(errorBytes, c.errorBytes);
    }
}

TEST(SupportedVpdPages, ListLongerThanTheDataStopsAtTheData) {
    const VpdDecode list(0x00, HexBytes("00 00 00 0A 00 80 83"));
    int entries = 0;
    for (const auto& field : list.fields) {
        if (field.m_strName == "Supported Page") {
            ++entries;
            EXPECT_LT(field.m_nEndByte, 7);
            EXPECT_EQ(field.m_nHighlight, field.m_nStartByte % 2 == 0 ? Shade1 : Shade2);
        }
    }
    EXPECT_EQ(entries, 3);
    EXPECT_THAT(list.Findings(), IsEmpty());
}

TEST(UnitSerialNumber, SerialNumberMustBeUnique) {
    struct Case {
        Bytes serial;
        bool warns;
    };
    const Case cases[] = {
        {Text("0000000000"), true},
        {Text("AB12"), false},
        {Text("                    "), true},
        {Join({Text("ZZZZ"), HexBytes("00 00")}), true}, // the terminator is not part of it
        {Text("     WD-WCC4N1234567"), false},
        {Text("  77777 "), true}, // one character repeated, blanks around it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serial.begin(), c.serial.end()));
        const VpdDecode page(
            0x80, Join({HexBytes("00 80 00"), Bytes{static_cast<uint8_t>(c.serial.size())}, c.serial}));
        const CLSFieldWnd* serial = page.Named("Product Serial Number");
        ASSERT_NE(serial, nullptr);
        EXPECT_EQ(serial->m_strMessage.find(kNotUnique) != std::string::npos, c.warns)
            << serial->m_strMessage;
    }
}

TEST(UnitSerialNumber, SerialNumberIsAnAsciiDataField) {
    const VpdDecode trailingSpace(0x80, Join({HexBytes("00 80 00 04"), Text("ABC ")}));
    EXPECT_THAT(trailingSpace.Named("Product Serial Number")->m_strMessage,
                HasSubstr("ASCII data fields shall contain only ASCII printable characters"));
    EXPECT_EQ(trailingSpace.Named("Product Serial Number")->m_nHighlight, Error);
}

TEST(UnitSerialNumber, PageLongerThanTheDataIsAFaultOnlyWhenThereWasRoom) {
    // Page length 20, twelve bytes arrived.
    const Bytes data = Join({HexBytes("00 80 00 14"), Text("SN123456")});
    const std::string tooLarge = "ERROR:  Firmware bug detected.  The returned \"Page Length\" is too large "
                                 "for the available return data.";

    const VpdDecode roomy(0x80, data, {}, 255);
    EXPECT_THAT(roomy.Findings(), ElementsAre("Page Length@3: " + tooLarge));
    // The serial number runs past the data: shown as not in memory, never checked.
    EXPECT_EQ(roomy.ValueOf("Product Serial Number"), kFieldNotInMemory);

    const VpdDecode cutByUs(0x80, data, {}, 12);
    EXPECT_THAT(cutByUs.Findings(), IsEmpty());
}

TEST(AsciiInformationPage, TextThenVendorSpecificChunks) {
    const VpdDecode page(0x01,
                         Join({HexBytes("00 01 00 0C 04"), Text("ABCD"), HexBytes("11 22 33 44 55 66 77")}));
    EXPECT_EQ(page.ValueOf("ASCII Length"), "04h (4)");
    EXPECT_EQ(page.ValueOf("ASCII Information"), "ABCD");
    EXPECT_EQ(page.ValueOf("Vendor Specific", 0), "11223344h");
    EXPECT_EQ(page.ValueOf("Vendor Specific", 1), "556677h");
    EXPECT_EQ(page.Named("Vendor Specific", 2), nullptr);
}

TEST(AsciiInformationPage, HitachiUltrastarReturnsItsOperatingState) {
    Bytes data = Join({HexBytes("00 05 00 B8 00"), Zeros(183)});
    data[171] = 0x05; // OM_NORMAL
    data[175] = 0x03; // OM_SPC_RSV_ACCESS
    const VpdDecode hitachi(0x05, data, {"HITACHI ", "HUS724040ALE640", 0});
    EXPECT_EQ(hitachi.ValueOf("Operating State"), "00000005h (OM_NORMAL)");
    EXPECT_EQ(hitachi.ValueOf("Functional Mode (Low Word)"), "0003h (OM_SPC_RSV_ACCESS)");
    EXPECT_EQ(hitachi.Named("Vendor Specific"), nullptr);

    const VpdDecode other(0x05, data, kDisk);
    EXPECT_EQ(other.Named("Operating State"), nullptr);
    EXPECT_NE(other.Named("Vendor Specific"), nullptr);
}

TEST(AsciiOperatingDefinitionPage, DescriptionAndVendorText) {
    const VpdDecode page(0x82, Join({HexBytes("00 82 00 08 04"), Text("SCSI"), Text("VS!")}));
    EXPECT_EQ(page.ValueOf("ASCII Operating Definition Description Data"), "SCSI");
    EXPECT_EQ(page.ValueOf("Vendor Specific Description Data"), "VS!");
    EXPECT_THAT(page.Findings(), IsEmpty());

    // A description of five bytes in a page of three.
    const VpdDecode broken(0x82, Join({HexBytes("00 82 00 03 05"), Text("SCSI-")}));
    EXPECT_THAT(
        broken.Findings(),
        ElementsAre("ASCII Operating Definition Description Len@4: ERROR:  Firmware bug detected.  The "
                    "returned \"ASCII Operating Definition Description Len\" is too large for the "
                    "available return data."));
}

TEST(ImplementedOperatingDefinitionsPage, CurrentDefaultAndSupportedList) {
    const VpdDecode page(0x81, HexBytes("00 81 00 04 03 84 04 83"));
    EXPECT_EQ(page.ValueOf("Current operating definition"), "03h (SCSI-2 operating definition)");
    EXPECT_EQ(page.ValueOf("SavImp"), "1b");
    EXPECT_EQ(page.ValueOf("Default operating definition"), "04h (SCSI-3 operating definition)");
    EXPECT_EQ(page.ValueOf("Supported operating definition list", 0), "04h (SCSI-3 operating definition)");
    EXPECT_EQ(page.ValueOf("Supported operating definition list", 1), "03h (SCSI-2 operating definition)");
    EXPECT_EQ(page.ValueOf("SavImp", 2), "1b");
    EXPECT_EQ(page.Named("Supported operating definition list")->m_nHighlight, Shade2);
}

TEST(ManagementNetworkAddressesPage, AddressesAlternateShades) {
    const VpdDecode page(0x85, Join({HexBytes("00 85 00 1C"), HexBytes("01 00 00 08"), Text("http://a"),
                                     HexBytes("22 00 00 08"), Text("ssh://b/")}));
    EXPECT_EQ(page.ValueOf("Service Type", 0), "01h (Storage Configuration Service)");
    EXPECT_EQ(page.ValueOf("Network Address", 0), "http://a");
    EXPECT_EQ(page.ValueOf("Association", 1),
              "01h (The IDENTIFIER field is associated with the target port that received the request)");
    EXPECT_EQ(page.ValueOf("Service Type", 1), "02h (Diagnostics)");
    EXPECT_EQ(page.ValueOf("Network Address", 1), "ssh://b/");
    EXPECT_EQ(page.Named("Network Address", 1)->m_nHighlight, Shade2);
}

TEST(ModePagePolicyPage, OneDescriptorPerFourBytes) {
    const VpdDecode page(0x87, HexBytes("00 87 00 08 3F FF 00 00 08 00 81 00"));
    EXPECT_EQ(page.ValueOf("Policy Page Code", 0), "3Fh");
    EXPECT_EQ(page.ValueOf("Mode Page Policy", 0), "00h (Shared)");
    EXPECT_EQ(page.ValueOf("Policy Page Code", 1), "08h");
    EXPECT_EQ(page.ValueOf("MLUS", 1), "1b");
    EXPECT_EQ(page.ValueOf("Mode Page Policy", 1), "01h (Per target port)");
    EXPECT_EQ(page.Named("Policy Page Code", 1)->m_nHighlight, Shade2);
}

TEST(AtaInformationPage, LibataSataDisk) {
    const VpdDecode page(0x89, LibataAtaInformationPage(), kDisk);
    EXPECT_THAT(page.Findings(), IsEmpty());
    EXPECT_EQ(page.ValueOf("SAT Vendor Identification"), "linux");
    EXPECT_EQ(page.ValueOf("SAT Product Identification"), "libata");
    EXPECT_EQ(page.ValueOf("SAT Product Revision Level"), "3.00");
    EXPECT_EQ(page.ValueOf("Transport Identifier"), "34h (SATA)");
    EXPECT_EQ(page.ValueOf("Status"), "40h");
    EXPECT_EQ(page.ValueOf("Command Code"), "ECh (Identify Device)");
    int chunks = 0;
    for (const auto& field : page.fields) {
        if (field.m_strName == "Identify Data") {
            EXPECT_EQ(field.m_nStartByte, 60 + 8 * chunks);
            ++chunks;
        }
    }
    EXPECT_EQ(chunks, 64);
    EXPECT_EQ(page.Named("Identify Data", 63)->m_nEndByte, 571);
}

TEST(AtaInformationPage, PageLengthIsFixedBySat) {
    Bytes data = LibataAtaInformationPage();
    data[2] = 0x02;
    data[3] = 0x00;
    const VpdDecode page(0x89, data, kDisk);
    EXPECT_THAT(page.Findings(), ElementsAre(std::string("Page Length@2: ") + kSatLength));
}

TEST(RealisticVpdPages, DecodeWithoutFindings) {
    const RealisticPage pages[] = {
        {"supported pages of a SAS disk", 0x00, kDisk,
         HexBytes("00 00 00 0B 00 80 83 86 87 88 8A 90 B0 B1 B2")},
        {"unit serial number of a SATA disk", 0x80, kDisk,
         Join({HexBytes("00 80 00 14"), Text("     WD-WCC4N1234567")})},
        {"extended INQUIRY data of a SAS disk with protection", 0x86, kDisk,
         Join({HexBytes("00 86 00 3C 0D 07 01 00 10 00"), Zeros(54)})},
        {"power condition of a SAS disk", 0x8A, kDisk,
         HexBytes("00 8A 00 0E 03 07 00 14 00 64 00 96 00 0A 00 32 01 F4")},
        {"block limits of a SATA SSD behind libata", 0xB0, kDisk,
         Join({HexBytes("00 B0 00 3C 00 00 00 08 00 00 FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                        "00 00 00 01 00 00 00 00 00 00 00 00 00 3F FF C0"),
               Zeros(20)})},
        {"block device characteristics of a SATA SSD", 0xB1, kDisk,
         Join({HexBytes("00 B1 00 3C 00 01 00 03"), Zeros(56)})},
        {"logical block provisioning of a SATA SSD", 0xB2, kDisk, HexBytes("00 B2 00 04 00 E4 02 00")},
        {"TapeAlert flags of an LTO drive", 0xB2, kTape, HexBytes("00 B2 00 08 FF FF FF FF FF FF FF FF")},
    };
    for (const RealisticPage& p : pages) {
        SCOPED_TRACE(p.name);
        const VpdDecode page(p.page, p.data, p.device);
        EXPECT_THAT(page.Findings(), IsEmpty());
        EXPECT_GT(page.fields.GetCount(), 4);
    }
}

TEST(RealisticVpdPages, KeyValues) {
    const VpdDecode extended(0x86, Join({HexBytes("00 86 00 3C 0D 07 01 00 10 00"), Zeros(54)}), kDisk);
    EXPECT_EQ(extended.ValueOf("SPT"), "001b");
    EXPECT_EQ(extended.ValueOf("GRD_CHK"), "1b");
    EXPECT_EQ(extended.ValueOf("APP_CHK"), "0b");
    EXPECT_EQ(extended.ValueOf("V_SUP"), "1b");
    EXPECT_EQ(extended.ValueOf("R_SUP"), "1b");
    EXPECT_EQ(extended.ValueOf("Extended Self-Test Completion Minutes"), "0000h (0)");
    // After the header's and the table's own: the reserved bytes 20 to 63 in chunks of eight.
    EXPECT_EQ(extended.Named("Reserved", 10)->m_nStartByte, 20);
    EXPECT_EQ(extended.Named("Reserved", 15)->m_nStartByte, 60);
    EXPECT_EQ(extended.Named("Reserved", 15)->m_nEndByte, 63);
    EXPECT_EQ(extended.Named("Reserved", 16), nullptr);

    const VpdDecode limits(
        0xB0,
        Join({HexBytes("00 B0 00 3C 00 00 00 08 00 00 FF FF 00 00 00 00 00 00 00 00 00 00 00 00"
                       "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 3F FF C0"),
              Zeros(20)}),
        kDisk);
    EXPECT_EQ(limits.ValueOf("Optimal Transfer Length Granularity"), "0008h");
    EXPECT_EQ(limits.ValueOf("Maximum Transfer Length"), "0000FFFFh");
    EXPECT_EQ(limits.ValueOf("Maximum Write Same Length"), "00000000003FFFC0h");

    const VpdDecode characteristics(0xB1, Join({HexBytes("00 B1 00 3C 00 01 00 03"), Zeros(56)}), kDisk);
    EXPECT_EQ(characteristics.ValueOf("Medium Rotation Rate"), "0001h (1)");
    EXPECT_EQ(characteristics.ValueOf("Nominal Form Factor"), "03h (2.5 inch)");

    const VpdDecode provisioning(0xB2, HexBytes("00 B2 00 04 00 E4 02 00"), kDisk);
    EXPECT_EQ(provisioning.ValueOf("LBPU"), "1b");
    EXPECT_EQ(provisioning.ValueOf("LBPRZ"), "01h (Unmapped LBAs return zeros)");
    EXPECT_EQ(provisioning.ValueOf("Provisioning Type"), "02h (The logical unit is thin provisioned)");
}

TEST(DeviceTypeVpdPages, MeaningFollowsTheDeviceType) {
    const Bytes limits = Join({HexBytes("00 B0 00 3C 01"), Zeros(59)});
    EXPECT_NE(VpdDecode(0xB0, limits, kDisk).Named("Maximum Transfer Length"), nullptr);
    const VpdDecode tape(0xB0, HexBytes("00 B0 00 04 01 00 00 00"), kTape);
    EXPECT_EQ(tape.ValueOf("WORM"), "1b");
    EXPECT_EQ(tape.Named("Reserved", 1)->m_nStartByte, 5);
    EXPECT_EQ(tape.Named("Reserved", 3)->m_nEndByte, 7);
    // A medium changer has no B0h page of its own: the header alone.
    EXPECT_EQ(VpdDecode(0xB0, limits, {"", "", 8}).fields.GetCount(), 4);
}

TEST(DeviceTypeVpdPages, TapeAlertFlagsAsFarAsTheDataGoes) {
    const VpdDecode full(0xB2, HexBytes("00 B2 00 08 80 00 00 00 00 00 00 01"), kTape);
    EXPECT_EQ(full.ValueOf("Flag 01h"), "1b");
    EXPECT_EQ(full.Named("Flag 01h")->m_nStartByte, 4);
    EXPECT_EQ(full.Named("Flag 01h")->m_nStartBit, 7);
    EXPECT_EQ(full.ValueOf("Flag 40h"), "1b");
    EXPECT_EQ(full.Named("Flag 40h")->m_nEndByte, 11);
    EXPECT_EQ(full.Named("Flag 40h")->m_nEndBit, 0);
    EXPECT_EQ(full.ValueOf("Flag 02h"), "0b");

    const VpdDecode cut(0xB2, HexBytes("00 B2 00 08 80 00"), kTape);
    EXPECT_NE(cut.Named("Flag 10h"), nullptr);
    EXPECT_EQ(cut.Named("Flag 11h"), nullptr);
}

TEST(DeviceTypeVpdPages, TapeSerialNumbers) {
    const VpdDecode repeated(0xB1, Join({HexBytes("00 B1 00 0A"), Text("ZZZZZZZZZZ")}), kTape);
    EXPECT_EQ(repeated.Named("Manufacturer Assigned Serial Number")->m_strMessage, kNotUnique);

    const VpdDecode unique(0xB1, Join({HexBytes("00 B1 00 0A"), Text("1068012345")}), kTape);
    EXPECT_THAT(unique.Findings(), IsEmpty());

    const VpdDecode automation(0xB3, Join({HexBytes("00 B3 00 08"), Text("ADSN0042")}), kTape);
    EXPECT_EQ(automation.ValueOf("Automation Device Serial Number"), "ADSN0042");

    // An empty serial number leaves no field at all rather than one without bytes.
    const VpdDecode empty(0xB3, HexBytes("00 B3 00 00 00"), kTape);
    EXPECT_EQ(empty.Named("Automation Device Serial Number"), nullptr);
}

TEST(VendorVpdPages, OnlyTheFamilyThatDefinesThePage) {
    Bytes revisions = Join({HexBytes("00 C0 00 5C"), Bytes(92, 'A')});
    const VpdDecode hp(0xC0, revisions, {"HP", "Ultrium 5-SCSI", 1});
    ASSERT_NE(hp.Named("Field #3"), nullptr);
    EXPECT_EQ(hp.Named("Field #0")->m_nHighlight, Shade1);
    EXPECT_EQ(hp.Named("Field #1")->m_nHighlight, Shade2);
    EXPECT_EQ(hp.Named("Field #2")->m_nHighlight, Shade1);
    EXPECT_EQ(hp.Named("Field #3")->m_nHighlight, Shade2);
    EXPECT_EQ(hp.Named("Field #3")->m_nEndByte, 95);

    const VpdDecode dlt(0xC0, revisions, {"QUANTUM", "DLT7000", 1});
    EXPECT_NE(dlt.Named("Read/Write Firmware Build Date"), nullptr);
    EXPECT_EQ(dlt.Named("Field #0"), nullptr);

    const VpdDecode other(0xC0, revisions, kDisk);
    EXPECT_EQ(other.fields.GetCount(), 4);
    EXPECT_EQ(other.At(1)->m_strValue, "C0h (Vendor Specific VPD Page)");

    const VpdDecode tandberg(0xF0, Join({HexBytes("00 F0 00 20"), Zeros(32)}), {"TANDBERG", "LTO-6 HH", 1});
    EXPECT_NE(tandberg.Named("ADC Code"), nullptr);
}

// Every page, with arbitrary contents and lengths, on every family of device: fields never read past
// the data (the data vector is exactly as long as the data, so AddressSanitizer sees any such read),
// never have their bits inverted, and a field that runs past the data says so.
TEST(VpdRobustness, ArbitraryDataNeverReadsPastTheBuffer) {
    const Device devices[] = {kDisk,
                              kTape,
                              {"", "", 8},
                              {"HITACHI", "HUS724040ALE640", 0},
                              {"HP", "Ultrium 5-SCSI", 1},
                              {"QUANTUM", "DLT7000", 1},
                              {"TANDBERG", "LTO", 1}};
    std::mt19937 random(20240611);
    for (int page = 0; page <= 0xFF; ++page) {
        for (const Device& device : devices) {
            for (int round = 0; round < 6; ++round) {
                const size_t length = round == 0 ? random() % 8 : random() % (round < 4 ? 80 : 700);
                Bytes data(length);
                for (uint8_t& byte : data)
                    byte = static_cast<uint8_t>(random() % (round % 2 == 0 ? 256 : 12));
                if (length > 1)
                    data[1] = static_cast<uint8_t>(page);
                const VpdDecode decoded(static_cast<uint8_t>(page), data, device);
                for (const auto& field : decoded.fields) {
                    ASSERT_GE(field.m_nStartByte, 0);
                    ASSERT_TRUE(
                        field.m_nStartByte < field.m_nEndByte ||
                        (field.m_nStartByte == field.m_nEndByte && field.m_nStartBit >= field.m_nEndBit))
                        << field.m_strName << " on page " << page;
                    if (field.m_nEndByte >= static_cast<int32_t>(length) &&
                        field.m_strName != "SCSI Name String") {
                        ASSERT_EQ(field.m_strValue, kFieldNotInMemory)
                            << field.m_strName << " on page " << page;
                    }
                }
            }
        }
    }
}

// The whole road of an EVPD INQUIRY: the page named in the command, the data trimmed to the page
// (the rest of the buffer is the CCh fill of a pass-through request), the bits covered.
TEST(VpdThroughTheDecoders, UnitSerialNumberThroughTheCommonDecoder) {
    Bytes data = Join({HexBytes("00 80 00 14"), Text("     WD-WCC4N1234567")});
    data.resize(96, 0xCC);
    const Decoded decoded =
        DecodeWithTypeAll({"ATA", "WDC WD40EFRX-68N", 0, BusSata}, HexBytes("12 01 80 00 60 00"), data);
    EXPECT_EQ(decoded.name, "Inquiry - Unit Serial Number");
    EXPECT_EQ(decoded.dataLength, 24);
    EXPECT_EQ(Findings(decoded.dataFields), "");
    const CLSFieldWnd* serial = FieldNamed(decoded.dataFields, "Product Serial Number");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->m_strValue, "     WD-WCC4N1234567");
    EXPECT_EQ(CoveredLength(decoded.dataFields), 24);
}

// Through the dispatcher the reserved-field check runs too. libata sets bit 7 of the FIS byte in the
// device signature ("command FIS"), which SAT leaves reserved in a Register Device to Host FIS: that
// is the one finding on an otherwise clean page.
TEST(VpdThroughTheDecoders, LibataAtaInformationThroughTheDispatcher) {
    const Decoded decoded = DecodeWithMaster({"ATA", "WDC WD40EFRX-68N", 0, BusSata},
                                             HexBytes("12 01 89 02 40 00"), LibataAtaInformationPage());
    EXPECT_EQ(decoded.name, "Inquiry - ATA Information");
    EXPECT_EQ(decoded.dataLength, 572);
    std::vector<std::string> flagged;
    for (const auto& field : decoded.dataFields) {
        if (!field.m_strMessage.empty())
            flagged.push_back(field.m_strName + "@" + std::to_string(field.m_nStartByte) + "." +
                              std::to_string(field.m_nStartBit));
    }
    EXPECT_THAT(flagged, ElementsAre("Reserved@37.7"));
}
