// The replay back-end: devices and answers from a replay file, checked in full before use.
#include "disklens/device/Replay.h"

#include "ReplayFormat.h"
#include "disklens/device/HexBytes.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace DeviceAccess {

namespace {

using nlohmann::json;

struct ReplayResponse {
    std::vector<uint8_t> m_abCdb;
    uint8_t m_nStatus = 0;
    std::vector<uint8_t> m_abData;
    std::vector<uint8_t> m_abSense;
    uint32_t m_nSystemError = 0;
};

struct ReplayDevice {
    std::string m_strPath, m_strVendorId, m_strProductId, m_strRevision;
    int m_nDeviceType = -1;
    int m_nBusType = 0;
    bool m_bMultiPath = false;
    bool m_bPortDevice = false;
    int m_nPort = -1, m_nPathId = 0, m_nTargetId = 0, m_nLun = 0;
    std::vector<ReplayResponse> m_arrResponses;
};

// Thrown inside the reader only; turned into the caller's message with the file's name.
struct FormatFault {
    std::string m_strWhere;
    std::string m_strWhat;
};

class CReader {
public:
    // The top level of a file whose devices were read while it was parsed (and taken out of it).
    std::vector<ReplayDevice> Read(const json& root, std::vector<ReplayDevice> devicesRead) {
        if (!root.is_object())
            throw FormatFault{"", "the top level is not an object"};
        const json* format = Member(root, "format");
        if (format == nullptr || !format->is_string() ||
            format->get<std::string>() != ReplayFormat::FormatName)
            throw FormatFault{"format", std::string("not \"") + ReplayFormat::FormatName + "\""};
        if (Integer(root, "version", "", 0, INT32_MAX).value_or(-1) != ReplayFormat::Version)
            throw FormatFault{"version", "only version 1 is understood"};
        const json* devices = Member(root, "devices");
        if (devices == nullptr || !devices->is_array())
            throw FormatFault{"devices", "missing or not an array"};

        return devicesRead;
    }

    ReplayDevice ReadDevice(const json& item, const std::string& where);

private:
    static const json* Member(const json& object, const char* key) {
        const auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    }
    static std::string Join(const std::string& where, const char* key) { return where + "." + key; }

    static std::optional<int64_t> Integer(const json& object, const char* key, const std::string& where,
                                          int64_t low, int64_t high) {
        const json* value = Member(object, key);
        if (value == nullptr)
            return std::nullopt;
        const std::string at = where.empty() ? key : Join(where, key);
        if (!value->is_number_integer())
            throw FormatFault{at, "not an integer"};
        // nlohmann keeps non-negative integers unsigned, so a huge value never wraps into range.
        const bool inRange = value->is_number_unsigned()
                                 ? value->get<uint64_t>() <= static_cast<uint64_t>(high)
                                 : value->get<int64_t>() >= low && value->get<int64_t>() <= high;
        if (!inRange)
            throw FormatFault{at, value->dump() + " is out of range " + std::to_string(low) + " to " +
                                      std::to_string(high)};
        return value->is_number_unsigned() ? static_cast<int64_t>(value->get<uint64_t>())
                                           : value->get<int64_t>();
    }
    static std::string Text(const json& object, const char* key, const std::string& where) {
        const json* value = Member(object, key);
        if (value == nullptr)
            return {};
        if (!value->is_string())
            throw FormatFault{Join(where, key), "not a string"};
        return value->get<std::string>();
    }
    static std::vector<uint8_t> Bytes(const json& object, const char* key, const std::string& where,
                                      size_t maxCount) {
        const std::string text = Text(object, key, where);
        std::vector<uint8_t> bytes;
        std::string error;
        if (!ParseHexBytes(text, bytes, error))
            throw FormatFault{Join(where, key), error};
        if (bytes.size() > maxCount)
            throw FormatFault{Join(where, key),
                              std::to_string(bytes.size()) + " bytes, more than " + std::to_string(maxCount)};
        return bytes;
    }

