// An ATA disk's temperature as a temperature log page: from the device statistics temperature page
// and from SMART READ DATA, with the cases where the device says nothing usable, and the engine's
// reading of what comes out.
#include "disklens/device/AtaTemperature.h"

#include "disklens/device/SCSIDevice.h"
#include "disklens/device/TestPlatform.h"
#include "disklens/device/VettedCommands.h"
#include "support/DecodeFixture.h"

#include <cstring>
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
// SMART data whose attribute `temperatureId` holds `celsius`; C6h is no temperature attribute.
Bytes SmartData(uint8_t celsius, uint8_t temperatureId = 0xC2) {
    Bytes data(512, 0);
    data[0] = 0x10;
    const uint8_t ids[] = {0x01, 0x09, temperatureId, 0xC5};
    for (size_t i = 0; i < std::size(ids); ++i) {
        const size_t at = 2 + 12 * i;
        data[at] = ids[i];
        data[at + 1] = 0x22;
        data[at + 3] = 100;
        data[at + 4] = 100;
        data[at + 5] = ids[i] == temperatureId ? celsius : 0x10;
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
    const char* source = nullptr;
    EXPECT_EQ(Hex(TemperaturePageFromSmartData(SmartData(31), &source)), "8D00000C00000302001F0001030200FF");
    EXPECT_STREQ(source, kDerivedFromSmartData);
    // Airflow temperature stands in for a drive without C2h (QEMU's emulated disk answers so).
    EXPECT_EQ(Hex(TemperaturePageFromSmartData(SmartData(29, 0xBE), &source)),
              "8D00000C00000302001D0001030200FF");
    EXPECT_STREQ(source, kDerivedFromSmartAirflow);
    EXPECT_EQ(Hex(TemperaturePageFromSmartData(SmartData(31, 0xC6))), "");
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

namespace {

// A SATA disk behind libata: LOG SENSE of the temperature page refused, and the ATA commands
// answered (or not) as each case says.
struct SatDisk {
    bool m_bListsAtaInformation = true;
    bool m_bStatistics = true;
    bool m_bSmart = true;
    bool m_bLogSenseWorks = false;

    std::shared_ptr<CTestPlatform> m_pPlatform = std::make_shared<CTestPlatform>();
    CSCSIDeviceArray m_devices{m_pPlatform};

    CSCSIDevice& Device() {
        StorageDeviceDescriptor disk;
        disk.m_strVendorId = "ATA";
        disk.m_strProductId = "WDC WD40EFRX-68N";
        disk.m_nDeviceType = 0;
        disk.m_nBusType = 11;
        m_pPlatform->m_arrInterfaces = {{InterfaceClass::Disk, "/dev/sda", false, disk}};
        m_pPlatform->m_fnRespond = [this](DeviceHandle, PassThroughRequest& request, uint32_t&) {
            const Bytes answer = AnswerTo(request.Cdb);
            if (answer.empty()) {
                const Bytes sense =
                    HexBytes(request.Cdb[0] == 0x85 ? "70 00 0B 00 00 00 00 0A 00 00 00 00 00 00"
                                                    : "70 00 05 00 00 00 00 0A 00 00 00 00 24 00");
                request.ScsiStatus = 0x02;
                std::copy(sense.begin(), sense.end(), request.SenseData);
                request.SenseInfoLength = static_cast<uint8_t>(sense.size());
                request.DataTransferLength = 0;
                return 1;
            }
            const uint32_t count =
                std::min<uint32_t>(static_cast<uint32_t>(answer.size()), request.DataTransferLength);
            std::memcpy(request.DataBuffer, answer.data(), count);
            request.DataTransferLength = count;
            request.ScsiStatus = 0;
            return 1;
        };
        m_devices.Enumerate();
        return *m_devices.GetAt(0);
    }

    Bytes AnswerTo(const uint8_t* cdb) const {
        if (cdb[0] == 0x4D)
            return m_bLogSenseWorks ? HexBytes("0D 00 00 0C 0000 03 02 00 21 0001 03 02 00 3C") : Bytes{};
        if (cdb[0] == 0x12)
            return HexBytes(m_bListsAtaInformation ? "00 00 00 06 00 80 83 89 B0 B1"
                                                   : "00 00 00 05 00 80 83 B0 B1");
        if (cdb[0] == 0x85 && cdb[1] == 0x09 && m_bStatistics)
            return StatisticsPage(kSupportedValid | 37, kSupportedValid | 60);
        if (cdb[0] == 0x85 && cdb[1] == 0x08 && m_bSmart)
            return SmartData(31);
        return {};
    }
};

const ScsiCommand kTemperature{10, {0x4D, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}, 0x1000};

} // namespace

TEST(AtaTemperature, RefusedTemperaturePageIsDerivedOnlyBehindSat) {
    struct Case {
        const char* name;
        bool lists89, statistics, smart, logSenseWorks;
        std::string derivedFrom;
        std::string data; // hex, empty when the LOG SENSE stays refused
    };
    const Case cases[] = {
        {"device statistics", true, true, true, false, kDerivedFromDeviceStatistics,
         "8D00000C00000302002500010302003C"},
        {"SMART data when the statistics fail", true, false, true, false, kDerivedFromSmartData,
         "8D00000C00000302001F0001030200FF"},
        {"neither", true, false, false, false, "", ""},
        {"not behind SAT", false, true, true, false, "", ""},
        {"the page answered itself", true, true, true, true, "", "0D00000C00000302002100010302003C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SatDisk disk;
        disk.m_bListsAtaInformation = c.lists89;
        disk.m_bStatistics = c.statistics;
        disk.m_bSmart = c.smart;
        disk.m_bLogSenseWorks = c.logSenseWorks;
        CPassThroughSession session;
        std::string derivedFrom = "stale";
        const CSCSIExchange exchange =
            SendWithAtaTemperature(disk.Device(), kTemperature, session, derivedFrom);
        EXPECT_EQ(derivedFrom, c.derivedFrom);
        EXPECT_EQ(Hex(exchange.m_abData), c.data);
        EXPECT_EQ(exchange.Succeeded(), !c.data.empty());
        EXPECT_EQ(exchange.m_abCdb, Bytes(kTemperature.m_abCdb, kTemperature.m_abCdb + 10));
        EXPECT_EQ(exchange.IsNotSupported(), c.data.empty());
        // Nothing but the read-only set went to the disk.
        for (const CTestPlatform::Call& call : disk.m_pPlatform->m_arrCalls)
            EXPECT_TRUE(IsVettedCdb(call.m_request.Cdb, call.m_request.CdbLength, 0x00));
    }

    // Any other LOG SENSE is left as the device answered it, and so is a short allocation length cut.
    SatDisk disk;
    CPassThroughSession session;
    std::string derivedFrom;
    const ScsiCommand supportedPages{
        10, {0x4D, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}, 0x1000};
    EXPECT_TRUE(SendWithAtaTemperature(disk.Device(), supportedPages, session, derivedFrom).IsNotSupported());
    EXPECT_EQ(derivedFrom, "");
    const ScsiCommand eightBytes{10, {0x4D, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00}, 8};
    EXPECT_EQ(Hex(SendWithAtaTemperature(disk.Device(), eightBytes, session, derivedFrom).m_abData),
              "8D00000C00000302");
}
