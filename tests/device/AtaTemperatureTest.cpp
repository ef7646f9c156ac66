// An ATA disk's temperature as a temperature log page: from the device statistics temperature page
// and from SMART READ DATA, with the cases where the device says nothing usable, and the engine's
// reading of what comes out.
#include "disklens/device/AtaTemperature.h"

#include "disklens/device/VettedCommands.h"
#include "support/DecodeFixture.h"

#include <gtest/gtest.h>
#include <string>

using namespace DeviceAccess;
using DiskLensTest::Bytes;
using DiskLensTest::HexBytes;

namespace {

void PutQword(Bytes& data, size_t at, uint64_t value) {
    for (size_t i = 0; i < 8; ++i)
        data[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr uint64_t kSupportedValid = 0xC000000000000000;

// Temperature statistics page (05h) of revision 1 with the current temperature and the specified
// maximum operating temperature, and the other statistics a desktop disk keeps.
Bytes StatisticsPage(uint64_t current, uint64_t maximum, uint8_t pageNumber = 0x05) {
    Bytes page(512, 0);
    PutQword(page, 0, uint64_t{pageNumber} << 16 | 0x0001);
    PutQword(page, 0x08, current);
    PutQword(page, 0x10, kSupportedValid | 33);
    PutQword(page, 0x20, kSupportedValid | 51);
    PutQword(page, 0x28, kSupportedValid | 18);
    PutQword(page, 0x58, maximum);
    PutQword(page, 0x68, kSupportedValid | 0);
    return page;
}

// SMART READ DATA with a few attributes, the temperature one (C2h) holding `celsius` in its raw
// value's low byte and minimum and maximum above it, as desktop drives keep them; checksummed.
Bytes SmartData(uint8_t celsius, bool withTemperature = true) {
    Bytes data(512, 0);
    data[0] = 0x10;
    const uint8_t ids[] = {0x01, 0x09, withTemperature ? uint8_t{0xC2} : uint8_t{0xBE}, 0xC5};
    for (size_t i = 0; i < std::size(ids); ++i) {
        const size_t at = 2 + 12 * i;
        data[at] = ids[i];
        data[at + 1] = 0x22;
        data[at + 3] = 100;
        data[at + 4] = 100;
        data[at + 5] = ids[i] == 0xC2 ? celsius : 0x10;
        data[at + 7] = 15; // lowest
        data[at + 9] = 48; // highest
    }
    uint8_t sum = 0;
    for (size_t i = 0; i < 511; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    data[511] = static_cast<uint8_t>(0x100 - sum);
    return data;
}

std::string Hex(const Bytes& bytes) {
    std::string text;
    char pair[4];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

} // namespace

TEST(AtaTemperature, TheTwoCommandsAreTheVettedOnes) {
    const ScsiCommand statistics = AtaDeviceStatisticsTemperatureCommand();
    const ScsiCommand smart = AtaSmartReadDataCommand();
    EXPECT_EQ(Bytes(statistics.m_abCdb, statistics.m_abCdb + 16),
              HexBytes("85 09 0E 00 00 00 01 00 04 00 05 00 00 00 2F 00"));
    EXPECT_EQ(Bytes(smart.m_abCdb, smart.m_abCdb + 16),
              HexBytes("85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00"));
    for (const ScsiCommand& command : {statistics, smart}) {
        EXPECT_TRUE(IsVettedCdb(command.m_abCdb, command.m_nCdbLength, 0x00));
        EXPECT_EQ(VettedAllocationLength(command.m_abCdb, command.m_nCdbLength), 512u);
        EXPECT_EQ(command.m_nDataLength, 512u);
    }
}

TEST(AtaTemperature, DeviceStatisticsGiveTemperatureAndReference) {
    struct Case {
        const char* name;
        Bytes page;
        std::string expected; // hex of the page, empty for none
    };
    const Case cases[] = {
        {"current and specified maximum", StatisticsPage(kSupportedValid | 37, kSupportedValid | 60),
         "8D00000C00000302002500010302003C"},
        {"no specified maximum", StatisticsPage(kSupportedValid | 37, 0), "8D00000C0000030200250001030200FF"},
        {"maximum supported but not valid", StatisticsPage(kSupportedValid | 37, 0x8000000000000000 | 60),
         "8D00000C0000030200250001030200FF"},
        {"below freezing", StatisticsPage(kSupportedValid | 0xFB, kSupportedValid | 60),
         "8D00000C00000302000000010302003C"},
        {"current not valid", StatisticsPage(0x8000000000000000 | 37, kSupportedValid | 60), ""},
        {"current not supported", StatisticsPage(0, kSupportedValid | 60), ""},
        {"another page", StatisticsPage(kSupportedValid | 37, kSupportedValid | 60, 0x04), ""},
        {"no page at all", Bytes(512, 0), ""},
        {"short", Bytes(64, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(TemperaturePageFromDeviceStatistics(c.page)), c.expected);
    }
}

TEST(AtaTemperature, SmartDataGiveTemperatureOnly) {
    EXPECT_EQ(Hex(TemperaturePageFromSmartData(SmartData(31))), "8D00000C00000302001F0001030200FF");
    EXPECT_EQ(Hex(TemperaturePageFromSmartData(SmartData(31, false))), "");
    Bytes corrupt = SmartData(31);
    corrupt[7] ^= 0x01;
    EXPECT_EQ(Hex(TemperaturePageFromSmartData(corrupt)), "") << "checksum";
    EXPECT_EQ(Hex(TemperaturePageFromSmartData(Bytes(100, 0))), "");
}

// The engine reads a derived page as a sound temperature page: not one finding.
TEST(AtaTemperature, EngineFindsNothingWrongWithDerivedPages) {
    const Bytes cdb = HexBytes("4D 00 4D 00 00 00 00 10 00 00");
    const DiskLensTest::Device disk{"ATA", "WDC WD40EFRX-68N", 0x00, 11};
    for (const Bytes& page : {TemperaturePageFromDeviceStatistics(StatisticsPage(kSupportedValid | 37, 0)),
                              TemperaturePageFromSmartData(SmartData(31))}) {
        ASSERT_FALSE(page.empty());
        const DiskLensTest::Decoded decoded = DiskLensTest::DecodeWithMaster(disk, cdb, page);
        EXPECT_EQ(DiskLensTest::Findings(decoded.cdbFields) + DiskLensTest::Findings(decoded.dataFields), "");
    }
}
