// The Windows back-end: SetupDi interface classes, the SCSI ports' unclaimed units, and commands
// through IOCTL_SCSI_PASS_THROUGH_DIRECT. Every Win32 call goes through the seam below, which speaks
// neutral types (UTF-8 paths, handles as integers, byte buffers), so that the back-end builds and
// runs anywhere against a scripted stand-in; the real adapter exists only in the Windows build.
#pragma once

#include "disklens/device/Platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace DeviceAccess {

// A Win32 HANDLE or HDEVINFO as an integer; INVALID_HANDLE_VALUE is -1, as is InvalidHandle.
using Win32Handle = std::intptr_t;

// A GUID in its Win32 layout.
struct Win32Guid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
    bool operator==(const Win32Guid&) const = default;
};

// The Win32 calls the back-end makes, one member per call. Each keeps the call's own contract:
// failure is reported by the return value and the reason by GetLastError.
struct Win32Api {
    // SetupDiGetClassDevsW(class, NULL, NULL, DIGCF_PRESENT | DIGCF_PROFILE | DIGCF_DEVICEINTERFACE);
    // -1 on failure.
    std::function<Win32Handle(const Win32Guid& interfaceClass)> GetClassDevs;
    // SetupDiEnumDeviceInterfaces for member `index`, then SetupDiGetDeviceInterfaceDetailW (size,
    // then detail). False when there is no such member; true with an empty path when the member's
    // detail cannot be read.
    std::function<bool(Win32Handle set, const Win32Guid& interfaceClass, uint32_t index, std::string& path)>
        EnumDeviceInterface;
    std::function<void(Win32Handle set)> DestroyDeviceInfoList;
    // CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
    // OPEN_EXISTING, 0, NULL); -1 on failure.
    std::function<Win32Handle(const std::string& path)> OpenFile;
    std::function<void(Win32Handle handle)> CloseHandle;
    // DeviceIoControl without overlapped I/O; `returned` receives the bytes written to `out`.
    std::function<bool(Win32Handle handle, uint32_t code, void* in, uint32_t inSize, void* out,
                       uint32_t outSize, uint32_t& returned)>
        DeviceIoControl;
    std::function<uint32_t()> GetLastError;
    // The value "ScsiGuids" under HKEY_CURRENT_USER\Software\linkSCAN Technologies (REG_SZ or
    // REG_EXPAND_SZ, at most 259 characters); false when the key or value is missing or of
    // another type.
    std::function<bool(std::string& value)> ReadScsiGuids;
    // Whether the process token may act as a member of the built-in Administrators group.
    std::function<bool()> IsAdministrator;
};

std::shared_ptr<CPlatform> CreateWin32Platform(Win32Api api);

// GetLastError() of a failed Win32 call as a SystemError code.
uint32_t SystemErrorFromWin32(uint32_t lastError);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", hexadecimal digits of either case, as CLSIDFromString
// reads a GUID; false for anything else.
bool ParseGuid(const std::string& text, Win32Guid& guid);

// The control codes the back-end sends (CTL_CODE values of ntddscsi.h and ntddstor.h).
inline constexpr uint32_t IoctlScsiPassThroughDirect = 0x4D014;
inline constexpr uint32_t IoctlScsiGetInquiryData = 0x4100C;
inline constexpr uint32_t IoctlStorageQueryProperty = 0x2D1400;

// The native SCSI_PASS_THROUGH_DIRECT: natural alignment gives the system's layout on 32-bit
// (44 bytes) and 64-bit (56 bytes) builds alike.
struct ScsiPassThroughDirect {
    uint16_t Length;
    uint8_t ScsiStatus;
    uint8_t PathId;
    uint8_t TargetId;
    uint8_t Lun;
    uint8_t CdbLength;
    uint8_t SenseInfoLength;
    uint8_t DataIn;
    uint32_t DataTransferLength;
    uint32_t TimeOutValue;
    void* DataBuffer;
    uint32_t SenseInfoOffset;
    uint8_t Cdb[16];
};

// The block sent with IOCTL_SCSI_PASS_THROUGH_DIRECT: the structure, then the sense area.
struct ScsiPassThroughDirectBlock {
    ScsiPassThroughDirect m_sptd;
    uint8_t m_abSense[32];
};

} // namespace DeviceAccess
