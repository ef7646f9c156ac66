// The read-only command set and its refusal at every layer, the whole-set capture plan, and the
// device-query hook answered through the set.
#include "disklens/device/VettedCommands.h"

#include "disklens/DeviceQuery.h"
#include "disklens/device/CapturePlan.h"
#include "disklens/device/DeviceQuery.h"
#include "disklens/device/HexBytes.h"
#include "disklens/device/Replay.h"
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/TestPlatform.h"
#include "support/FakeDeviceQuery.h"
#include "support/VettedCdbCases.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

using namespace DeviceAccess;
using DiskLensTest::CdbCase;
using DiskLensTest::VettedCdbCases;

namespace {

PassThroughRequest RequestFor(const std::vector<uint8_t>& cdb, uint8_t* buffer, uint32_t length) {
    PassThroughRequest request;
    request.Length = RequestBlockLength;
    request.CdbLength = static_cast<uint8_t>(cdb.size());
    std::copy_n(cdb.begin(), std::min<size_t>(cdb.size(), sizeof request.Cdb), request.Cdb);
    request.SenseInfoLength = RequestSenseLength;
    request.DataIn = ScsiIoctlDataIn;
    request.DataTransferLength = length;
    request.DataBuffer = buffer;
    request.TimeOutValue = RequestTimeOutSeconds;
    return request;
}

// The error a layer gives a refused CDB: lengths no CDB can have are bad parameters, the rest
// is refused by the set.
uint32_t RefusalFor(const CdbCase& c) {
    return c.m_abCdb.empty() || c.m_abCdb.size() > 16 ? ErrorInvalidParameter : ErrorRefusedByPolicy;
}

// A unit of each type the cases address (-1: one whose type nobody knows).
constexpr int kTypes[] = {0, 1, 5, 7, 8, -1};

std::shared_ptr<CTestPlatform> OneUnitOfEachType() {
    auto platform = std::make_shared<CTestPlatform>();
    for (const int type : kTypes) {
        CTestPlatform::Interface unit;
        unit.m_strPath = "/dev/unit" + std::to_string(type);
        unit.m_descriptor = StorageDeviceDescriptor{"ACME", "UNIT", "1.0", type, 1};
        platform->m_arrInterfaces.push_back(unit);
    }
    platform->m_fnRespond = [](DeviceHandle, PassThroughRequest& request, uint32_t&) {
        request.ScsiStatus = 0;
        request.DataTransferLength = 0;
        return 1;
    };
    return platform;
}

} // namespace

TEST(VettedCommands, TheSetPassesAndEverythingElseIsRefusedWithItsRule) {
    for (const CdbCase& c : VettedCdbCases()) {
        SCOPED_TRACE(c.m_strName + ": " + FormatHexBytes(c.m_abCdb));
        std::string reason;
        EXPECT_EQ(IsVettedCdb(c.m_abCdb.data(), c.m_abCdb.size(), c.m_nDeviceType, reason), c.m_bAllowed)
            << reason;
        EXPECT_EQ(reason.empty(), c.m_bAllowed) << reason;
        // The table alone, as the first sieve sees it.
        EXPECT_EQ(IsVettedCdb(c.m_abCdb.data(), c.m_abCdb.size(), AnyDeviceType),
                  c.m_bAllowed || c.m_bForTypeOnly);
    }
    // The message names the rule that was broken.
    const uint8_t write[] = {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    const uint8_t logSenseSp[] = {0x4D, 0x01, 0x40, 0, 0, 0, 0, 0x10, 0, 0};
    const uint8_t readBufferData[] = {0x3C, 0x02, 0, 0, 0, 0, 0, 0x10, 0, 0};
    const uint8_t shortInquiry[] = {0x12, 0, 0, 0, 0xFF};
    std::string reason;
    IsVettedCdb(write, sizeof write, 0, reason);
    EXPECT_EQ(reason, "operation code 2Ah is not in the read-only command set");
    IsVettedCdb(logSenseSp, sizeof logSenseSp, 0, reason);
    EXPECT_EQ(reason,
              "LOG SENSE: byte 1 bit 0 lies outside the fields the read-only command set lets a caller set");
    IsVettedCdb(readBufferData, sizeof readBufferData, 0, reason);
    EXPECT_EQ(reason, "READ BUFFER: Mode 02h is not the only value the read-only command set allows (03h)");
    IsVettedCdb(shortInquiry, sizeof shortInquiry, 0, reason);
    const uint8_t subChannel[] = {0x42, 0x02, 0x40, 0x01, 0, 0, 0, 0, 0x30, 0};
    IsVettedCdb(subChannel, sizeof subChannel, 0, reason);
    EXPECT_EQ(reason,
              "READ SUB-CHANNEL is in the read-only command set only for its own device types, not for "
              "peripheral device type 00h");
}

TEST(VettedCommands, DeviceRecordRefusesBeforeThePlatform) {
    const auto platform = OneUnitOfEachType();
    CSCSIDeviceArray devices(platform);
    devices.Enumerate();
    ASSERT_EQ(devices.GetCount(), static_cast<int>(std::size(kTypes)));
    uint8_t buffer[64];
    for (const CdbCase& c : VettedCdbCases()) {
        SCOPED_TRACE(c.m_strName);
        CSCSIDevice* device = nullptr;
        for (int i = 0; i < devices.GetCount(); ++i) {
            if (devices[i].m_strDevicePath == "/dev/unit" + std::to_string(c.m_nDeviceType))
                device = &devices[i];
        }
        ASSERT_NE(device, nullptr);
        device->m_nDeviceType = c.m_nDeviceType; // the descriptor cannot say "unknown"
        platform->m_arrCalls.clear();
        PassThroughRequest request = RequestFor(c.m_abCdb, buffer, sizeof buffer);
        uint32_t error = 0;
        const int result = device->ExecutePassThrough(request, error);
        if (c.m_bAllowed) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(platform->m_arrCalls.size(), 1u);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(platform->m_arrCalls.empty());
            EXPECT_EQ(error, RefusalFor(c));
        }
    }
}