    static ReplayResponse ReadResponse(const json& item, const std::string& where) {
        if (!item.is_object())
            throw FormatFault{where, "not an object"};
        ReplayResponse response;
        if (Member(item, "cdb") == nullptr)
            throw FormatFault{Join(where, "cdb"), "missing"};
        response.m_abCdb = Bytes(item, "cdb", where, 16);
        if (response.m_abCdb.empty())
            throw FormatFault{Join(where, "cdb"), "no bytes"};
        response.m_nStatus = static_cast<uint8_t>(Integer(item, "status", where, 0, 255).value_or(0));
        response.m_abData = Bytes(item, "data", where, MaxTransferLength);
        response.m_abSense = Bytes(item, "sense", where, ReplayFormat::MaxSenseLength);
        response.m_nSystemError =
            static_cast<uint32_t>(Integer(item, "systemError", where, 0, UINT32_MAX).value_or(0));
        const auto direction = Integer(item, "direction", where, 0, 255);
        if (direction && *direction != ScsiIoctlDataIn && *direction != ScsiIoctlDataUnspecified)
            throw FormatFault{Join(where, "direction"), "only data-in (1) and no data (2) are replayed"};
        Integer(item, "requested", where, 0, MaxTransferLength);
        if (const auto transferred = Integer(item, "transferred", where, 0, MaxTransferLength);
            transferred && static_cast<size_t>(*transferred) != response.m_abData.size())
            throw FormatFault{Join(where, "transferred"), std::to_string(*transferred) + " but " +
                                                              std::to_string(response.m_abData.size()) +
                                                              " data bytes"};
        return response;
    }

    // Duplicates are found by hashing: a file of many devices must not take quadratic time.
    std::unordered_set<std::string> m_setPaths;
    std::unordered_set<uint64_t> m_setPortUnits;
};

ReplayDevice CReader::ReadDevice(const json& item, const std::string& where) {
    if (!item.is_object())
        throw FormatFault{where, "not an object"};
    ReplayDevice device;
    device.m_strPath = Text(item, "path", where);
    if (device.m_strPath.empty())
        throw FormatFault{Join(where, "path"), "missing or empty"};
    device.m_strVendorId = Text(item, "vendor", where);
    device.m_strProductId = Text(item, "product", where);
    device.m_strRevision = Text(item, "revision", where);
    device.m_nDeviceType = static_cast<int>(Integer(item, "deviceType", where, 0, 31).value_or(-1));
    device.m_nBusType = static_cast<int>(Integer(item, "busType", where, 0, 255).value_or(0));
    if (const json* multiPath = Member(item, "multiPath")) {
        if (!multiPath->is_boolean())
            throw FormatFault{Join(where, "multiPath"), "not true or false"};
        device.m_bMultiPath = multiPath->get<bool>();
    }
    if (const auto port = Integer(item, "port", where, 0, INT32_MAX)) {
        device.m_bPortDevice = true;
        device.m_nPort = static_cast<int>(*port);
        for (auto [key, member] :
             {std::pair{"pathId", &device.m_nPathId}, std::pair{"targetId", &device.m_nTargetId},
              std::pair{"lun", &device.m_nLun}}) {
            const auto value = Integer(item, key, where, 0, 255);
            if (!value)
                throw FormatFault{Join(where, key), "missing for a port device"};
            *member = static_cast<int>(*value);
        }
    }
    if (!device.m_bPortDevice && !m_setPaths.insert(device.m_strPath).second)
        throw FormatFault{Join(where, "path"), "\"" + device.m_strPath + "\" is listed twice"};
    if (device.m_bPortDevice &&
        !m_setPortUnits
             .insert(static_cast<uint64_t>(device.m_nPort) << 24 |
                     static_cast<uint64_t>(device.m_nPathId) << 16 |
                     static_cast<uint64_t>(device.m_nTargetId) << 8 | static_cast<uint64_t>(device.m_nLun))
             .second)
        throw FormatFault{where, "a second unit at the same port address"};

    if (const json* responses = Member(item, "responses")) {
        if (!responses->is_array())
            throw FormatFault{Join(where, "responses"), "not an array"};
        std::unordered_set<std::string> cdbs;
        for (size_t i = 0; i < responses->size(); ++i) {
            ReplayResponse response =
                ReadResponse((*responses)[i], Join(where, "responses") + "[" + std::to_string(i) + "]");
            if (!cdbs.emplace(response.m_abCdb.begin(), response.m_abCdb.end()).second)
                throw FormatFault{Join(Join(where, "responses") + "[" + std::to_string(i) + "]", "cdb"),
                                  FormatHexBytes(response.m_abCdb) + " is recorded twice"};
            device.m_arrResponses.push_back(std::move(response));
        }
    }
    return device;
}

// Reads the file while it is parsed: the limits are checked at every step, before the tree grows
// past them, and each device is taken out of the tree as soon as it is complete, so the tree
// never holds more than one device.
class CStreamingRead {
public:
    bool OnEvent(int depth, json::parse_event_t event, json& parsed) {
        using Event = json::parse_event_t;
        if (event == Event::object_end || event == Event::array_end) {
            const bool device = event == Event::object_end && depth == 2 && InDevices();
            m_arrOpen.pop_back();
            if (!device)
                return true;
            m_arrDevices.push_back(m_reader.ReadDevice(parsed, DeviceWhere()));
            return false; // dropped from the tree: it lives on in m_arrDevices
        }
        if (event == Event::key || event == Event::value) {
            if (parsed.is_string() &&
                parsed.get_ref<const std::string&>().size() > ReplayLimits::MaxStringBytes)
                throw FormatFault{"", "a string of more than " +
                                          std::to_string(ReplayLimits::MaxStringBytes) + " bytes"};
        }
        // Every key, and every value or container that opens, is one more entry of the container
        // around it.
        if (event == Event::key || (!m_arrOpen.empty() && !m_arrOpen.back().m_bObject)) {
            if (!m_arrOpen.empty() && ++m_arrOpen.back().m_nEntries > ReplayLimits::MaxElements)
                throw FormatFault{"", "more than " + std::to_string(ReplayLimits::MaxElements) +
                                          " entries in one array or object"};
        }
        if (event == Event::key && depth == 1) {
            m_strRootKey = parsed.get<std::string>();
            if (m_strRootKey == "devices" && m_bDevicesSeen)
                throw FormatFault{"devices", "given twice"};
            m_bDevicesSeen = m_bDevicesSeen || m_strRootKey == "devices";
            return true;
        }
        if (event != Event::key && ++m_nValues > ReplayLimits::MaxValues)
            throw FormatFault{"", "more than " + std::to_string(ReplayLimits::MaxValues) + " values"};
        if (depth == 2 && event != Event::key && event != Event::object_start && InDevices())
            throw FormatFault{DeviceWhere(), "not an object"};
        if (event == Event::object_start || event == Event::array_start) {
            if (depth >= ReplayLimits::MaxDepth)
                throw FormatFault{"", "nested more than " + std::to_string(ReplayLimits::MaxDepth) + " deep"};
            m_arrOpen.push_back({event == Event::object_start, 0});
        }
        return true;
    }

