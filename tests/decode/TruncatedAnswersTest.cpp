// Every prefix of realistic VPD pages, log pages and sense data, decoded by the whole engine: no
// field ends past the data and no bit belongs to two fields, whoever cut the answer short; and an
// answer that the allocation length cut is as sound as the whole answer was.
#include "decode/LogPageFixture.h"
#include "decode/VpdTestSupport.h"
#include "disklens/FieldOps.h"

#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;

namespace {

enum class Kind { Vpd, Log, Sense };

struct Answer {
    std::string name;
    Kind kind;
    Device device;
    Bytes data;
};

const Device kSasDisk{"SEAGATE", "ST4000NM0023", 0, BusSas};
const Device kSataDisk{"ATA", "WDC WD40EFRX-68N", 0, BusSata};
const Device kIscsiDisk{"LIO-ORG", "disk0", 0, BusIscsi};
const Device kTape{"IBM", "ULT3580-TD6", 1, BusSas};
const Device kHpTape{"HP", "Ultrium 5-SCSI", 1, BusSas};

Bytes Zeros(size_t count) {
    return Bytes(count, 0);
}

// The ATA information page of a SATA disk behind libata, IDENTIFY DEVICE data with its checksum.
Bytes AtaInformation() {
    Bytes identify = Zeros(512);
    identify[0] = 0x40;
    const std::string model = "WDC WD40EFRX-68N32N0                    ";
    for (size_t i = 0; i + 1 < model.size(); i += 2) { // ATA strings: two characters per word, swapped
        identify[54 + i] = static_cast<uint8_t>(model[i + 1]);
        identify[54 + i + 1] = static_cast<uint8_t>(model[i]);
    }
    identify[2 * 83 + 1] = 0x74;
    identify[510] = 0xA5;
    uint8_t sum = 0;
    for (int i = 0; i < 511; ++i)
        sum = static_cast<uint8_t>(sum + identify[i]);
    identify[511] = static_cast<uint8_t>(-sum);
    return Join({HexBytes("00 89 02 38 00 00 00 00"), Text("linux   "), Text("libata          "),
                 Text("3.00"), HexBytes("34 00 40 00 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00"),
                 HexBytes("EC 00 00 00"), identify});
}

std::vector<Answer> VpdAnswers() {
    return {
        {"supported pages of a SAS disk", Kind::Vpd, kSasDisk,
         HexBytes("00 00 00 0B 00 80 83 86 87 88 8A 90 B0 B1 B2")},
        {"unit serial number of a SATA disk", Kind::Vpd, kSataDisk,
         Join({HexBytes("00 80 00 14"), Text("     WD-WCC4N1234567")})},
        {"unit serial number of a SAS disk", Kind::Vpd, kSasDisk,
         Join({HexBytes("00 80 00 14"), Text("Z1Z0ABCD0000C4321XYZ")})},
        {"device identification of a SAS disk", Kind::Vpd, kSasDisk,
         Join({HexBytes("00 83 00 64"), HexBytes("01 03 00 08 50 00 C5 00 12 34 56 78"),
               HexBytes("02 01 00 18"), Text("SEAGATE ST4000NM0023    "),
               HexBytes("61 93 00 08 50 00 C5 00 12 34 56 79"), HexBytes("61 94 00 04 00 00 00 01"),
               HexBytes("61 A3 00 08 50 00 C5 00 12 34 56 7B"), HexBytes("63 A8 00 18"),
               Text("naa.5000C5001234567B"), HexBytes("00 00 00 00")})},
        {"device identification of a SATA disk behind libata", Kind::Vpd, kSataDisk,
         Join({HexBytes("00 83 00 6C"), HexBytes("02 00 00 14"), Text("     WD-WCC4N1234567"),
               HexBytes("02 01 00 44"), Text("ATA     "), Text("WDC WD40EFRX-68N32N0                    "),
               Text("     WD-WCC4N1234567"), HexBytes("01 03 00 08 50 01 4E E0 05 9C 3A 1B")})},
        {"device identification of an iSCSI logical unit", Kind::Vpd, kIscsiDisk,
         Join({HexBytes("00 83 00 68"),
               HexBytes("01 03 00 10 60 00 C5 00 12 34 56 78 9A BC DE F0 12 34 56 78"),
               HexBytes("02 01 00 10"), Text("LIO-ORG disk0   "), HexBytes("51 94 00 04 00 00 00 01"),
               HexBytes("51 95 00 04 00 00 00 00"), HexBytes("01 06 00 04 00 00 00 01"),
               HexBytes("53 A8 00 1C"), Text("iqn.2003-01.org.example:t1"), HexBytes("00 00")})},
        {"device identification with EUI-64 designators", Kind::Vpd, kSasDisk,
         Join({HexBytes("00 83 00 30"), HexBytes("01 02 00 08 00 0C 50 12 34 56 78 9A"),
               HexBytes("01 02 00 0C 00 0C 50 12 34 56 78 9A 00 00 00 01"),
               HexBytes("01 02 00 10 00 00 00 00 00 00 00 01 00 0C 50 12 34 56 78 9A")})},
        {"management network addresses", Kind::Vpd, kSasDisk,
         Join({HexBytes("00 85 00 1C"), HexBytes("01 00 00 18"), Text("http://10.0.0.1/disk"),
               HexBytes("00 00 00 00")})},
        {"extended INQUIRY data of a SAS disk with protection", Kind::Vpd, kSasDisk,
         Join({HexBytes("00 86 00 3C 0D 07 01 00 10 00"), Zeros(54)})},
        {"mode page policy", Kind::Vpd, kSasDisk, HexBytes("00 87 00 08 3F FF 00 00 08 00 81 00")},
        {"SCSI ports of a dual-ported SAS disk", Kind::Vpd, kSasDisk,
         Join({HexBytes("00 88 00 30"),
               HexBytes("00 00 00 01 00 00 00 00 00 00 00 0C 61 93 00 08 50 00 C5 00 12 34 56 79"),
               HexBytes("00 00 00 02 00 00 00 00 00 00 00 0C 61 93 00 08 50 00 C5 00 12 34 56 7A")})},
        {"ATA information of a SATA disk", Kind::Vpd, kSataDisk, AtaInformation()},
        {"power condition of a SAS disk", Kind::Vpd, kSasDisk,
         HexBytes("00 8A 00 0E 03 07 00 14 00 64 00 96 00 0A 00 32 01 F4")},
        {"protocol specific logical unit information of a SAS disk", Kind::Vpd, kSasDisk,
         HexBytes("00 90 00 18 00 01 06 00 00 00 00 04 00 00 00 00 00 02 06 00 00 00 00 04 01 00 00 00")},
        {"block limits of a SATA SSD behind libata", Kind::Vpd, kSataDisk,
         Join({HexBytes("00 B0 00 3C 00 00 00 08 00 00 FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                        "00 00 00 01 00 00 00 00 00 00 00 00 00 3F FF C0"),
               Zeros(20)})},
        {"block device characteristics of a SATA SSD", Kind::Vpd, kSataDisk,
         Join({HexBytes("00 B1 00 3C 00 01 00 03"), Zeros(56)})},
        {"logical block provisioning of a SATA SSD", Kind::Vpd, kSataDisk,
         HexBytes("00 B2 00 04 00 E4 02 00")},
        {"sequential-access device capabilities", Kind::Vpd, kTape, HexBytes("01 B0 00 04 01 00 00 00")},
        {"manufacturer-assigned serial number of a tape drive", Kind::Vpd, kTape,
         Join({HexBytes("01 B1 00 0A"), Text("1068012345")})},
        {"TapeAlert supported flags of an LTO drive", Kind::Vpd, kTape,
         HexBytes("01 B2 00 08 FF FF FF FF FF FF FF FF")},
        {"automation device serial number", Kind::Vpd, kTape,
         Join({HexBytes("01 B3 00 08"), Text("ADSN0042")})},
    };
}

std::vector<Answer> LogAnswers() {
    auto log = [](std::string name, const Device& device, const std::string& hex) {
        return Answer{std::move(name), Kind::Log, device, HexBytes(hex)};
    };
    std::vector<std::string> selfTests = {Param(0x0001, 0x03, "20 00 1234 FFFFFFFFFFFFFFFF 00 0000 00"),
                                          Param(0x0002, 0x03, "47 00 0FA0 0000000000123456 03 1100 00")};
    return {
        log("supported pages of a disk", kSasDisk, "00 00 00 0C 00 02 03 05 06 0D 0E 0F 10 15 18 2F"),
        log("buffer over-run/under-run", kTape, Page(0x01, {Param(0x0000, 0x02, "0003")})),
        log("write error counters", kSasDisk,
            Page(0x02, {Param(0, 2, "0000000000000000"), Param(3, 2, "0000000000000005"),
                        Param(5, 2, "000000012A05F200")})),
        log("non-medium errors", kSasDisk, Page(0x06, {Param(0, 2, "00000003")})),
        log("last n error events", kSasDisk, Page(0x07, {Param(1, 0x01, "4572726F7220313A2073656B")})),
        log("format status", kSasDisk, Page(0x08, {Param(0, 3, ""), Param(4, 3, "00012345")})),
        log("last n deferred errors", kSasDisk,
            Page(0x0B, {Param(1, 0x03, "71 00 03 00 00 00 00 0A 00 00 00 00 0C 00 00 00 00 00")})),
        log("logical block provisioning", kSasDisk,
            Page(0x0C, {Param(1, 3, "00100000 01000000"), Param(2, 3, "00000400 01000000")})),
        log("sequential-access device", kTape,
            Page(0x0C, {Param(0, 0, "0000000012345678"), Param(1, 0, "0000000012340000")})),
        log("temperature", kSasDisk, Page(0x0D, {Param(0, 0x03, "00 28"), Param(1, 0x03, "00 41")})),
        log("start-stop cycle counter", kSasDisk,
            Page(0x0E, {Param(1, 1, "32303138 3132"), Param(2, 1, "20202020 2020"), Param(3, 1, "0000C350"),
                        Param(4, 1, "0000002A")})),
        log("application client", kSasDisk, Page(0x0F, {Param(0, 0x83, "0102030405060708")})),
        log("self-test results", kSasDisk, Page(0x10, selfTests)),
        log("DT device status", kTape,
            Page(0x11, {Param(0, 3, "11 11 05 00"), Param(1, 3, "03E8"), Param(0x101, 3, "00000001")})),
        log("TapeAlert response", kTape, Page(0x12, {Param(0, 3, "0000000000000000")})),
        log("requested recovery", kTape, Page(0x13, {Param(0, 3, "00000000")})),
        log("device statistics", kTape,
            Page(0x14,
                 {Param(0, 3, "00000012"), Param(0x1000, 3, "0000 42 38 00000010 0000 44 38 00000020")})),
        log("background scan results", kSasDisk,
            Page(0x15, {Param(0, 3, "00001234 00 01 0005 8000 0003"),
                        Param(1, 3, "00001111 13 1100 0000000000 0000000000123456")})),
        log("service buffers information", kTape,
            Page(0x15, {Param(1, 3, "01 00 02 00 4472697665206475 6D70")})),
        log("non-volatile cache", kSasDisk, Page(0x17, {Param(0, 3, "00000001"), Param(1, 3, "00010000")})),
        log("protocol specific port of a SAS disk", kSasDisk,
            Page(0x18, {Param(1, 3,
                              "06 00 01 01 00 00 00 48 10 0A 00 08 5000C50012345671 500605B001234560 03"
                              "00 00 00 00 00 00 00 00000000 00000000 00000001 00000000 0000 0C 02"
                              "000000 01 00000000 00000000 000000 2A 00001234 00000000")})),
        log("TapeAlert", kTape, Page(0x2E, {Param(1, 0, "00"), Param(2, 0, "00"), Param(3, 0, "00")})),
        log("informational exceptions", kSasDisk, Page(0x2F, {Param(0, 3, "00 00 25 41")})),
        log("HP Ultrium performance", kHpTape, Page(0x34, {Param(0, 0, "0001"), Param(1, 0, "0050")})),
    };
}

std::vector<Answer> SenseAnswers() {
    auto sense = [](std::string name, const std::string& hex) {
        return Answer{std::move(name), Kind::Sense, kSasDisk, HexBytes(hex)};
    };
    return {
        sense("fixed, ILLEGAL REQUEST with a field pointer",
              "70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 C0 00 02"),
        sense("fixed, NOT READY with progress", "70 00 02 00 00 00 00 0A 00 00 00 00 04 04 00 80 40 00"),
        sense("fixed, deferred MEDIUM ERROR at an LBA",
              "F1 00 03 00 12 34 56 0A 00 00 00 00 11 00 00 00 00 00"),
        sense(
            "descriptor, information, command specific, sense key specific",
            "72 03 11 00 00 00 00 28 00 0A 80 00 00 00 00 00 12 34 56 78 01 0A 00 00 00 00 00 00 00 00 00 00"
            "02 06 00 00 80 00 02 00 03 02 00 E0 05 02 00 20"),
        sense("descriptor, ATA status return",
              "72 01 00 1D 00 00 00 0E 09 0C 00 00 00 00 00 00 00 00 00 00 40 50"),
        sense("descriptor, vendor specific", "72 0B 47 03 00 00 00 08 80 06 01 02 03 04 05 06"),
    };
}

Bytes Cdb(const Answer& answer, uint32_t allocation) {
    const auto high = static_cast<uint8_t>(allocation >> 8);
    const auto low = static_cast<uint8_t>(allocation);
    switch (answer.kind) {
    case Kind::Vpd:
        return {0x12, 0x01, answer.data.size() > 1 ? answer.data[1] : uint8_t{0}, high, low, 0x00};
    case Kind::Log: {
        const uint8_t page = answer.data.empty() ? 0 : answer.data[0] & 0x3F;
        return {0x4D, 0x00, static_cast<uint8_t>(0x40 | page), 0x00, 0x00, 0x00, 0x00, high, low, 0x00};
    }
    case Kind::Sense:
    default:
        return {0x03, 0x00, 0x00, 0x00, static_cast<uint8_t>(std::min<uint32_t>(allocation, 0xFF)), 0x00};
    }
}

std::vector<Answer> AllAnswers() {
    std::vector<Answer> all = VpdAnswers();
    for (std::vector<Answer> more : {LogAnswers(), SenseAnswers()})
        all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return all;
}

// What breaks the field model in one decode of `length` bytes: a field past the data, a field
// that ends before it starts, a bit claimed twice.
std::string ModelFault(const CLSFieldWndArray& fields, int32_t length) {
    for (const CLSFieldWnd& field : fields) {
        if (field.m_nStartByte < 0 || field.m_nEndByte >= length || field.m_nStartByte > field.m_nEndByte)
            return "\"" + field.m_strName + "\" at " + std::to_string(field.m_nStartByte) + "-" +
                   std::to_string(field.m_nEndByte) + " of " + std::to_string(length) + " bytes";
    }
    const std::vector<std::string> twice = OverlappingBits(fields);
    return twice.empty() ? std::string() : "bit " + twice.front() + " claimed twice";
}

TEST(TruncatedAnswers, DesignatorsStopAtTheData) {
    // A T10 vendor ID designator of 28 bytes, 4 of which the allocation length let through.
    const Decoded cut =
        DecodeWithMaster({}, HexBytes("12 01 83 00 0C 00"), HexBytes("00 83 00 20 02 01 00 1C 4C 69 6E 75"));
    EXPECT_EQ(ModelFault(cut.dataFields, 12), "");
    EXPECT_EQ(Findings(cut.dataFields), "");
    const CLSFieldWnd* vendor = FieldNamed(cut.dataFields, "Vendor ID");
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->m_strValue, "Linu");
    EXPECT_EQ(vendor->m_nEndByte, 11);
    EXPECT_EQ(FieldNamed(cut.dataFields, "Vendor Specific Identifier"), nullptr);

    // A vendor specific designator announced as 128 bytes, 4 of which arrived.
    const Decoded shortData =
        DecodeWithMaster({}, HexBytes("12 01 83 00 FF 00"), HexBytes("00 83 00 08 01 00 00 80 11 22 33 44"));
    EXPECT_EQ(ModelFault(shortData.dataFields, 12), "");
    const CLSFieldWnd* identifier = FieldNamed(shortData.dataFields, "Identifier");
    ASSERT_NE(identifier, nullptr);
    EXPECT_EQ(identifier->m_nEndByte, 11);
    EXPECT_EQ(identifier->m_strValue, "11223344h");
}

TEST(TruncatedAnswers, WholeAnswersAreSound) {
    for (const Answer& answer : AllAnswers()) {
        SCOPED_TRACE(answer.name);
        const auto length = static_cast<uint32_t>(answer.data.size());
        const Decoded decoded = DecodeWithMaster(answer.device, Cdb(answer, length), answer.data);
        EXPECT_EQ(decoded.dataLength, static_cast<int32_t>(length));
        EXPECT_EQ(ModelFault(decoded.dataFields, static_cast<int32_t>(length)), "");
        EXPECT_EQ(Findings(decoded.dataFields), "");
    }
}

// The device stopped early (a page longer than what arrived): fields stop at the data.
TEST(TruncatedAnswers, NoFieldPastTheDataAndNoBitTwiceInAnyPrefix) {
    int broken = 0;
    int prefixes = 0;
    for (const Answer& answer : AllAnswers()) {
        for (size_t length = 0; length < answer.data.size(); ++length) {
            // Exactly as long as the prefix, so that AddressSanitizer sees any read past it.
            const Bytes prefix(answer.data.begin(),
                               answer.data.begin() + static_cast<std::ptrdiff_t>(length));
            const Decoded decoded = DecodeWithMaster(answer.device, Cdb(answer, 0xFFFF), prefix);
            ++prefixes;
            const std::string fault = ModelFault(decoded.dataFields, static_cast<int32_t>(length));
            if (!fault.empty()) {
                ++broken;
                ADD_FAILURE() << answer.name << " cut at " << length << ": " << fault;
            }
        }
    }
    EXPECT_EQ(broken, 0) << "of " << prefixes << " prefixes";
}

// The allocation length stopped the answer: nothing a sound device sent may read as a fault.
TEST(TruncatedAnswers, AnAnswerCutByTheAllocationLengthHasNoFinding) {
    int broken = 0;
    int prefixes = 0;
    for (const Answer& answer : AllAnswers()) {
        for (size_t length = 1; length < answer.data.size(); ++length) {
            const Bytes prefix(answer.data.begin(),
                               answer.data.begin() + static_cast<std::ptrdiff_t>(length));
            const Decoded decoded =
                DecodeWithMaster(answer.device, Cdb(answer, static_cast<uint32_t>(length)), prefix);
            ++prefixes;
            const std::string findings = Findings(decoded.dataFields);
            const std::string fault = ModelFault(decoded.dataFields, static_cast<int32_t>(length));
            if (!findings.empty() || !fault.empty()) {
                ++broken;
                ADD_FAILURE() << answer.name << " cut at " << length << ": " << fault << findings;
            }
        }
    }
    EXPECT_EQ(broken, 0) << "of " << prefixes << " prefixes";
}

} // namespace
