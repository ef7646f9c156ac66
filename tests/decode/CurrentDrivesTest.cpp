// Answers of drives built to the current standards, written from SPC-5/SPC-6, SBC-4/SBC-5, ZBC-2,
// SPL-5 and SAT-4: a SAS SSD, a host managed SMR disk, an NVMe disk behind a SCSI translation and
// a SATA disk behind a SAT-4 bridge. Through the dispatcher a sound answer draws no finding at all
// and shows the fields that the older revisions called reserved; the same answer with one bit set
// that is still reserved draws exactly one finding, on that bit.
#include "decode/LogPageFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::Contains;

namespace {

constexpr const char* kReservedError =
    "ERROR:  This reserved field contains non-zero data.  Reserved fields should always be zero.";

const Device kSasSsd{"ACME", "SSD1600MM", 0x00, 10};
const Device kHostManagedSmr{"ACME", "HM-SMR 20TB", 0x14, 10};
const Device kNvmeDisk{"NVMe", "Samsung SSD 980", 0x00, 17};
const Device kSataDisk{"ATA", "WDC WD40EFRX-68N", 0x00, 11};

std::string Zeros(int count) {
    return std::string(static_cast<size_t>(2 * count), '0');
}

std::string Ascii(const std::string& text) {
    std::string out;
    char hex[4];
    for (unsigned char c : text) {
        std::snprintf(hex, sizeof hex, "%02X", c);
        out += hex;
    }
    return out;
}

// A VPD page with a two-byte page length that fits its body.
std::string Vpd(uint8_t deviceType, uint8_t page, const std::string& body) {
    char head[16];
    std::snprintf(head, sizeof head, "%02X%02X%04X", deviceType, page,
                  static_cast<unsigned>(HexBytes(body).size()));
    return head + body;
}

std::string InquiryCdb(int page = -1) {
    if (page < 0)
        return "12 00 00 00 FF 00";
    char cdb[32];
    std::snprintf(cdb, sizeof cdb, "12 01 %02X 10 00 00", page);
    return cdb;
}

std::string LogSenseCdb(uint8_t page, uint8_t subpage = 0) {
    char cdb[48];
    std::snprintf(cdb, sizeof cdb, "4D 00 %02X %02X 00 00 00 10 00 00", 0x40 | page, subpage);
    return cdb;
}

constexpr const char* kRequestSenseDescriptor = "03 01 00 00 FC 00";

struct Answer {
    const char* name;
    Device device;
    std::string cdb;
    std::string data;
    std::vector<std::string> shows; // "name=value" of fields the answer must show
};

std::vector<Answer> Answers() {
    const std::string counters8 = "0000000000001000 0000000000002000 0000000000300000 0000000000400000"
                                  "0000000000000500 0000000000000600 0000000000000700 0000000000000800";
    const std::string sasPhy = "00 00 00 30 10 0B 08 00 5000C50012345671 500605B001234560 03" + Zeros(7) +
                               "00000000 00000000 00000000 00000000 0000 0C 00";
    std::vector<std::string> zonedStatistics;
    for (uint16_t code = 0; code <= 0x0A; ++code)
        zonedStatistics.push_back(Param(code, 0x03, "00000000000000" + std::string(code == 0 ? "80" : "01")));
    return {
        // SAS SSD to SPC-5 and SBC-4.
        {"SAS SSD standard INQUIRY",
         kSasSsd,
         InquiryCdb(),
         "00 10 07 12 5B 01 10 02" + Ascii("ACME    SSD1600MM       C290") + Ascii("S3Z0NA0K100234      ") +
             "00 00 00A8 05C0 0600 0C80" + Zeros(8) + Zeros(22),
         {"LU_CONG=0b", "HOT_PLUGGABLE=01h (Designed to be removed from the SCSI domain)",
          "Version=07h (The device complies to ANSI INCITS 502-2019 (SPC-5))"}},
        {"SAS SSD extended INQUIRY data",
         kSasSsd,
         InquiryCdb(0x86),
         Vpd(0, 0x86, "47 07 01 21 1A 00 001E E0 3C C4 0010 0020 80" + Zeros(44)),
         {"NO_PI_CHK=1b", "RTD_SUP=1b", "HSSRELEF=1b", "Extended Self-Test Completion Minutes=001Eh (30)",
          "POA_SUP=1b", "Maximum Supported Sense Data Length=3Ch (60)", "IBS=1b", "SAC=1b",
          "Maximum Inquiry Change Logs=0010h (16)", "Maximum Mode Page Change Logs=0020h (32)",
          "DM_MD_4=1b"}},
        {"SAS SSD block limits",
         kSasSsd,
         InquiryCdb(0xB0),
         Vpd(0, 0xB0,
             "00 01 0008 00008000 00000040 00000000 FFFFFFFF 00000100 00000008 80000000 0000000000004000"
             "00000080 00000008 00000008 00000080 00000100"),
         {"Maximum Atomic Transfer Length=00000080h (128)", "Atomic Alignment=00000008h (8)",
          "Atomic Transfer Length Granularity=00000008h (8)",
          "Maximum Atomic Transfer Length With Atomic Boundary=00000080h (128)",
          "Maximum Atomic Boundary Size=00000100h (256)"}},
        {"SAS SSD block device characteristics",
         kSasSsd,
         InquiryCdb(0xB1),
         Vpd(0, 0xB1, "0001 00 03 06 000000 00000000" + Zeros(48)),
         {"ZONED=00h (Not reported)", "BOCS=1b", "RBWZ=0b", "Depopulation Time=00000000h (0)"}},
        {"SAS SSD logical block provisioning",
         kSasSsd,
         InquiryCdb(0xB2),
         Vpd(0, 0xB2, "00 E4 29 0A"),
         {"LBPRZ=01h (Unmapped LBAs return zeros)", "Minimum Percentage=05h (5)",
          "Threshold Percentage=0Ah (10)"}},
        {"SAS SSD supported log pages and subpages",
         kSasSsd,
         LogSenseCdb(0x00, 0xFF),
         Page(0x40,
              {"0000 00FF 0200 0300 0500 0600 0D00 0D01 0D02 0E00 0E01 0F00 1000 1100 1500 1800 1900 1A00 "
               "2F00"},
              0xFF),
         {"Supported Log Page=0Dh (Environmental Reporting)",
          "Supported Log Page=1Ah (Power Condition Transitions)", "Supported Sub-Page=01h"}},
        {"SAS SSD environmental reporting",
         kSasSsd,
         LogSenseCdb(0x0D, 0x01),
         Page(0x4D,
              {Param(0x0000, 0x03, "00 24 3C 12 28 1A 80 80 00000000"),
               Param(0x0100, 0x03, "01 1E 46 0A 28 14 32 10 00000000")},
              0x01),
         {"Temperature=24h (36 Celsius)", "Lifetime Maximum Temperature=3Ch (60 Celsius)",
          "Maximum Other Temperature=80h (Temperature not available)", "ORHV=1b",
          "Relative Humidity=1Eh (30)"}},
        {"SAS SSD solid state media",
         kSasSsd,
         LogSenseCdb(0x11),
         Page(0x11, {Param(0x0001, 0x03, "000000 03")}),
         {"Percentage Used Endurance Indicator=03h (3)"}},
        {"SAS SSD protocol specific port, 12 Gbit/s",
         kSasSsd,
         LogSenseCdb(0x18),
         Page(0x18, {Param(0x0001, 0x03, "06 00 01 01" + sasPhy)}),
         {"Negotiated Logical Link Rate=0Bh (12.0 Gbps)"}},
        {"SAS SSD general statistics and performance",
         kSasSsd,
         LogSenseCdb(0x19),
         Page(0x19, {Param(0x0001, 0x03, counters8), Param(0x0002, 0x03, "0000000000000010"),
                     Param(0x0003, 0x03, "00000003 00000001"), Param(0x0004, 0x03, counters8)}),
         {"Number of Read Commands=0000000000001000h", "Idle Time Intervals=0000000000000010h",
          "Number of Write FUA_NV Commands=0000000000400000h"}},
        {"SAS SSD power condition transitions",
         kSasSsd,
         LogSenseCdb(0x1A),
         Page(0x1A, {Param(0x0001, 0x02, "00000010"), Param(0x0002, 0x02, "00000020"),
                     Param(0x0003, 0x02, "00000000"), Param(0x0004, 0x02, "00000000"),
                     Param(0x0008, 0x02, "00000003"), Param(0x0009, 0x02, "00000000")}),
         {"Parameter Code=0008h (Accumulated Transitions to Standby_Z)"}},
        {"SAS SSD sense data that overflowed",
         kSasSsd,
         kRequestSenseDescriptor,
         "72 03 11 00 80 00 00 0C 00 0A 80 00 00000000 12345678",
         {"SDAT_OVFL=1b"}},
        {"SAS SSD sense key COMPLETED",
         kSasSsd,
         "03 00 00 00 12 00",
         "70 00 0F 00 00 00 00 0A 00 00 00 00 00 00 00 00 00 00",
         {"Sense Key=0Fh (Completed)", "SDAT_OVFL=0b"}},

        // Host managed SMR disk: device type 14h, ZBC-2.
        {"host managed SMR standard INQUIRY",
         kHostManagedSmr,
         InquiryCdb(),
         "14 00 07 12 5B 01 10 02" + Ascii("ACME    HM-SMR 20TB     A1B2") + Zeros(20) +
             "00 00 00A8 05C2 0620 0600" + Zeros(8) + Zeros(22),
         {"Peripheral Device Type=14h (Host managed zoned block device)"}},
        {"host managed SMR supported VPD pages",
         kHostManagedSmr,
         InquiryCdb(0x00),
         "14 00 00 09 00 80 83 86 B0 B1 B2 B6 B9",
         {"Supported Page=B6h (Zoned Block Device Characteristics)",
          "Supported Page=B9h (Concurrent Positioning Ranges)"}},
        {"host managed SMR block device characteristics",
         kHostManagedSmr,
         InquiryCdb(0xB1),
         Vpd(0x14, 0xB1, "1C20 00 02 02 000000 00000000" + Zeros(48)),
         {"ZONED=00h (Not reported)", "Nominal Form Factor=02h (3.5 inch)"}},
        {"host managed SMR zoned block device characteristics",
         kHostManagedSmr,
         InquiryCdb(0xB6),
         Vpd(0x14, 0xB6, "01 000000 FFFFFFFF FFFFFFFF 00000080 000000 00 0000000000000000" + Zeros(32)),
         {"URSWRZ=1b", "Maximum Number of Open Sequential Write Required Zones=00000080h (128)",
          "Zoned Block Device Extension=00h (Not reported)"}},
        {"host managed SMR concurrent positioning ranges",
         kHostManagedSmr,
         InquiryCdb(0xB9),
         Vpd(0x14, 0xB9,
             Zeros(60) + "00 01 000000000000 0000000000000000 0000000100000000" + Zeros(8) +
                 "01 01 000000000000 0000000100000000 0000000100000000" + Zeros(8)),
         {"LBA Range Number=01h (1)", "Starting LBA=0000000100000000h"}},
        {"host managed SMR zoned block device statistics",
         kHostManagedSmr,
         LogSenseCdb(0x14, 0x01),
         Page(0x54, zonedStatistics, 0x01),
         {"Parameter Code=0000h (Maximum Open Zones)", "Parameter Code=0005h (Zones Emptied)"}},
        {"host managed SMR environmental limits",
         kHostManagedSmr,
         LogSenseCdb(0x0D, 0x02),
         Page(0x4D, {Param(0x0000, 0x03, "3C 3A 00 FE 37 35 05 03 00000000")}, 0x02),
         {"High Critical Temperature Limit Trigger=3Ch (60 Celsius)",
          "Low Critical Temperature Limit Trigger=FEh (-2 Celsius)"}},

        // NVMe disk behind a SCSI translation layer.
        {"NVMe standard INQUIRY",
         kNvmeDisk,
         InquiryCdb(),
         "00 00 06 02 1F 00 00 02" + Ascii("NVMe    Samsung SSD 980 3B4Q"),
         {"Vendor ID=NVMe"}},
        {"NVMe device identification",
         kNvmeDisk,
         InquiryCdb(0x83),
         Vpd(0, 0x83,
             "01 02 00 08 0025385A21B12345"
             "03 08 00 18" +
                 Ascii("eui.0025385A21B12345") +
                 "00000000"
                 "01 0A 00 12 10 00 0123456789ABCDEF0123456789ABCDEF"
                 "B1 94 00 04 00000001"),
         {"Designator Type=0Ah (UUID identifier)", "Protocol Identifier=0Bh (PCI Express Protocols (PCIe))"}},
        {"NVMe logical block provisioning",
         kNvmeDisk,
         InquiryCdb(0xB2),
         Vpd(0, 0xB2, "00 88 02 00"),
         {"LBPRZ=02h (Unmapped LBAs return the provisioning initialization pattern)",
          "Provisioning Type=02h (The logical unit is thin provisioned)"}},
        {"NVMe power consumption",
         kNvmeDisk,
         InquiryCdb(0x8D),
         Vpd(0, 0x8D, "00 03 0008 01 03 0005"),
         {"Power Consumption Units=03h (Watts)", "Power Consumption Value=0008h (8)"}},

        // SATA disk behind a SAT-4 bridge that returns descriptor-format sense.
        {"SATA standard INQUIRY",
         kSataDisk,
         InquiryCdb(),
         "00 00 07 12 5B 00 00 02" + Ascii("ATA     WDC WD40EFRX-68N0A82") + Zeros(20) +
             "00 00 00A0 05C0 1F00 0600" + Zeros(8) + Zeros(22),
         {"Version=07h (The device complies to ANSI INCITS 502-2019 (SPC-5))"}},
        {"SATA ATA status return",
         kSataDisk,
         kRequestSenseDescriptor,
         "72 01 00 1D 00 00 00 0E 09 0C 01 00 00 01 00 00 00 00 00 00 40 50",
         {"Descriptor Type=09h (ATA Status Return)", "EXTEND=1b", "Status=50h", "Device=40h"}},
        {"SATA device identification",
         kSataDisk,
         InquiryCdb(0x83),
         Vpd(0, 0x83,
             "02 01 00 2C" + Ascii("ATA     WDC WD40EFRX-68N32N0WD-WCC4N1234567 ") +
                 "01 03 00 08 50014EE012345678"),
         {"Designator Type=03h (NAA)"}},
    };
}

std::string Describe(const Decoded& decoded) {
    std::string out;
    for (const std::string& line : NameValues(decoded.dataFields))
        out += "\n  " + line;
    return out;
}

Decoded DecodeAnswer(const Answer& answer, const Bytes& data) {
    return DecodeWithMaster(answer.device, HexBytes(answer.cdb), data);
}

const Answer& AnswerNamed(const std::vector<Answer>& answers, const std::string& name) {
    for (const Answer& answer : answers) {
        if (answer.name == name)
            return answer;
    }
    throw std::invalid_argument(name);
}

} // namespace

