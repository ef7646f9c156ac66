// Replay files: a capture written by the writer plays back the same devices and answers;
// unrecorded commands fail as unsupported; a malformed file loads nothing and says why.
#include "disklens/device/Replay.h"

#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/TestPlatform.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DeviceAccess;

namespace {

const ScsiCommand Inquiry{6, {0x12, 0, 0, 0, 0x24, 0}, 36};
const ScsiCommand SupportedVpd{6, {0x12, 1, 0, 0, 0xFC, 0}, 252};
const ScsiCommand Temperature{10, {0x4D, 0, 0x4D, 0, 0, 0, 0, 0x10, 0, 0}, 4096};

std::vector<uint8_t> InquiryData() {
    std::vector<uint8_t> data(36, ' ');
    const uint8_t head[8] = {0x03, 0, 0x05, 0x02, 31, 0, 0, 0};
    std::memcpy(data.data(), head, 8);
    std::memcpy(data.data() + 8, "DELL    PV22XS", 14);
    return data;
}

// A machine with a multi-path disk and a processor behind port 4.
std::shared_ptr<CTestPlatform> Machine() {
    auto platform = std::make_shared<CTestPlatform>();
    StorageDeviceDescriptor disk;
    disk.m_strVendorId = "HP";
    disk.m_strProductId = "LOGICAL VOLUME";
    disk.m_strRevision = "5.70";
    disk.m_nDeviceType = 0;
    disk.m_nBusType = 8;
    platform->m_arrInterfaces = {{InterfaceClass::Disk, "/dev/sda", false, disk, true}};
    platform->m_arrPorts = {{4, false, true, 1, {{0, 3, 0, false, InquiryData()}}}};
    platform->m_fnRespond = [](DeviceHandle, PassThroughRequest& request, uint32_t& error) {
        if (request.Cdb[0] == 0x12 && request.Cdb[1] == 0) {
            const std::vector<uint8_t> data = InquiryData();
            std::memcpy(request.DataBuffer, data.data(), data.size());
            request.DataTransferLength = static_cast<uint32_t>(data.size());
            return 1;
        }
        if (request.Cdb[0] == 0x12) { // no VPD pages: CHECK CONDITION, ILLEGAL REQUEST
            const uint8_t sense[18] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24};
            std::memcpy(request.SenseData, sense, sizeof sense);
            request.SenseInfoLength = sizeof sense;
            request.ScsiStatus = 0x02;
            request.DataTransferLength = 0;
            return 1;
        }
        error = ErrorSemTimeout;
        return 0;
    };
    return platform;
}

std::string Capture() {
    CSCSIDeviceArray devices(Machine());
    devices.Enumerate();
    CPassThroughSession session;
    CReplayWriter writer;
    for (int i = 0; i < devices.GetCount(); ++i) {
        const int index = writer.AddDevice(devices[i]);
        for (const ScsiCommand& command : {Inquiry, SupportedVpd, Temperature, Inquiry})
            writer.AddExchange(index, SendCommand(devices[i], command, session));
    }
    return writer.ToJson();
}

TEST(Replay, CapturePlaysBackTheSameDevicesAndAnswers) {
    CSCSIDeviceArray live(Machine());
    live.Enumerate();
    std::string error;
    auto platform = ParseReplayPlatform(Capture(), "capture.json", error);
    ASSERT_NE(platform, nullptr) << error;
    CSCSIDeviceArray replayed(platform);
    replayed.Enumerate();

    ASSERT_EQ(replayed.GetCount(), live.GetCount());
    CPassThroughSession liveSession, replaySession;
    for (int i = 0; i < live.GetCount(); ++i) {
        SCOPED_TRACE(live[i].GetDisplayName());
        EXPECT_EQ(replayed[i].GetDisplayName(), live[i].GetDisplayName());
        EXPECT_EQ(replayed[i].m_strDevicePath, live[i].m_strDevicePath);
        EXPECT_EQ(replayed[i].m_nDeviceType, live[i].m_nDeviceType);
        EXPECT_EQ(replayed[i].m_nBusType, live[i].m_nBusType);
        EXPECT_EQ(replayed[i].IsPortDevice(), live[i].IsPortDevice());
        EXPECT_EQ(replayed[i].m_nTargetId, live[i].m_nTargetId);
        for (const ScsiCommand& command : {Inquiry, SupportedVpd, Temperature}) {
            const CSCSIExchange want = SendCommand(live[i], command, liveSession);
            const CSCSIExchange got = SendCommand(replayed[i], command, replaySession);
            EXPECT_EQ(got.m_bCallSucceeded, want.m_bCallSucceeded);
            EXPECT_EQ(got.m_nSystemError, want.m_nSystemError);
            EXPECT_EQ(got.m_nScsiStatus, want.m_nScsiStatus);
            EXPECT_EQ(got.m_abSense, want.m_abSense);
            EXPECT_EQ(got.m_abData, want.m_abData);
        }
    }
    EXPECT_EQ(replayed[0].GetDisplayName(), "HP LOGICAL VOLUME Multi-Path Device");
}