TEST(VettedCommands, ReplayRefusesEvenWhatItRecorded) {
    // A replay file that holds an answer for every CDB a replay can store: the refused ones must
    // stay unanswered all the same.
    nlohmann::json responses = nlohmann::json::array();
    const std::vector<CdbCase> cases = VettedCdbCases();
    std::set<std::vector<uint8_t>> recorded;
    for (const CdbCase& c : cases) {
        if (!c.m_abCdb.empty() && c.m_abCdb.size() <= 16 && recorded.insert(c.m_abCdb).second)
            responses.push_back({{"cdb", FormatHexBytes(c.m_abCdb)}, {"status", 0}, {"data", "00 01 02 03"}});
    }
    nlohmann::json units = nlohmann::json::array();
    for (const int type : kTypes) {
        if (type >= 0)
            units.push_back({{"path", "/dev/unit" + std::to_string(type)},
                             {"vendor", "ACME"},
                             {"product", "UNIT"},
                             {"revision", "1.0"},
                             {"deviceType", type},
                             {"busType", 1},
                             {"responses", responses}});
    }
    const nlohmann::json file = {{"format", "disklens-replay"}, {"version", 1}, {"devices", units}};
    std::string error;
    const auto platform = ParseReplayPlatform(file.dump(), "refusal.json", error);
    ASSERT_NE(platform, nullptr) << error;
    CSCSIDeviceArray devices(platform);
    devices.Enumerate();
    uint8_t buffer[64];
    for (const CdbCase& c : cases) {
        if (c.m_abCdb.empty() || c.m_abCdb.size() > 16 || c.m_nDeviceType < 0)
            continue;
        SCOPED_TRACE(c.m_strName);
        DeviceHandle handle = InvalidHandle;
        for (int i = 0; i < devices.GetCount(); ++i) {
            if (devices[i].m_strDevicePath == "/dev/unit" + std::to_string(c.m_nDeviceType))
                handle = devices[i].GetHandle();
        }
        ASSERT_NE(handle, InvalidHandle);
        // Straight to the back-end, past the device record's own check.
        PassThroughRequest request = RequestFor(c.m_abCdb, buffer, sizeof buffer);
        uint32_t systemError = 0;
        const int result = platform->PassThrough(handle, request, systemError);
        EXPECT_EQ(result, c.m_bAllowed ? 1 : 0);
        EXPECT_EQ(systemError, c.m_bAllowed ? ErrorSuccess : ErrorRefusedByPolicy);
    }
}

TEST(CapturePlan, EveryCommandIsVettedAndAsksForItsAllocationLength) {
    for (const int type : {0x00, 0x01, 0x03, 0x05, 0x08, 0x0D, 0x14}) {
        SCOPED_TRACE(type);
        const std::vector<ScsiCommand> commands = FirstRoundCommands(type);
        EXPECT_GE(commands.size(), 20u);
        for (const ScsiCommand& command : commands) {
            std::string reason;
            EXPECT_TRUE(IsVettedCdb(command.m_abCdb, command.m_nCdbLength, type, reason))
                << FormatHexBytes(command.m_abCdb, command.m_nCdbLength) << ": " << reason;
        }
    }
    const ScsiCommand inquiry = MakeCommand({0x12, 0x01, 0x80, 0x01, 0x02, 0x00});
    EXPECT_EQ(inquiry.m_nDataLength, 0x0102u);
    EXPECT_EQ(MakeCommand({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}).m_nDataLength, 8u); // no allocation length
    EXPECT_EQ(MakeCommand({0x00, 0, 0, 0, 0, 0}).m_nDataLength, 0u);
    EXPECT_EQ(MakeCommand({0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}).m_nDataLength, 0u);
}

