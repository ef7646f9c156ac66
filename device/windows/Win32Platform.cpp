// The Windows back-end over the Win32 seam: interface classes through SetupDi, the ports' unclaimed
// units through IOCTL_SCSI_GET_INQUIRY_DATA, identities through IOCTL_STORAGE_QUERY_PROPERTY and
// commands through IOCTL_SCSI_PASS_THROUGH_DIRECT. Built on every system, so that its tests run
// wherever the rest of the suite does; only the adapter to the real calls is Windows-only.
#include "disklens/device/Win32Platform.h"

#include "Text.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace DeviceAccess {

namespace {

// Win32 codes outside the shared set, and the code each one means there. The shared set itself
// passes unchanged: its values are the Win32 ones.
struct ErrorAlias {
    uint32_t m_nWin32;
    SystemError m_nCode;
};
constexpr ErrorAlias kErrorAliases[] = {
    {3, ErrorFileNotFound},          // ERROR_PATH_NOT_FOUND
    {14, ErrorNotEnoughMemory},      // ERROR_OUTOFMEMORY
    {23, ErrorIoDevice},             // ERROR_CRC
    {24, ErrorInvalidParameter},     // ERROR_BAD_LENGTH
    {32, ErrorBusy},                 // ERROR_SHARING_VIOLATION
    {258, ErrorSemTimeout},          // WAIT_TIMEOUT
    {433, ErrorDeviceNotConnected},  // ERROR_NO_SUCH_DEVICE
    {995, ErrorRequestAborted},      // ERROR_OPERATION_ABORTED
    {1112, ErrorNotReady},           // ERROR_NO_MEDIA_IN_DRIVE
    {1460, ErrorSemTimeout},         // ERROR_TIMEOUT
    {1617, ErrorDeviceNotConnected}, // ERROR_DEVICE_REMOVED
    {1784, ErrorInvalidParameter},   // ERROR_INVALID_USER_BUFFER
};

constexpr uint32_t ErrorInsufficientBuffer = 122;
constexpr uint8_t StatusCheckCondition = 0x02;

// The interface classes in their Win32 spelling (GUID_DEVINTERFACE_* of ntddstor.h, and the
// medium-changer setup class, which the system also registers as an interface class).
constexpr Win32Guid StorageInterfaceGuid(uint32_t data1) {
    return {data1, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
}
Win32Guid GuidOf(InterfaceClass interfaceClass) {
    switch (interfaceClass) {
    case InterfaceClass::CdRom:
        return StorageInterfaceGuid(0x53F56308);
    case InterfaceClass::Disk:
        return StorageInterfaceGuid(0x53F56307);
    case InterfaceClass::Tape:
        return StorageInterfaceGuid(0x53F5630B);
    case InterfaceClass::MediumChanger:
        return StorageInterfaceGuid(0x53F56310);
    case InterfaceClass::CdChanger:
        return StorageInterfaceGuid(0x53F56312);
    case InterfaceClass::ChangerSetup:
        break;
    }
    return {0xCE5939AE, 0xEBDE, 0x11D0, {0xB1, 0x81, 0x00, 0x00, 0xF8, 0x75, 0x3E, 0xC4}};
}

constexpr int PortCount = 20; // \\.\Scsi0: to \\.\Scsi19:
constexpr uint32_t PortDataStep = 1024;
constexpr uint32_t PortDataLimit = 16384;
constexpr uint32_t PropertyBufferSize = 1024;

// STORAGE_PROPERTY_QUERY: PropertyId, QueryType (standard), no additional parameters.
enum : uint32_t { StorageDeviceProperty = 0, StorageAdapterProperty = 1 };
struct PropertyQuery {
    uint32_t m_nPropertyId;
    uint32_t m_nQueryType = 0;
    uint8_t m_abAdditional[4] = {};
};
static_assert(sizeof(PropertyQuery) == 12);

// Offsets in STORAGE_DEVICE_DESCRIPTOR and STORAGE_ADAPTER_DESCRIPTOR.
constexpr size_t DescriptorSize = 4, DescriptorDeviceType = 8, DescriptorVendorOffset = 12,
                 DescriptorProductOffset = 16, DescriptorRevisionOffset = 20, DescriptorBusType = 28,
                 DescriptorFixedPart = 40, AdapterBusType = 24;
// Offsets in SCSI_ADAPTER_BUS_INFO (its SCSI_BUS_DATA entries) and SCSI_INQUIRY_DATA.
constexpr size_t BusInfoBusData = 4, BusDataSize = 8, BusDataInquiryOffset = 4, UnitPathId = 0,
                 UnitTargetId = 1, UnitLun = 2, UnitClaimed = 3, UnitInquiryLength = 4, UnitNext = 8,
                 UnitInquiryData = 12;

uint32_t Le32(const uint8_t* bytes) {
    return bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The 8-bit string at `offset` of a descriptor of `length` bytes, ending at its zero byte or the
// data's end; an offset outside the descriptor names no string.
std::string DescriptorString(const uint8_t* data, size_t length, size_t declaredSize, uint32_t offset) {
    if (offset == 0 || offset >= 256 || offset >= declaredSize || offset >= length)
        return {};
    size_t end = offset;
    while (end < length && data[end] != 0)
        ++end;
    return Latin1ToUtf8(data + offset, end - offset);
}

// The units of a SCSI_ADAPTER_BUS_INFO of `length` bytes: each bus's chain of SCSI_INQUIRY_DATA
// records, in record order. A record that would end past the data ends its chain.
std::vector<PortUnit> ParsePortUnits(const uint8_t* data, size_t length) {
    std::vector<PortUnit> units;
    if (length == 0)
        return units;
    const unsigned buses = data[0];
    // A chain that loops back on itself would never end: no chain holds more records than fit.
    const size_t maxRecords = length / UnitInquiryData;
    for (unsigned bus = 0; bus < buses; ++bus) {
        const size_t entry = BusInfoBusData + size_t{bus} * BusDataSize;
        if (entry + BusDataSize > length)
            break;
        size_t offset = Le32(data + entry + BusDataInquiryOffset);
        for (size_t count = 0; offset != 0 && count < maxRecords; ++count) {
            if (offset > length || length - offset < UnitInquiryData)
                break;
            const uint8_t* record = data + offset;
            PortUnit unit;
            unit.m_nPathId = record[UnitPathId];
            unit.m_nTargetId = record[UnitTargetId];
            unit.m_nLun = record[UnitLun];
            unit.m_bClaimed = record[UnitClaimed] != 0;
            const size_t available = length - offset - UnitInquiryData;
            const size_t inquiryLength = std::min<size_t>(Le32(record + UnitInquiryLength), available);
            unit.m_abInquiry.assign(record + UnitInquiryData, record + UnitInquiryData + inquiryLength);
            units.push_back(std::move(unit));
            offset = Le32(record + UnitNext);
        }
    }
    return units;
}

class CWin32Platform : public CPlatform {
public:
    explicit CWin32Platform(Win32Api api) : m_api(std::move(api)) {}

    std::vector<std::string> ListInterfaces(InterfaceClass interfaceClass) override {
        std::vector<std::string> paths = ListClass(GuidOf(interfaceClass));
        // The classes the user's "ScsiGuids" value names come after the built-in ones.
        if (interfaceClass == InterfaceClass::ChangerSetup) {
            std::string value;
            if (m_api.ReadScsiGuids && m_api.ReadScsiGuids(value)) {
                for (const std::string& path : ListConfiguredInterfaces(value))
                    paths.push_back(path);
            }
        }
        return paths;
    }

    // An entry is a list of interface classes as "ScsiGuids" holds them: GUIDs in braces separated
    // by ';'. A piece that is no GUID is skipped.
    std::vector<std::string> ListConfiguredInterfaces(const std::string& entry) override {
        std::vector<std::string> paths;
        size_t start = 0;
        while (start <= entry.size()) {
            size_t end = entry.find(';', start);
            if (end == std::string::npos)
                end = entry.size();
            Win32Guid guid;
            if (ParseGuid(entry.substr(start, end - start), guid)) {
                for (std::string& path : ListClass(guid))
                    paths.push_back(std::move(path));
            }
            start = end + 1;
        }
        return paths;
    }

    DeviceHandle Open(const std::string& path, uint32_t& systemError) override {
        const Win32Handle handle = m_api.OpenFile(path);
        if (handle == InvalidHandle) {
            systemError = LastError();
            return InvalidHandle;
        }
        systemError = ErrorSuccess;
        return handle;
    }

    std::vector<int> ListPorts() override {
        std::vector<int> ports(PortCount);
        for (int port = 0; port < PortCount; ++port)
            ports[static_cast<size_t>(port)] = port;
        return ports;
    }

    std::string PortPath(int port) override { return "\\\\.\\Scsi" + std::to_string(port) + ":"; }

    DeviceHandle OpenPort(int port, uint32_t& systemError) override {
        return Open(PortPath(port), systemError);
    }

    bool GetPortUnits(DeviceHandle port, std::vector<PortUnit>& units) override {
        // The port says how much room its list needs only by failing; the buffer grows until the
        // list fits or the limit is reached.
        for (uint32_t size = PortDataStep; size <= PortDataLimit; size += PortDataStep) {
            std::vector<uint8_t> buffer(size);
            uint32_t returned = 0;
            if (m_api.DeviceIoControl(port, IoctlScsiGetInquiryData, nullptr, 0, buffer.data(), size,
                                      returned)) {
                units = ParsePortUnits(buffer.data(), std::min(returned, size));
                return true;
            }
            if (m_api.GetLastError() != ErrorInsufficientBuffer)
                return false;
        }
        return false;
    }

    void Close(DeviceHandle handle) override {
        if (handle != InvalidHandle)
            m_api.CloseHandle(handle);
    }

    bool QueryDeviceDescriptor(DeviceHandle handle, StorageDeviceDescriptor& descriptor) override {
        std::vector<uint8_t> data;
        if (!QueryProperty(handle, StorageDeviceProperty, data))
            return false;
        // Only the bytes both returned and inside the descriptor's own size are its.
        const size_t declaredSize = data.size() >= 8 ? Le32(data.data() + DescriptorSize) : 0;
        const size_t length = std::min(declaredSize, data.size());
        if (length < DescriptorFixedPart)
            return false;
        const uint8_t* bytes = data.data();
        descriptor.m_strVendorId =
            DescriptorString(bytes, length, declaredSize, Le32(bytes + DescriptorVendorOffset));
        descriptor.m_strProductId =
            DescriptorString(bytes, length, declaredSize, Le32(bytes + DescriptorProductOffset));
        descriptor.m_strRevision =
            DescriptorString(bytes, length, declaredSize, Le32(bytes + DescriptorRevisionOffset));
        descriptor.m_nDeviceType = bytes[DescriptorDeviceType];
        descriptor.m_nBusType = static_cast<int>(Le32(bytes + DescriptorBusType));
        return true;
    }

    bool QueryAdapterBusType(DeviceHandle port, int& busType) override {
        std::vector<uint8_t> data;
        if (!QueryProperty(port, StorageAdapterProperty, data) || data.size() <= AdapterBusType)
            return false;
        busType = data[AdapterBusType];
        return true;
    }

    bool IsMultiPathMember(const std::string& path) override {
        std::string start = path.substr(0, 8);
        std::transform(start.begin(), start.end(), start.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return start == "\\\\?\\mpio";
    }

    int PassThrough(DeviceHandle handle, PassThroughRequest& request, uint32_t& systemError) override {
        // Nothing that would carry data to the unit, and nothing outside the read-only command
        // set, reaches the driver.
        if (const uint32_t refusal = RefusalOf(request, AnyDeviceType); refusal != ErrorSuccess) {
            systemError = refusal;
            return 0;
        }
        ScsiPassThroughDirectBlock block{};
        ScsiPassThroughDirect& sptd = block.m_sptd;
        const uint8_t senseAsked =
            static_cast<uint8_t>(std::min<size_t>(request.SenseInfoLength, sizeof block.m_abSense));
        sptd.Length = sizeof(ScsiPassThroughDirect);
        sptd.PathId = request.PathId;
        sptd.TargetId = request.TargetId;
        sptd.Lun = request.Lun;
        sptd.CdbLength = request.CdbLength;
        sptd.SenseInfoLength = senseAsked;
        sptd.DataIn = request.DataIn;
        if (request.DataIn == ScsiIoctlDataIn && request.DataTransferLength != 0 &&
            request.DataBuffer != nullptr) {
            sptd.DataTransferLength = std::min(request.DataTransferLength, MaxTransferLength);
            sptd.DataBuffer = request.DataBuffer;
        }
        sptd.TimeOutValue = request.TimeOutValue;
        sptd.SenseInfoOffset = offsetof(ScsiPassThroughDirectBlock, m_abSense);
        std::memcpy(sptd.Cdb, request.Cdb, sizeof sptd.Cdb);
        const uint32_t asked = sptd.DataTransferLength;

        uint32_t returned = 0;
        if (!m_api.DeviceIoControl(handle, IoctlScsiPassThroughDirect, &block, sizeof block, &block,
                                   sizeof block, returned)) {
            systemError = LastError();
            if (systemError == ErrorSuccess)
                systemError = ErrorGenFailure;
            return 0;
        }
        request.ScsiStatus = sptd.ScsiStatus;
        // The driver replaces the length with what was transferred; never more than was asked.
        request.DataTransferLength = std::min(sptd.DataTransferLength, asked);
        // Sense data comes back only with CHECK CONDITION (autosense); some drivers leave the
        // length they were given in the block whatever the status.
        const uint8_t senseLength =
            request.ScsiStatus == StatusCheckCondition ? std::min(sptd.SenseInfoLength, senseAsked) : 0;
        std::memset(request.SenseData, 0, sizeof request.SenseData);
        std::memcpy(request.SenseData, block.m_abSense, senseLength);
        request.SenseInfoLength = senseLength;
        systemError = ErrorSuccess;
        return 1;
    }

    bool CanReachAnyDevice(const std::vector<std::string>&) override {
        // Every storage handle wants administrator rights; without them nothing opens.
        return !m_api.IsAdministrator || m_api.IsAdministrator();
    }

private:
    uint32_t LastError() const { return SystemErrorFromWin32(m_api.GetLastError()); }

    std::vector<std::string> ListClass(const Win32Guid& guid) {
        std::vector<std::string> paths;
        const Win32Handle set = m_api.GetClassDevs(guid);
        if (set == InvalidHandle)
            return paths;
        std::string path;
        for (uint32_t index = 0; m_api.EnumDeviceInterface(set, guid, index, path); ++index) {
            if (!path.empty())
                paths.push_back(path);
            path.clear();
        }
        m_api.DestroyDeviceInfoList(set);
        return paths;
    }

    bool QueryProperty(DeviceHandle handle, uint32_t propertyId, std::vector<uint8_t>& data) {
        PropertyQuery query{propertyId};
        data.assign(PropertyBufferSize, 0);
        uint32_t returned = 0;
        if (handle == InvalidHandle ||
            !m_api.DeviceIoControl(handle, IoctlStorageQueryProperty, &query, sizeof query, data.data(),
                                   PropertyBufferSize, returned))
            return false;
        if (returned < 8)
            return false;
        data.resize(std::min(returned, PropertyBufferSize));
        return true;
    }

    Win32Api m_api;
};

} // namespace

uint32_t SystemErrorFromWin32(uint32_t lastError) {
    if (std::find(std::begin(kSystemErrors), std::end(kSystemErrors), lastError) != std::end(kSystemErrors))
        return lastError;
    for (const ErrorAlias& alias : kErrorAliases) {
        if (alias.m_nWin32 == lastError)
            return alias.m_nCode;
    }
    return ErrorGenFailure;
}

bool ParseGuid(const std::string& text, Win32Guid& guid) {
    // Digits at these places, dashes at 9, 14, 19 and 24, braces around.
    constexpr size_t Length = 38;
    if (text.size() != Length || text.front() != '{' || text.back() != '}')
        return false;
    uint8_t bytes[16] = {};
    size_t digits = 0;
    for (size_t i = 1; i + 1 < Length; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-')
                return false;
            continue;
        }
        const int value = HexDigit(text[i]);
        if (value < 0)
            return false;
        bytes[digits / 2] = static_cast<uint8_t>((bytes[digits / 2] << 4) | value);
        ++digits;
    }
    guid.Data1 =
        (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return true;
}

std::shared_ptr<CPlatform> CreateWin32Platform(Win32Api api) {
    return std::make_shared<CWin32Platform>(std::move(api));
}

} // namespace DeviceAccess
