// The text a user hands the program: hexadecimal bytes (command line, replay responses) and
// replay files. A file that loads is then used the way the viewer uses a device list: enumerate,
// send each offered command, decode the answer, and capture the answers into a new replay file,
// which must load again.
#include "CommandTable.h"
#include "disklens/Plugins.h"
#include "disklens/device/HexBytes.h"
#include "disklens/device/PassThrough.h"
#include "disklens/device/Replay.h"
#include "disklens/device/SCSIDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char* kFileName = "fuzz.json";

void CheckHexRoundTrip(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!DeviceAccess::ParseHexBytes(text, bytes, error)) {
        if (error.empty())
            __builtin_trap(); // refused without a reason
        return;
    }
    std::vector<uint8_t> again;
    if (!DeviceAccess::ParseHexBytes(DeviceAccess::FormatHexBytes(bytes), again, error) || again != bytes)
        __builtin_trap(); // the canonical form does not read back
}

void Decode(const DeviceAccess::CSCSIDevice& device, const std::string& product,
            const DiskLensApp::CommandTableEntry& entry, const DeviceAccess::CSCSIExchange& exchange) {
    DatabaseEngine::CLSPluginTypeAll decoder;
    decoder.m_strVendorId = device.m_strVendorId;
    decoder.m_strProductId = product;
    decoder.m_nDeviceType = device.m_nDeviceType;
    decoder.m_nBusType = device.m_nBusType;
    const std::vector<uint8_t>& data = exchange.m_abData;
    const std::vector<uint8_t>& sense = exchange.m_abSense;
    decoder.Prepare(entry.cdb, entry.cdbLength, data.empty() ? nullptr : data.data(),
                    static_cast<int32_t>(data.size()), sense.empty() ? nullptr : sense.data(),
                    static_cast<int32_t>(sense.size()), exchange.m_nSystemError);
    std::string name;
    const uint32_t id = decoder.Identify(name);
    DatabaseEngine::CLSFieldWndArray fields;
    decoder.Decode(fields, 0, id);
    decoder.Decode(fields, 1, id);
}

void UseReplay(const std::string& text) {
    std::string error;
    std::shared_ptr<DeviceAccess::CPlatform> platform =
        DeviceAccess::ParseReplayPlatform(text, kFileName, error);
    if (!platform) {
        if (error.rfind(kFileName, 0) != 0)
            __builtin_trap(); // a refusal must name the file
        return;
    }
    DeviceAccess::CSCSIDeviceArray devices(platform);
    devices.Enumerate();
    DeviceAccess::CReplayWriter writer;
    DeviceAccess::CPassThroughSession session;
    for (int i = 0; i < devices.GetCount(); ++i) {
        DeviceAccess::CSCSIDevice& device = *devices.GetAt(i);
        (void)device.GetDisplayName();
        std::string product = device.m_strProductId;
        if (device.IsSafteDevice())
            product += DiskLensApp::kSafteSuffix;
        const int recorded = writer.AddDevice(device);
        for (int c = 0; DiskLensApp::kCommandTable[c].name != nullptr; ++c) {
            const DiskLensApp::CommandTableEntry& entry = DiskLensApp::kCommandTable[c];
            if (!DiskLensApp::IsOfferedFor(entry, device.m_nDeviceType))
                continue;
            DeviceAccess::ScsiCommand command;
            command.m_nCdbLength = static_cast<uint8_t>(entry.cdbLength);
            std::copy(entry.cdb, entry.cdb + entry.cdbLength, command.m_abCdb);
            command.m_nDataLength = static_cast<uint32_t>(entry.dataLength);
            const DeviceAccess::CSCSIExchange exchange = DeviceAccess::SendCommand(device, command, session);
            if (exchange.Succeeded())
                Decode(device, product, entry, exchange);
            writer.AddExchange(recorded, exchange);
        }
    }
    if (!DeviceAccess::ParseReplayPlatform(writer.ToJson(), "captured.json", error))
        __builtin_trap(); // what the writer wrote does not load
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    const std::string text(reinterpret_cast<const char*>(input), size);
    CheckHexRoundTrip(text);
    UseReplay(text);
    return 0;
}