TEST(CapturePlan, FollowUpsComeFromWhatTheListsNameAndStopAtTheirEnd) {
    const auto answer = [](const std::string& hex) {
        CSCSIExchange exchange;
        exchange.m_bCallSucceeded = true;
        std::string error;
        EXPECT_TRUE(ParseHexBytes(hex, exchange.m_abData, error)) << error;
        return exchange;
    };
    const auto cdbs = [](const std::vector<ScsiCommand>& commands) {
        std::vector<std::string> out;
        for (const ScsiCommand& c : commands)
            out.push_back(FormatHexBytes(c.m_abCdb, c.m_nCdbLength));
        return out;
    };
    struct Case {
        const char* m_szName;
        std::vector<uint8_t> m_abSent;
        std::string m_strAnswer;
        std::vector<std::string> m_arrWant;
    };
    const Case cases[] = {
        // The page list says 3 pages; a fourth byte past its length is not a page.
        {"VPD pages",
         {0x12, 0x01, 0x00, 0x10, 0x00, 0x00},
         "00 00 00 03 00 80 83 B0",
         {"12 01 80 10 00 00", "12 01 83 10 00 00"}},
        {"log pages",
         {0x4D, 0x00, 0x40, 0x00, 0, 0, 0, 0x10, 0, 0},
         "00 00 00 02 00 0D",
         {"4D 00 4D 00 00 00 00 10 00 00"}},
        {"log subpages",
         {0x4D, 0x00, 0x40, 0xFF, 0, 0, 0, 0x10, 0, 0},
         "40 FF 00 06 00 00 0D 00 0D 01",
         {"4D 00 4D 01 00 00 00 10 00 00"}},
        // Header (8 bytes, one 8-byte block descriptor), page 08h (length 2), subpage page 0Ah/01h
        // (length 4), then a page cut off by the mode data length.
        {"mode pages",
         {0x5A, 0x00, 0x3F, 0xFF, 0, 0, 0, 0x10, 0, 0},
         "00 1A 00 00 00 00 00 08  00 00 00 00 00 00 02 00  08 02 04 00  4A 01 00 04 00 00 00 00  1C 0A",
         {"5A 00 08 00 00 00 00 10 00 00", "5A 00 48 00 00 00 00 10 00 00", "5A 00 0A 01 00 00 00 10 00 00",
          "5A 00 4A 01 00 00 00 10 00 00"}},
        {"features",
         {0x46, 0x00, 0x00, 0x00, 0, 0, 0, 0x10, 0, 0},
         "00 00 00 18 00 00 00 08  00 00 03 04 00 08 00 00  00 01 03 04 00 00 00 02",
         {"46 02 00 01 00 00 00 04 00 00"}},
        {"disc structures",
         {0xAD, 0x00, 0, 0, 0, 0, 0, 0xFF, 0x10, 0, 0, 0},
         "00 0E 00 00 00 40 08 04 04 40 00 0C FF 40 00 00",
         {"AD 00 00 00 00 00 00 04 10 00 00 00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_szName);
        EXPECT_EQ(cdbs(FollowUpCommands(MakeCommand(c.m_abSent), answer(c.m_strAnswer))), c.m_arrWant);
    }
    // All pages with subpages refused: all pages without them.
    CSCSIExchange refused;
    refused.m_bCallSucceeded = true;
    refused.m_nScsiStatus = 0x02;
    EXPECT_EQ(cdbs(FollowUpCommands(MakeCommand({0x5A, 0x00, 0x3F, 0xFF, 0, 0, 0, 0x10, 0, 0}), refused)),
              std::vector<std::string>{"5A 00 3F 00 00 00 00 10 00 00"});
}

TEST(CapturePlan, CommandListFileRefusesWhatTheSetRefuses) {
    std::vector<ScsiCommand> commands;
    std::string error;
    EXPECT_TRUE(ParseCommandList("# standard INQUIRY\n12 00 00 00 60 00\n\n4D 00 40 00 00 00 00 10 00 00\n",
                                 commands, error))
        << error;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].m_nDataLength, 0x60u);
    commands.clear();
    EXPECT_FALSE(ParseCommandList("12 00 00 00 60 00\n2A 00 00 00 00 00 00 00 01 00\n", commands, error));
    EXPECT_EQ(error, "line 2: refused: operation code 2Ah is not in the read-only command set");
}

