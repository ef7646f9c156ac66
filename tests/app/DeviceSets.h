// Device sets written in a test: replay files with the answers they hold, and bare devices that
// only need to be listed.
#pragma once

#include "disklens/device/HexBytes.h"
#include "disklens/device/Replay.h"
#include "disklens/device/TestPlatform.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace DiskLensTest {

inline constexpr const char* kInquiryCdb = "12 00 00 00 F0 00";
inline constexpr const char* kVpdPagesCdb = "12 01 00 00 F0 00";
// What device access sends to learn whether a processor is a SAF-TE enclosure.
inline constexpr const char* kOwnInquiryCdb = "12 00 00 00 60 00";

// Standard INQUIRY data: `length` bytes (at most 96), additional length to match.
inline std::vector<uint8_t> InquiryData(int deviceType, const std::string& vendor, const std::string& product,
                                        int length = 96, bool safte = false) {
    std::vector<uint8_t> data(96, 0x00);
    data[0] = static_cast<uint8_t>(deviceType & 0x1F);
    data[2] = 0x05;
    data[3] = 0x02;
    data[4] = static_cast<uint8_t>(length - 5);
    auto put = [&](size_t at, size_t width, const std::string& text) {
        for (size_t i = 0; i < width; ++i)
            data[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    };
    put(8, 8, vendor);
    put(16, 16, product);
    put(32, 4, "1.00");
    if (safte)
        put(44, 6, "SAF-TE");
    data.resize(static_cast<size_t>(length));
    return data;
}

struct Response {
    std::string cdb;
    int status = 0;
    std::vector<uint8_t> data = {};
    std::vector<uint8_t> sense = {};
    uint32_t systemError = 0;
};

struct Device {
    std::string path;
    std::string vendor;
    std::string product;
    std::optional<int> deviceType; // none: the system does not know it
    int busType = 1;
    std::vector<Response> responses = {};
};

// Fixed-format sense data with a sense key, an additional sense code and its qualifier.
inline std::vector<uint8_t> Sense(uint8_t key, uint8_t asc, uint8_t ascq = 0) {
    std::vector<uint8_t> sense(18, 0x00);
    sense[0] = 0x70;
    sense[2] = key;
    sense[7] = 10;
    sense[12] = asc;
    sense[13] = ascq;
    return sense;
}

inline std::string ReplayJson(const std::vector<Device>& devices) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Device& device : devices) {
        nlohmann::ordered_json item = {
            {"path", device.path}, {"vendor", device.vendor}, {"product", device.product}};
        if (device.deviceType)
            item["deviceType"] = *device.deviceType;
        item["busType"] = device.busType;
        nlohmann::ordered_json responses = nlohmann::ordered_json::array();
        for (const Response& response : device.responses)
            responses.push_back({{"cdb", response.cdb},
                                 {"status", response.status},
                                 {"data", DeviceAccess::FormatHexBytes(response.data)},
                                 {"sense", DeviceAccess::FormatHexBytes(response.sense)},
                                 {"systemError", response.systemError}});
        item["responses"] = responses;
        list.push_back(item);
    }
    return nlohmann::ordered_json{{"format", "disklens-replay"}, {"version", 1}, {"devices", list}}.dump(2);
}

inline std::shared_ptr<DeviceAccess::CPlatform> ReplayPlatform(const std::vector<Device>& devices) {
    std::string error;
    auto platform = DeviceAccess::ParseReplayPlatform(ReplayJson(devices), "test devices", error);
    if (!platform)
        throw std::runtime_error(error);
    return platform;
}

// Devices that are listed but answer nothing, in this order; a type of -1 is one the system does
// not know (something replay files cannot hold: their devices without a type identify themselves
// through INQUIRY).
struct Listed {
    std::string path;
    std::string vendor;
    std::string product;
    int deviceType;
};

inline std::shared_ptr<DeviceAccess::CPlatform> ListedPlatform(const std::vector<Listed>& devices) {
    auto platform = std::make_shared<DeviceAccess::CTestPlatform>();
    for (const Listed& device : devices) {
        DeviceAccess::StorageDeviceDescriptor descriptor;
        descriptor.m_strVendorId = device.vendor;
        descriptor.m_strProductId = device.product;
        descriptor.m_nDeviceType = device.deviceType;
        descriptor.m_nBusType = 1;
        platform->m_arrInterfaces.push_back(
            {DeviceAccess::InterfaceClass::Disk, device.path, false, descriptor});
    }
    return platform;
}

} // namespace DiskLensTest