    std::vector<ReplayDevice> m_arrDevices;

private:
    // The innermost open container is the top level's "devices" array, or an entry of it.
    bool InDevices() const {
        return m_arrOpen.size() >= 2 && m_arrOpen[0].m_bObject && !m_arrOpen[1].m_bObject &&
               m_strRootKey == "devices";
    }
    std::string DeviceWhere() const { return "devices[" + std::to_string(m_arrOpen[1].m_nEntries - 1) + "]"; }

    struct Open {
        bool m_bObject;
        size_t m_nEntries;
    };
    CReader m_reader;
    std::vector<Open> m_arrOpen;
    size_t m_nValues = 0;
    std::string m_strRootKey;
    bool m_bDevicesSeen = false;
};

class CReplayPlatform : public CPlatform {
public:
    explicit CReplayPlatform(std::vector<ReplayDevice> devices) : m_arrDevices(std::move(devices)) {
        // Looked up by path and by port: a file of many thousand devices must not make
        // enumeration quadratic.
        for (size_t i = 0; i < m_arrDevices.size(); ++i) {
            if (m_arrDevices[i].m_bPortDevice)
                m_mapPorts[m_arrDevices[i].m_nPort].push_back(i);
            else
                m_mapPaths.emplace(m_arrDevices[i].m_strPath, i);
        }
    }

    // The file keeps the order of the machine it came from, so every interface device is listed
    // with the first class, in file order.
    std::vector<std::string> ListInterfaces(InterfaceClass interfaceClass) override {
        std::vector<std::string> paths;
        if (interfaceClass != EnumeratedClasses[0])
            return paths;
        for (const ReplayDevice& device : m_arrDevices) {
            if (!device.m_bPortDevice)
                paths.push_back(device.m_strPath);
        }
        return paths;
    }
    std::vector<std::string> ListConfiguredInterfaces(const std::string&) override { return {}; }

    DeviceHandle Open(const std::string& path, uint32_t& systemError) override {
        const auto found = m_mapPaths.find(path);
        if (found != m_mapPaths.end())
            return Keep({static_cast<int>(found->second), -1});
        systemError = ErrorFileNotFound;
        return InvalidHandle;
    }