TEST(Replay, UnrecordedCommandFailsAsNotSupported) {
    std::string error;
    CSCSIDeviceArray devices(ParseReplayPlatform(Capture(), "capture.json", error));
    devices.Enumerate();
    CPassThroughSession session;
    // Same command, other allocation length: not what was recorded.
    const CSCSIExchange exchange = SendCommand(devices[0], {6, {0x12, 0, 0, 0, 0x60, 0}, 96}, session);
    EXPECT_FALSE(exchange.m_bCallSucceeded);
    EXPECT_EQ(exchange.m_nSystemError, ErrorInvalidFunction);
    EXPECT_TRUE(exchange.IsNotSupported());
}

TEST(Replay, HandWrittenFileWithoutTypeIsIdentifiedByItsInquiry) {
    const std::string text = R"({"format": "disklens-replay", "version": 1, "devices": [
        {"path": "/dev/sg3", "responses": [
            {"cdb": "12 00 00 00 60 00", "data": "00 00 05 02 1F 00 00 00 41 42 43 20 20 20 20 20 44 49 53 4B"}]},
        {"path": "/dev/sg4", "responses": []}]})";
    std::string error;
    CSCSIDeviceArray devices(ParseReplayPlatform(text, "hand.json", error));
    devices.Enumerate();
    ASSERT_EQ(devices.GetCount(), 1) << "the device with no identity and no INQUIRY is dropped";
    EXPECT_EQ(devices[0].GetDisplayName(), "ABC DISK");
    EXPECT_EQ(devices[0].m_nDeviceType, 0);
}

TEST(Replay, MalformedFileIsRefusedNamingFileAndFault) {
    const std::string head = R"({"format": "disklens-replay", "version": 1, "devices": [)";
    const auto device = [](const std::string& response) {
        return R"({"path": "/dev/sda", "deviceType": 0, "responses": [)" + response + "]}";
    };
    struct Row {
        std::string m_strText;
        std::string m_strWant; // follows "demo.json: "
    };
    const Row rows[] = {
        {"{\"format\": ", "not valid JSON"},
        {R"({"format": 1e4444444})", "not valid JSON"},
        {"[]", "the top level is not an object"},
        {R"({"format": "other", "version": 1, "devices": []})", "format: "},
        {R"({"format": "disklens-replay", "version": 2, "devices": []})", "version: "},
        {R"({"format": "disklens-replay", "version": 1})", "devices: missing"},
        {head + R"({"vendor": "HP"}]})", "devices[0].path: missing"},
        {head + R"({"path": "/dev/sda", "deviceType": 32}]})", "devices[0].deviceType: 32 is out of range"},
        {head + R"({"path": "/dev/sda", "busType": "SAS"}]})", "devices[0].busType: not an integer"},
        {head + R"({"path": "/dev/sda"}, {"path": "/dev/sda"}]})",
         "devices[1].path: \"/dev/sda\" is listed twice"},
        {head + R"({"path": "scsi4:", "port": 4, "pathId": 0, "targetId": 3}]})", "devices[0].lun: missing"},
        {head + device(R"({"status": 0})") + "]}", "devices[0].responses[0].cdb: missing"},
        {head + device(R"({"cdb": "12 0G"})") + "]}", "devices[0].responses[0].cdb: \"0G\" is not"},
        {head + device(R"({"cdb": ""})") + "]}", "devices[0].responses[0].cdb: no bytes"},
        {head + device(R"({"cdb": "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"})") + "]}",
         "devices[0].responses[0].cdb: 17 bytes"},
        {head + device(R"({"cdb": "12", "status": 256})") + "]}", "devices[0].responses[0].status: 256"},
        {head + device(R"({"cdb": "12", "status": -1})") + "]}", "devices[0].responses[0].status: -1"},
        {head + device(R"({"cdb": "12", "data": "00 01", "transferred": 3})") + "]}",
         "devices[0].responses[0].transferred: 3 but 2 data bytes"},
        {head + device(R"({"cdb": "2A", "direction": 0})") + "]}", "devices[0].responses[0].direction: only"},
        {head + device(R"({"cdb": "12"}, {"cdb": "12"})") + "]}",
         "devices[0].responses[1].cdb: 12 is recorded twice"},
        {head + device(R"({"cdb": "12", "systemError": 4294967296})") + "]}",
         "devices[0].responses[0].systemError: 4294967296 is out of range"},
    };
    for (const Row& row : rows) {
        std::string error;
        EXPECT_EQ(ParseReplayPlatform(row.m_strText, "demo.json", error), nullptr) << row.m_strText;
        EXPECT_EQ(error.rfind("demo.json: " + row.m_strWant, 0), 0u) << error;
    }
}