TEST(DeviceQuery, EngineRequestsReachTheHookOrFailWithoutOne) {
    DatabaseEngine::CLSDatabase context;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> profiles;
    EXPECT_FALSE(DatabaseEngine::QueryFeatureBytes(context, 0x0040, bytes)) << "no hook, no answer";

    DiskLensTest::CFakeDeviceQuery fake;
    fake.m_mapFeatures[0x0040] = {0x01, 0x00, 0x00, 0x00};
    // 32 profile descriptors: only the first 31 count.
    std::vector<uint8_t> list;
    for (int i = 0; i < 32; ++i)
        list.insert(list.end(), {0x00, static_cast<uint8_t>(i + 1), 0x00, 0x00});
    fake.m_mapFeatures[0x0000] = list;
    fake.Install(context);
    context.m_nDeviceQueryParam[2] = 7;
    ASSERT_TRUE(DatabaseEngine::QueryFeatureBytes(context, 0x0040, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(fake.m_arrAsked.back().m_nParam[2], 7u) << "the context's values travel with every request";
    EXPECT_FALSE(DatabaseEngine::QueryFeatureBytes(context, 0x0041, bytes));
    ASSERT_TRUE(DatabaseEngine::QueryProfileNumbers(context, profiles));
    ASSERT_EQ(profiles.size(), 31u);
    EXPECT_EQ(profiles.front(), 0x0001);
    EXPECT_EQ(profiles.back(), 0x001F);
}

TEST(DeviceQuery, DeviceAnswersThroughGetConfigurationOfOneFeature) {
    // A drive with the BD Read feature (0040h), whose answer to an absent feature is the header
    // alone, and whose answer to feature 0041h wrongly starts with the next feature it has.
    const std::string header = "00 00 00 10 00 00 00 43 ";
    const nlohmann::json responses = {
        {{"cdb", FormatHexBytes(FeatureQueryCommand(0x0040).m_abCdb, 10)},
         {"status", 0},
         {"data", header + "00 40 01 04 01 00 00 00"}},
        {{"cdb", FormatHexBytes(FeatureQueryCommand(0x0000).m_abCdb, 10)},
         {"status", 0},
         {"data", "00 00 00 14 00 00 00 43 00 00 03 08 00 43 01 00 00 08 00 00"}},
        {{"cdb", FormatHexBytes(FeatureQueryCommand(0x0041).m_abCdb, 10)},
         {"status", 0},
         {"data", header + "00 50 01 04 01 00 00 00"}},
        {{"cdb", FormatHexBytes(FeatureQueryCommand(0x0042).m_abCdb, 10)},
         {"status", 0},
         {"data", "00 00 00 04 00 00 00 43"}},
    };
    const nlohmann::json file = {{"format", "disklens-replay"},
                                 {"version", 1},
                                 {"devices",
                                  {{{"path", "/dev/sr0"},
                                    {"vendor", "ACME"},
                                    {"product", "BD"},
                                    {"revision", "1.0"},
                                    {"deviceType", 5},
                                    {"busType", 1},
                                    {"responses", responses}}}}};
    std::string error;
    const auto platform = ParseReplayPlatform(file.dump(), "bd.json", error);
    ASSERT_NE(platform, nullptr) << error;
    CSCSIDeviceArray devices(platform);
    devices.Enumerate();
    ASSERT_EQ(devices.GetCount(), 1);

    CDeviceQuery query(devices[0]);
    DatabaseEngine::CLSDatabase context;
    context.m_pfnDeviceQuery = &CDeviceQuery::Answer;
    context.m_pDeviceQueryUser = &query;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(DatabaseEngine::QueryFeatureBytes(context, 0x0040, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x00}));
    std::vector<uint16_t> profiles;
    ASSERT_TRUE(DatabaseEngine::QueryProfileNumbers(context, profiles));
    EXPECT_EQ(profiles, (std::vector<uint16_t>{0x0043, 0x0008}));
    EXPECT_FALSE(DatabaseEngine::QueryFeatureBytes(context, 0x0041, bytes)) << "another feature's bytes";
    EXPECT_FALSE(DatabaseEngine::QueryFeatureBytes(context, 0x0042, bytes)) << "header alone";
    EXPECT_FALSE(DatabaseEngine::QueryFeatureBytes(context, 0x0043, bytes)) << "nothing recorded";
    EXPECT_EQ(query.m_nSent, 5);
}