    std::vector<int> ListPorts() override {
        std::vector<int> ports;
        for (const auto& [port, units] : m_mapPorts)
            ports.push_back(port);
        return ports;
    }
    std::string PortPath(int port) override {
        const ReplayDevice* device = FirstOnPort(port);
        return device != nullptr ? device->m_strPath : std::string();
    }
    DeviceHandle OpenPort(int port, uint32_t& systemError) override {
        if (FirstOnPort(port) == nullptr) {
            systemError = ErrorFileNotFound;
            return InvalidHandle;
        }
        return Keep({-1, port});
    }
    bool GetPortUnits(DeviceHandle handle, std::vector<PortUnit>& units) override {
        const Opened* opened = Find(handle);
        if (opened == nullptr || opened->m_nPort < 0)
            return false;
        units.clear();
        for (size_t index : m_mapPorts[opened->m_nPort]) {
            const ReplayDevice& device = m_arrDevices[index];
            PortUnit unit;
            unit.m_nPathId = device.m_nPathId;
            unit.m_nTargetId = device.m_nTargetId;
            unit.m_nLun = device.m_nLun;
            // The port's copy of the standard INQUIRY data, made from the recorded identity; a unit
            // without a recorded type is asked with INQUIRY instead.
            if (device.m_nDeviceType >= 0)
                unit.m_abInquiry = StandardInquiry(device);
            units.push_back(std::move(unit));
        }
        return true;
    }

    void Close(DeviceHandle handle) override { m_mapOpen.erase(handle); }

    bool QueryDeviceDescriptor(DeviceHandle handle, StorageDeviceDescriptor& descriptor) override {
        const Opened* opened = Find(handle);
        if (opened == nullptr || opened->m_nDevice < 0)
            return false;
        const ReplayDevice& device = m_arrDevices[static_cast<size_t>(opened->m_nDevice)];
        if (device.m_nDeviceType < 0)
            return false;
        descriptor.m_strVendorId = device.m_strVendorId;
        descriptor.m_strProductId = device.m_strProductId;
        descriptor.m_strRevision = device.m_strRevision;
        descriptor.m_nDeviceType = device.m_nDeviceType;
        descriptor.m_nBusType = device.m_nBusType;
        return true;
    }
    bool QueryAdapterBusType(DeviceHandle handle, int& busType) override {
        const Opened* opened = Find(handle);
        const ReplayDevice* device = opened != nullptr ? FirstOnPort(opened->m_nPort) : nullptr;
        if (device == nullptr || device->m_nBusType == 0)
            return false;
        busType = device->m_nBusType;
        return true;
    }
    bool IsMultiPathMember(const std::string& path) override {
        const auto found = m_mapPaths.find(path);
        return found != m_mapPaths.end() && m_arrDevices[found->second].m_bMultiPath;
    }

    int PassThrough(DeviceHandle handle, PassThroughRequest& request, uint32_t& systemError) override {
        const ReplayDevice* device = Addressed(handle, request);
        if (device == nullptr) {
            systemError = ErrorDeviceNotConnected;
            return 0;
        }
        // A replay answers only what a device would have been sent.
        if (const uint32_t refusal = RefusalOf(request, device->m_nDeviceType); refusal != ErrorSuccess) {
            systemError = refusal;
            return 0;
        }
        const std::vector<uint8_t> cdb(request.Cdb, request.Cdb + std::min<size_t>(request.CdbLength, 16));
        const auto response =
            std::find_if(device->m_arrResponses.begin(), device->m_arrResponses.end(),
                         [&cdb](const ReplayResponse& item) { return item.m_abCdb == cdb; });
        if (response == device->m_arrResponses.end()) {
            systemError = ErrorInvalidFunction; // nothing recorded: the device "does not support" it
            return 0;
        }
        if (response->m_nSystemError != ErrorSuccess) {
            systemError = response->m_nSystemError;
            return 0;
        }
        uint32_t count = 0;
        if (request.DataIn == ScsiIoctlDataIn && request.DataBuffer != nullptr) {
            count = static_cast<uint32_t>(
                std::min<size_t>(response->m_abData.size(), request.DataTransferLength));
            if (count != 0)
                std::memcpy(request.DataBuffer, response->m_abData.data(), count);
        }
        request.DataTransferLength = count;
        request.ScsiStatus = response->m_nStatus;
        const size_t senseCount =
            std::min<size_t>({response->m_abSense.size(), request.SenseInfoLength, sizeof request.SenseData});
        if (senseCount != 0)
            std::memcpy(request.SenseData, response->m_abSense.data(), senseCount);
        request.SenseInfoLength = static_cast<uint8_t>(senseCount);
        systemError = ErrorSuccess;
        return 1;
    }

private:
    struct Opened {
        int m_nDevice = -1; // an interface device's index
        int m_nPort = -1;   // or a port
    };

