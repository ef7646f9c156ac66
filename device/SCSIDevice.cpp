// Device records: identity from the system's descriptor or from INQUIRY data, bus type, display
// name, SAF-TE detection and the common steps of a pass-through request.
#include "disklens/device/SCSIDevice.h"

#include "Text.h"
#include "disklens/Format.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <cstring>

namespace DeviceAccess {

using DatabaseEngine::Trim;

std::string Latin1ToUtf8(const uint8_t* bytes, size_t count) {
    std::string text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

namespace {

// Bytes first..last of INQUIRY data as text, ending at the first zero byte or the data's end.
std::string InquiryString(const uint8_t* data, int length, int first, int last) {
    int end = first;
    while (end <= last && end < length && data[end] != 0)
        ++end;
    return end > first ? Trim(Latin1ToUtf8(data + first, static_cast<size_t>(end - first))) : std::string();
}

constexpr int InquiryLength = 96;
constexpr uintptr_t PageSize = 4096;
// The SAF-TE specification puts its signature in the vendor-specific INQUIRY bytes 44 to 49.
constexpr int SafteSignatureEnd = 50;

} // namespace

CSCSIDevice::CSCSIDevice(CPlatform& platform, std::string devicePath)
    : m_strDevicePath(std::move(devicePath)), m_platform(platform) {}

std::string CSCSIDevice::GetDisplayName() const {
    std::string name = m_strVendorId + " " + m_strProductId;
    if (m_bMultiPath)
        name += " Multi-Path Device";
    return Trim(name);
}

bool CSCSIDevice::IdentifyFromDescriptor() {
    if (!m_pDeviceDescriptor) {
        StorageDeviceDescriptor descriptor;
        if (GetHandle() == InvalidHandle || !m_platform.QueryDeviceDescriptor(GetHandle(), descriptor))
            return false;
        m_pDeviceDescriptor = std::make_unique<StorageDeviceDescriptor>(std::move(descriptor));
    }
    std::string vendor = m_pDeviceDescriptor->m_strVendorId;
    std::string product = m_pDeviceDescriptor->m_strProductId;
    // ATA disks often report the vendor's short name and the model together as the product.
    if (vendor.empty()) {
        const size_t space = product.find(' ');
        if (space != std::string::npos && space <= 8 && space + 1 < product.size()) {
            vendor = product.substr(0, space + 1);
            product.erase(0, space + 1);
        }
    }
    m_nDeviceType = m_pDeviceDescriptor->m_nDeviceType;
    m_nBusType = m_pDeviceDescriptor->m_nBusType;
    m_strVendorId = Trim(vendor);
    m_strProductId = Trim(product);
    m_strRevision = Trim(m_pDeviceDescriptor->m_strRevision);
    return !m_strVendorId.empty() || !m_strProductId.empty();
}

void CSCSIDevice::IdentifyFromInquiry(const uint8_t* data, int length) {
    length = std::clamp(length, 0, InquiryLength);
    m_strVendorId = InquiryString(data, length, 8, 15);
    m_strProductId = InquiryString(data, length, 16, 31);
    m_strRevision = InquiryString(data, length, 32, 35);
    m_nDeviceType = length > 0 ? (data[0] & 0x1F) : -1;
    std::memset(m_abInquiry, 0, sizeof m_abInquiry);
    if (length > 0)
        std::memcpy(m_abInquiry, data, static_cast<size_t>(length));
    m_nInquiryLength = length;
    m_bInquiryValid = true;
}

int CSCSIDevice::InquireDevice(int keepIdentity) {
    // Pass-through-direct wants a buffer that does not cross a page: of 192 bytes, one half always
    // lies within a single page.
    std::unique_ptr<uint8_t[]> storage(new uint8_t[2 * InquiryLength]());
    uint8_t* buffer = storage.get();
    const auto start = reinterpret_cast<uintptr_t>(buffer);
    if (start / PageSize != (start + InquiryLength - 1) / PageSize)
        buffer += InquiryLength;

    PassThroughRequest request;
    request.Length = RequestBlockLength;
    request.CdbLength = 6;
    request.SenseInfoLength = RequestSenseLength;
    request.DataIn = ScsiIoctlDataIn;
    request.DataTransferLength = InquiryLength;
    request.TimeOutValue = RequestTimeOutSeconds;
    request.DataBuffer = buffer;
    request.SenseInfoOffset = RequestBlockLength;
    const uint8_t cdb[6] = {0x12, 0x00, 0x00, 0x00, InquiryLength, 0x00};
    std::memcpy(request.Cdb, cdb, sizeof cdb);

    uint32_t systemError = 0;
    if (ExecutePassThrough(request, systemError) != 1 || request.ScsiStatus != 0)
        return 0;
    // All 96 bytes count as read, whatever the transfer: bytes the device did not send stay zero,
    // and asking again would bring no more.
    if (keepIdentity != 1) {
        IdentifyFromInquiry(buffer, InquiryLength);
    } else {
        std::memcpy(m_abInquiry, buffer, InquiryLength);
        m_nInquiryLength = InquiryLength;
        m_bInquiryValid = true;
    }
    return 1;
}

bool CSCSIDevice::IsSafteDevice() {
    // Asked once per device: an INQUIRY that fails may block for the whole time-out, and asking
    // again would fail the same way.
    if (!m_bSafteAsked) {
        m_bSafte = JudgeSafte();
        m_bSafteAsked = true;
    }
    return m_bSafte;
}

bool CSCSIDevice::JudgeSafte() {
    if (m_nDeviceType != 3)
        return false;
    // A port's copy of the INQUIRY data is often only the 36 standard bytes, which stop short of
    // the signature; such a copy is read again in full before it is judged.
    if (!m_bInquiryValid || m_nInquiryLength < SafteSignatureEnd)
        InquireDevice(1);
    if (!m_bInquiryValid || m_nInquiryLength < SafteSignatureEnd)
        return false;
    return (m_abInquiry[0] & 0x1F) == 3 && std::memcmp(m_abInquiry + 44, "SAF-TE", 6) == 0;
}

void CSCSIDevice::QueryBusType() {
    if (m_nBusType != 0 || GetHandle() == InvalidHandle)
        return;
    if (IsPortDevice()) {
        int busType = 0;
        if (m_platform.QueryAdapterBusType(GetHandle(), busType))
            m_nBusType = busType;
    } else if (m_pDeviceDescriptor) {
        m_nBusType = m_pDeviceDescriptor->m_nBusType;
    } else {
        StorageDeviceDescriptor descriptor;
        if (m_platform.QueryDeviceDescriptor(GetHandle(), descriptor))
            m_nBusType = descriptor.m_nBusType;
    }
}

int CSCSIDevice::Issue(PassThroughRequest& request, uint32_t& systemError) {
    systemError = ErrorSuccess;
    uint8_t* const dataBuffer = request.DataBuffer;
    // A length without a buffer, or a buffer without a length, goes out as a command without data.
    if ((request.DataTransferLength == 0) != (request.DataBuffer == nullptr)) {
        request.DataTransferLength = 0;
        request.DataBuffer = nullptr;
    }
    int result = 0;
    // Nothing here writes data to a device or sends a command outside the read-only set.
    if (const uint32_t refusal = RefusalOf(request, m_nDeviceType); refusal != ErrorSuccess) {
        systemError = refusal;
    } else if (GetHandle() == InvalidHandle) {
        systemError = ErrorInvalidHandle;
    } else {
        result = m_platform.PassThrough(GetHandle(), request, systemError) == 1 ? 1 : 0;
        if (result == 1)
            systemError = ErrorSuccess;
        else if (systemError == ErrorSuccess)
            systemError = ErrorGenFailure;
    }
    if (result != 1)
        request.DataTransferLength = 0; // no byte of a failed request counts as data
    request.DataBuffer = dataBuffer;
    return result;
}

CSCSIDeviceSetupDi::CSCSIDeviceSetupDi(CPlatform& platform, std::string devicePath, DeviceHandle handle)
    : CSCSIDevice(platform, std::move(devicePath)), m_hDevice(handle) {}

CSCSIDeviceSetupDi::~CSCSIDeviceSetupDi() {
    if (m_hDevice != InvalidHandle)
        m_platform.Close(m_hDevice);
}

int CSCSIDeviceSetupDi::ExecutePassThrough(PassThroughRequest& request, uint32_t& systemError) {
    // The interface handle already names the unit: PathId, TargetId and Lun stay as they are.
    return Issue(request, systemError);
}

CSCSIDeviceSCSIx::CSCSIDeviceSCSIx(CPlatform& platform, std::string portPath, DeviceHandle portHandle,
                                   int port, int pathId, int targetId, int lun)
    : CSCSIDevice(platform, std::move(portPath)), m_hDevice(portHandle) {
    m_bAddressKnown = 1;
    m_nPortNumber = port;
    m_nPathId = pathId;
    m_nTargetId = targetId;
    m_nLun = lun;
}

int CSCSIDeviceSCSIx::ExecutePassThrough(PassThroughRequest& request, uint32_t& systemError) {
    request.PathId = static_cast<uint8_t>(m_nPathId);
    request.TargetId = static_cast<uint8_t>(m_nTargetId);
    request.Lun = static_cast<uint8_t>(m_nLun);
    return Issue(request, systemError);
}

} // namespace DeviceAccess