TEST(CurrentDrives, SoundAnswersDrawNoFindingAndShowTheNewFields) {
    for (const Answer& answer : Answers()) {
        SCOPED_TRACE(answer.name);
        const Decoded decoded = DecodeAnswer(answer, HexBytes(answer.data));
        EXPECT_EQ(Findings(decoded.cdbFields), "");
        EXPECT_EQ(Findings(decoded.dataFields), "") << Describe(decoded);
        const std::vector<std::string> shown = NameValues(decoded.dataFields);
        for (const std::string& field : answer.shows)
            EXPECT_THAT(shown, Contains(field)) << Describe(decoded);
    }
}

// Bits the current revisions still reserve, one per layout family.
TEST(CurrentDrives, StillReservedBitDrawsExactlyOneFindingThere) {
    struct Case {
        const char* answer;
        int32_t byte;
        int32_t bit;
    };
    const Case cases[] = {
        {"SAS SSD standard INQUIRY", 1, 3},
        {"SAS SSD extended INQUIRY data", 8, 2},
        {"SAS SSD extended INQUIRY data", 12, 0},
        {"SAS SSD extended INQUIRY data", 19, 0},
        {"SAS SSD extended INQUIRY data", 20, 7},
        {"SAS SSD block limits", 4, 1},
        {"SAS SSD block device characteristics", 8, 6},
        {"SAS SSD block device characteristics", 16, 0},
        {"SAS SSD supported log pages and subpages", 10, 6},
        {"SAS SSD environmental reporting", 8, 1},
        {"SAS SSD environmental reporting", 19, 0},
        {"SAS SSD solid state media", 8, 0},
        {"SAS SSD protocol specific port, 12 Gbit/s", 12, 0},
        {"SAS SSD sense data that overflowed", 4, 6},
        {"SAS SSD sense data that overflowed", 6, 0},
        {"host managed SMR zoned block device characteristics", 4, 2},
        {"host managed SMR zoned block device characteristics", 5, 0},
        {"host managed SMR zoned block device characteristics", 23, 4},
        {"host managed SMR zoned block device characteristics", 40, 0},
        {"host managed SMR concurrent positioning ranges", 66, 0},
        {"host managed SMR environmental limits", 16, 3},
        {"NVMe device identification", 6, 0},
        {"SATA ATA status return", 10, 1},
    };
    const std::vector<Answer> answers = Answers();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " byte " + std::to_string(c.byte) + " bit " +
                     std::to_string(c.bit));
        const Answer& answer = AnswerNamed(answers, c.answer);
        Bytes data = HexBytes(answer.data);
        ASSERT_LT(static_cast<size_t>(c.byte), data.size());
        ASSERT_EQ(data[c.byte] & (1 << c.bit), 0);
        data[c.byte] = static_cast<uint8_t>(data[c.byte] | 1 << c.bit);
        const Decoded decoded = DecodeAnswer(answer, data);
        std::vector<const CLSFieldWnd*> flagged;
        for (const CLSFieldWnd& field : decoded.dataFields) {
            if (!field.m_strMessage.empty())
                flagged.push_back(&field);
        }
        ASSERT_EQ(flagged.size(), 1u) << Findings(decoded.dataFields);
        const CLSFieldWnd& field = *flagged.front();
        EXPECT_EQ(field.m_strMessage, kReservedError);
        const int32_t position = c.byte * 8 + (7 - c.bit);
        EXPECT_LE(field.m_nStartByte * 8 + (7 - field.m_nStartBit), position) << field.m_strName;
        EXPECT_GE(field.m_nEndByte * 8 + (7 - field.m_nEndBit), position) << field.m_strName;
        EXPECT_EQ(Findings(decoded.cdbFields), "");
    }
}