    static std::vector<uint8_t> StandardInquiry(const ReplayDevice& device) {
        std::vector<uint8_t> data(36, ' ');
        data[0] = static_cast<uint8_t>(device.m_nDeviceType);
        data[1] = data[2] = data[3] = data[5] = data[6] = data[7] = 0;
        data[4] = 31; // additional length of the 36-byte form
        const auto put = [&data](const std::string& text, size_t at, size_t width) {
            std::memcpy(data.data() + at, text.data(), std::min(text.size(), width));
        };
        put(device.m_strVendorId, 8, 8);
        put(device.m_strProductId, 16, 16);
        put(device.m_strRevision, 32, 4);
        return data;
    }

    const ReplayDevice* FirstOnPort(int port) const {
        const auto found = m_mapPorts.find(port);
        return found != m_mapPorts.end() ? &m_arrDevices[found->second.front()] : nullptr;
    }
    const ReplayDevice* Addressed(DeviceHandle handle, const PassThroughRequest& request) const {
        const Opened* opened = Find(handle);
        if (opened == nullptr)
            return nullptr;
        if (opened->m_nDevice >= 0)
            return &m_arrDevices[static_cast<size_t>(opened->m_nDevice)];
        const auto port = m_mapPorts.find(opened->m_nPort);
        if (port == m_mapPorts.end())
            return nullptr;
        for (size_t index : port->second) {
            const ReplayDevice& device = m_arrDevices[index];
            if (device.m_nPathId == request.PathId && device.m_nTargetId == request.TargetId &&
                device.m_nLun == request.Lun)
                return &device;
        }
        return nullptr;
    }
    DeviceHandle Keep(Opened opened) {
        m_mapOpen[m_hNext] = opened;
        return m_hNext++;
    }
    const Opened* Find(DeviceHandle handle) const {
        const auto found = m_mapOpen.find(handle);
        return found == m_mapOpen.end() ? nullptr : &found->second;
    }

    std::vector<ReplayDevice> m_arrDevices;
    std::unordered_map<std::string, size_t> m_mapPaths; // interface device path -> index
    std::map<int, std::vector<size_t>> m_mapPorts;      // port -> its units' indices, in file order
    std::map<DeviceHandle, Opened> m_mapOpen;
    DeviceHandle m_hNext = 1;
};

} // namespace

std::shared_ptr<CPlatform> ParseReplayPlatform(const std::string& text, const std::string& name,
                                               std::string& error) {
    try {
        json root;
        CStreamingRead read;
        try {
            root = json::parse(text, [&read](int depth, json::parse_event_t event, json& parsed) {
                return read.OnEvent(depth, event, parsed);
            });
        } catch (const json::exception& fault) { // out_of_range too: a number beyond a double
            error = name + ": not valid JSON: " + fault.what();
            return nullptr;
        }
        return std::make_shared<CReplayPlatform>(CReader().Read(root, std::move(read.m_arrDevices)));
    } catch (const FormatFault& fault) {
        error = name + ": " + (fault.m_strWhere.empty() ? "" : fault.m_strWhere + ": ") + fault.m_strWhat;
    } catch (const std::bad_alloc&) {
        error = name + ": not enough memory to load it";
    } catch (const std::length_error&) {
        error = name + ": not enough memory to load it";
    }
    return nullptr;
}

std::shared_ptr<CPlatform> LoadReplayPlatform(const std::string& file, std::string& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = file + ": cannot be read: " + std::strerror(errno);
        return nullptr;
    }
    std::string text;
    try {
        const struct Closer {
            int m_nFd;
            ~Closer() { ::close(m_nFd); }
        } closer{fd};
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            error = file + ": cannot be read: " + std::strerror(errno);
            return nullptr;
        }
        // A device or a folder is no replay file (/dev/zero would never end); a pipe is read up to
        // the limit.
        if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
            error = file + ": not a regular file";
            return nullptr;
        }
        const std::string tooLarge = file + ": larger than the " +
                                     std::to_string(ReplayLimits::MaxFileBytes >> 20) +
                                     " MiB a replay file may have";
        if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > ReplayLimits::MaxFileBytes) {
            error = tooLarge;
            return nullptr;
        }
        if (S_ISREG(info.st_mode))
            text.reserve(static_cast<size_t>(info.st_size));
        char block[65536];
        for (;;) {
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = file + ": cannot be read: " + std::strerror(errno);
                return nullptr;
            }
            if (got == 0)
                break;
            // The file may have grown since it was measured.
            if (text.size() + static_cast<size_t>(got) > ReplayLimits::MaxFileBytes) {
                error = tooLarge;
                return nullptr;
            }
            text.append(block, static_cast<size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        error = file + ": not enough memory to load it";
        return nullptr;
    }
    return ParseReplayPlatform(text, file, error);
}

} // namespace DeviceAccess
