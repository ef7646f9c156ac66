// Realistic log pages of disks, tape drives and the vendor families: each decodes every byte
// into named fields without a finding, and any prefix of it decodes without a field past the data.
#include "decode/LogPageFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::IsEmpty;

namespace {

// One page plus the identity it is decoded for: deviceType goes to m_nDeviceType (the samples use
// 0 and 1), vendor and product to the Context's vendor and product IDs.
struct Sample {
    std::string name;
    int32_t deviceType;
    std::string vendor;
    std::string product;
    std::string data;
};

// Concatenates count copies of the hex text; a count of zero or less gives an empty string.
std::string Repeat(const std::string& hex, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += hex;
    return out;
}

// Every page except the supported-pages list is built by Page and Param, so each header length
// agrees with the bytes that follow; the supported-pages list states its own 0Ch for twelve codes.
std::vector<Sample> Samples() {
    // Two filled results plus eighteen all-zero ones, each value 16 bytes, make twenty 20-byte
    // parameters: a 400-byte (0190h) page body.
    std::vector<std::string> selfTests = {
        Param(0x0001, 0x03, "20 00 1234 FFFFFFFFFFFFFFFF 00 0000 00"),
        Param(0x0002, 0x03, "47 00 0FA0 0000000000123456 03 1100 00"),
    };
    for (uint16_t code = 3; code <= 20; ++code)
        selfTests.push_back(Param(code, 0x03, Repeat("00", 16)));
    std::vector<std::string> tapeAlert;
    // Sixty-four flags, each a one-byte zero value with control byte 00h: 5 bytes per parameter,
    // 320 in all.
    for (uint16_t flag = 1; flag <= 64; ++flag)
        tapeAlert.push_back(Param(flag, 0x00, "00"));
    // Hex pieces joined as text; HexBytes in Param accepts the spaces and counts the 76 bytes of
    // this part into the parameter length.
    const std::string phy = "00 00 00 48 10 0A 00 08 5000C50012345671 500605B001234560 03" + Repeat("00", 7) +
                            "00000000 00000000 00000001 00000000 0000 0C 02" +
                            "000000 01 00000000 00000000 000000 2A 00001234 00000000";
    const std::string hitachiCounters = "00000E10" + Repeat("00", 7) + "12" + Repeat("00", 7) + "34" +
                                        "2D 0010 00 00 0000000000001000 0000000000002000 000000";
    // The std::string wrap turns the first + into a string concatenation; two plain literals
    // cannot be added.
    const std::string tapeDiagnostic =
        "0000 44 38 00001234 00 03 1100 00000000 32303130 00000005 28 00 0000" +
        std::string("41424331323334") + Repeat("20", 25) + "01 00 000012345678";
    // Page codes recur under other identities (0Ch on a disk, an IBM tape and under TANDBERG; 30h
    // and 33h across vendors), so each must decode cleanly with the Context that Load builds for
    // it.
    return {
        {"supported pages of a disk", 0, "", "", "00 00 00 0C 00 02 03 05 06 0D 0E 0F 10 15 18 2F"},
        {"temperature", 0, "", "", Page(0x0D, {Param(0, 0x03, "00 28"), Param(1, 0x03, "00 41")})},
        {"write error counters", 0, "", "",
         Page(0x02, {Param(0, 2, "0000000000000000"), Param(1, 2, "0000000000000000"),
                     Param(2, 2, "0000000000000000"), Param(3, 2, "0000000000000005"),
                     Param(4, 2, "0000000000000005"), Param(5, 2, "000000012A05F200"),
                     Param(6, 2, "0000000000000000"), Param(0x8000, 2, "00000007")})},
        {"read error counters", 0, "", "",
         Page(0x03,
              {Param(0, 2, "0000000000000130"), Param(1, 2, "00000000"), Param(2, 2, "0000000000000000"),
               Param(3, 2, "0000000000000130"), Param(4, 2, "0000000000000130"),
               Param(5, 2, "00000014D3A1C000"), Param(6, 2, "0000000000000000")})},
        {"non-medium errors", 0, "", "", Page(0x06, {Param(0, 2, "00000003")})},
        {"start-stop cycles", 0, "", "",
         Page(0x0E, {Param(1, 1, "32303138 3132"), Param(2, 1, "20202020 2020"), Param(3, 1, "0000C350"),
                     Param(4, 1, "0000002A"), Param(5, 1, "000927C0"), Param(6, 1, "0000021D")})},
        {"self-test results", 0, "", "", Page(0x10, selfTests)},
        {"background scan results", 0, "", "",
         Page(0x15, {Param(0, 3, "00001234 00 01 0005 8000 0003"),
                     Param(1, 3, "00001111 13 1100 0000000000 0000000000123456")})},
        {"informational exceptions", 0, "", "", Page(0x2F, {Param(0, 3, "00 00 25 41")})},
        {"protocol specific port of a SAS disk", 0, "", "", Page(0x18, {Param(1, 3, "06 00 01 01" + phy)})},
        {"logical block provisioning", 0, "", "",
         Page(0x0C, {Param(1, 3, "00100000 01000000"), Param(2, 3, "00000400 01000000")})},
        {"format status", 0, "", "",
         Page(0x08, {Param(0, 3, ""), Param(1, 3, "00000000"), Param(2, 3, "00000000"),
                     Param(3, 3, "00000000"), Param(4, 3, "00012345")})},
        {"sequential access device", 1, "IBM", "ULT3580-TD4",
         Page(0x0C,
              {Param(0, 0, "0000000012345678"), Param(1, 0, "0000000012340000"), Param(0x100, 0, "00")})},
        {"TapeAlert, no flag set", 1, "IBM", "ULT3580-TD4", Page(0x2E, tapeAlert)},
        {"TapeAlert response", 1, "IBM", "ULT3580-TD4", Page(0x12, {Param(0, 3, "0000000000000000")})},
        {"DT device status", 1, "IBM", "ULT3580-TD5",
         Page(0x11, {Param(0, 3, "11 11 05 00"), Param(1, 3, "03E8"), Param(0x101, 3, "00000001")})},
        {"requested recovery", 1, "IBM", "ULT3580-TD4", Page(0x13, {Param(0, 3, "00000000")})},
        {"device statistics", 1, "IBM", "ULT3580-TD4",
         Page(0x14, {Param(0, 3, "00000012"), Param(0x1000, 3, "0000 42 38 00000010 0000 44 38 00000020")})},
        {"tape diagnostic data", 1, "IBM", "ULT3580-TD4", Page(0x16, {Param(1, 3, tapeDiagnostic)})},
        {"service buffers", 1, "IBM", "ULT3580-TD4",
         Page(0x15, {Param(1, 3, "01 00 02 00 4472697665206475 6D70")})},
        {"Hitachi performance counters", 0, "HITACHI", "HUS156030VLS600",
         Page(0x30, {Param(0, 0,
                           "0010 0020 0030 0040 0050 0060 00000000 0001 0002" + Repeat("00000009", 5) +
                               "00000000")})},
        {"Hitachi counters", 0, "HITACHI ", "HUS156030VLS600", Page(0x37, {Param(0, 0, hitachiCounters)})},
        {"Tandberg error history", 1, "TANDBERG", "LTO-3 HH",
         Page(0x33, {Param(1, 0, "00000100 00000200 AABBCCDD 09 01 02 00 23 00 01 00"),
                     Param(2, 0, "00000100 00000200 AABBCCDD 03 1100 00 23 00 01 28")})},
        {"Tandberg tape usage", 1, "TANDBERG", "LTO-3 HH",
         Page(0x30, {Param(1, 0, "00000010"), Param(2, 0, "0000FF00")})},
        {"Tandberg sequential access device", 1, "TANDBERG", "LTO-3 HH",
         Page(0x0C, {Param(1, 0, "0000000012340000"), Param(0x8003, 0, "00001000")})},
        {"DLT7000 compression", 1, "QUANTUM", "DLT7000",
         Page(0x32, {Param(0, 0, "00C8"), Param(1, 0, "0096")})},
        {"DLT7000 wellness", 1, "QUANTUM", "DLT7000",
         Page(0x33, {Param(0, 0, "00001000 12345678 03 1100 00"), Param(0x10, 0, "0000000000000000")})},
        {"DLT7000 sold under the Tandberg name", 1, "TANDBERG", "DLT7000",
         Page(0x33, {Param(0, 0, "00001000 12345678 03 1100 00")})},
        {"HP Ultrium performance", 1, "HP", "Ultrium 3-SCSI",
         Page(0x34, {Param(0, 0, "0001"), Param(1, 0, "0050"), Param(4, 0, "0050")})},
        {"HP Ultrium wellness", 1, "HP", "Ultrium 3-SCSI",
         Page(0x33, {Param(0, 0, "00001000 12345678 03 1100 00")})},
    };
}

// The page code is the low six bits of the page's first byte, so the CDB asks for the same page,
// e.g. 0Dh gives byte 2 4Dh; vendor and product are set afterwards because LogSense takes only the
// device type.
Context Load(const Sample& sample) {
    Context context = LogSense(HexBytes(sample.data)[0] & 0x3F, sample.data, sample.deviceType);
    context.m_strVendorId = sample.vendor;
    context.m_strProductId = sample.product;
    return context;
}

// Together the checks require the fields to tile the page: no finding and no set Reserved bit on a
// well-formed page, each bit of the data claimed exactly once, and CoveredLength equal to the data
// size.
TEST(LogPageSamples, DecodeEveryByteWithoutFindings) {
    for (const Sample& sample : Samples()) {
        Context context = Load(sample);
        const CLSFieldWndArray fields = DecodeData(context);
        const auto length = static_cast<int32_t>(context.data.size());
        EXPECT_THAT(FindingLines(fields), IsEmpty()) << sample.name;
        EXPECT_THAT(NonZeroReserved(fields, context), IsEmpty()) << sample.name;
        EXPECT_THAT(OverlappingBits(fields), IsEmpty()) << sample.name;
        EXPECT_THAT(UnclaimedBits(fields, length), IsEmpty()) << sample.name;
        EXPECT_EQ(CoveredLength(fields), length) << sample.name;
    }
}

// Cuts every sample at each length from 0 to its full size, so headers end mid-field and stated
// page and parameter lengths exceed what is present; only containment and overlap are checked, not
// findings.
TEST(LogPageSamples, EveryPrefixStaysInsideTheData) {
    for (const Sample& sample : Samples()) {
        const Context whole = Load(sample);
        for (size_t length = 0; length <= whole.data.size(); ++length) {
            // Each cut works on a copy of the loaded context; Rebind runs after the resize and
            // before the decode.
            Context context = whole;
            context.data.resize(length);
            context.Rebind();
            const CLSFieldWndArray fields = DecodeData(context);
            ASSERT_TRUE(FieldsInside(fields, static_cast<int32_t>(length)))
                << sample.name << " cut at " << length;
            ASSERT_THAT(OverlappingBits(fields), IsEmpty()) << sample.name << " cut at " << length;
        }
    }
}

// Random pages of every page code, on disks, tapes, changers and the vendor families: whatever the
// bytes say, no field reaches past the data and no two fields claim the same bit.
TEST(LogPageSamples, RandomPagesStayInsideTheDataWithoutOverlap) {
    // Generic names next to the vendor identities the samples use, so vendor-specific layouts also
    // meet random bytes.
    const std::pair<const char*, const char*> devices[] = {{"ACME", "DISK"},
                                                           {"HITACHI", "HUS156030VLS600"},
                                                           {"TANDBERG", "DLT7000"},
                                                           {"HP", "Ultrium 4"},
                                                           {"ACME", "TS800"}};
    // A fixed seed gives the same 4000 pages each run, so a failing round can be replayed; adding
    // or reordering random() calls below changes every later page.
    std::mt19937 random(2023);
    for (int round = 0; round < 4000; ++round) {
        // Between 0 and 299 bytes, empty data included.
        Bytes data(random() % 300);
        for (uint8_t& byte : data)
            byte = random() % 4 == 0 ? 0xFF : static_cast<uint8_t>(random() % 32);
        if (!data.empty())
            data[0] = static_cast<uint8_t>(random() % 64) | (random() % 8 == 0 ? 0x40 : 0);
        // Bytes 2-3, where Page writes the page length, get 0000h-01FFh, so the stated length is
        // often larger than the at most 299 bytes present, and sometimes smaller.
        if (data.size() > 3) {
            data[2] = static_cast<uint8_t>(random() % 2);
            data[3] = static_cast<uint8_t>(random());
        }
        // LogSense gets empty text because the random bytes are not hex text; they are placed
        // directly afterwards, then Rebind runs. Device types range over 0 to 9.
        Context context =
            LogSense(data.empty() ? 0 : data[0] & 0x3F, "", static_cast<int32_t>(random() % 10));
        context.data = data;
        context.Rebind();
        const auto& device = devices[random() % std::size(devices)];
        context.m_strVendorId = device.first;
        context.m_strProductId = device.second;
        const CLSFieldWndArray fields = DecodeData(context);
        // ASSERT stops at the first bad round, and the message names it for replay with the fixed
        // seed.
        ASSERT_TRUE(FieldsInside(fields, static_cast<int32_t>(data.size()))) << "round " << round;
        ASSERT_THAT(OverlappingBits(fields), IsEmpty()) << "round " << round;
    }
}

} // namespace