TEST(Replay, LimitsAreCheckedWhileTheFileIsParsed) {
    const auto zeros = [](size_t count) {
        std::string text = "[";
        for (size_t i = 0; i < count; ++i)
            text += i == 0 ? "0" : ",0";
        return text + "]";
    };
    const std::string head = R"({"format": "disklens-replay", "version": 1, "devices": [)";
    struct Row {
        const char* m_szName;
        std::string m_strText;
        std::string m_strWant; // follows "big.json: "
    };
    std::string manyValues = R"({"x": [)";
    for (size_t i = 0; i <= ReplayLimits::MaxValues / ReplayLimits::MaxElements; ++i)
        manyValues += (i == 0 ? "" : ",") + zeros(ReplayLimits::MaxElements);
    manyValues += "]}";
    const Row rows[] = {
        {"a long data string",
         head + R"({"path": "/dev/sda", "responses": [{"cdb": "12", "data": ")" +
             std::string(ReplayLimits::MaxStringBytes + 1, '0') + R"("}]}]})",
         "a string of more than"},
        {"a long key", "{\"" + std::string(ReplayLimits::MaxStringBytes + 1, 'k') + "\": 0}",
         "a string of more than"},
        {"a long array", "{\"notes\": " + zeros(ReplayLimits::MaxElements + 1) + "}",
         "more than 65536 entries"},
        {"deep nesting",
         std::string(ReplayLimits::MaxDepth + 1, '[') + std::string(ReplayLimits::MaxDepth + 1, ']'),
         "nested more than"},
        {"many values in all", manyValues, "more than 2097152 values"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_szName);
        std::string error;
        EXPECT_EQ(ParseReplayPlatform(row.m_strText, "big.json", error), nullptr);
        EXPECT_EQ(error.rfind("big.json: " + row.m_strWant, 0), 0u) << error.substr(0, 200);
    }
}

TEST(Replay, OversizedOrEndlessFilesAreRefusedBeforeTheyAreRead) {
    const std::string file = ::testing::TempDir() + "disklens-replay-huge.json";
    { std::ofstream out(file); }
    // A sparse file: refused from its size alone, without reading 64 MiB of nothing.
    std::filesystem::resize_file(file, ReplayLimits::MaxFileBytes + 1);
    std::string error;
    EXPECT_EQ(LoadReplayPlatform(file, error), nullptr);
    EXPECT_EQ(error, file + ": larger than the 64 MiB a replay file may have");
    std::filesystem::remove(file);

    for (const char* device : {"/dev/zero", "/dev/null", "/"}) {
        EXPECT_EQ(LoadReplayPlatform(device, error), nullptr) << device;
        EXPECT_EQ(error, std::string(device) + ": not a regular file");
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(Replay, RunningOutOfMemoryIsAnErrorNotAnAbort) {
    // Many devices that each fit the limits, loaded with little address space left.
    std::string text = R"({"format": "disklens-replay", "version": 1, "devices": [)";
    for (int i = 0; i < 60000; ++i)
        text += (i == 0 ? "" : ",") + std::string(R"({"path": "/dev/sg)") + std::to_string(i) +
                R"(", "vendor": "VENDOR", "product": "PRODUCT", "deviceType": 0})";
    text += "]}";
    const pid_t child = ::fork();
    if (child == 0) {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_AS, &limit);
        std::ifstream status("/proc/self/status");
        std::string line;
        size_t usedKiB = 0;
        while (std::getline(status, line)) {
            if (line.rfind("VmSize:", 0) == 0)
                usedKiB = std::stoul(line.substr(7));
        }
        limit.rlim_cur = (usedKiB << 10) + (4u << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        std::string error;
        const bool refused = ParseReplayPlatform(text, "big.json", error) == nullptr &&
                             error == "big.json: not enough memory to load it";
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the loader died with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the load did not fail with the out-of-memory message";
}
#endif

TEST(Replay, FilesAreReadAndWrittenByName) {
    const std::string file = ::testing::TempDir() + "disklens-replay-test.json";
    CReplayWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Save(file, error)) << error;
    EXPECT_NE(LoadReplayPlatform(file, error), nullptr) << error;
    std::remove(file.c_str());

    EXPECT_EQ(LoadReplayPlatform(file, error), nullptr);
    EXPECT_EQ(error.rfind(file + ": cannot be read", 0), 0u) << error;
    EXPECT_FALSE(writer.Save("/nonexistent-folder/x.json", error));
    EXPECT_EQ(error.rfind("/nonexistent-folder/x.json: cannot be written", 0), 0u) << error;
}

} // namespace
