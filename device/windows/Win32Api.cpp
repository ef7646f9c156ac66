// The real Win32 calls behind the seam, and the system back-end of the Windows build. Paths cross
// the seam as UTF-8 and become UTF-16 here.
#include "disklens/device/SystemPlatform.h"
#include "disklens/device/Win32Platform.h"

// clang-format off
#include <windows.h>
#include <setupapi.h>
#include <winioctl.h>
#include <ntddscsi.h>
// clang-format on

#include <cstddef>
#include <cstring>
#include <vector>

namespace DeviceAccess {

// The seam's block is the system's structure, byte for byte.
static_assert(sizeof(ScsiPassThroughDirect) == sizeof(SCSI_PASS_THROUGH_DIRECT));
static_assert(offsetof(ScsiPassThroughDirect, DataTransferLength) ==
              offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength));
static_assert(offsetof(ScsiPassThroughDirect, DataBuffer) == offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer));
static_assert(offsetof(ScsiPassThroughDirect, SenseInfoOffset) ==
              offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset));
static_assert(offsetof(ScsiPassThroughDirect, Cdb) == offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb));
static_assert(IoctlScsiPassThroughDirect == IOCTL_SCSI_PASS_THROUGH_DIRECT);
static_assert(IoctlScsiGetInquiryData == IOCTL_SCSI_GET_INQUIRY_DATA);
static_assert(IoctlStorageQueryProperty == IOCTL_STORAGE_QUERY_PROPERTY);
static_assert(sizeof(Win32Guid) == sizeof(GUID));

namespace {

std::wstring Wide(const std::string& text) {
    if (text.empty())
        return {};
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
    return wide;
}

std::string Utf8(const wchar_t* text) {
    const int count = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (count <= 1)
        return {};
    std::string narrow(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), count, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(count - 1));
    return narrow;
}

GUID ToGuid(const Win32Guid& guid) {
    GUID native;
    static_assert(sizeof native == sizeof guid);
    std::memcpy(&native, &guid, sizeof native);
    return native;
}

HANDLE ToHandle(Win32Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

bool EnumDeviceInterface(Win32Handle set, const Win32Guid& interfaceClass, uint32_t index,
                         std::string& path) {
    const HDEVINFO info = ToHandle(set);
    const GUID guid = ToGuid(interfaceClass);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(info, nullptr, &guid, index, &data))
        return false;
    DWORD required = 0;
    SetupDiGetDeviceInterfaceDetailW(info, &data, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
        return true;
    // Zeroed and aligned for the structure, whose cbSize is that of its fixed part.
    std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD) + 1, 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (SetupDiGetDeviceInterfaceDetailW(info, &data, detail, required, nullptr, nullptr))
        path = Utf8(detail->DevicePath);
    return true;
}

bool ReadScsiGuids(std::string& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\linkSCAN Technologies", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    wchar_t text[260] = {};
    DWORD type = 0;
    DWORD size = sizeof text - sizeof(wchar_t); // room for the terminating zero the value may lack
    const LONG result =
        RegQueryValueExW(key, L"ScsiGuids", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    value = Utf8(text);
    return true;
}

// Whether the token may act as a member of BUILTIN\Administrators: an access check of a security
// descriptor that grants access to that group alone.
bool IsAdministrator() {
    if (!ImpersonateSelf(SecurityImpersonation))
        return false;
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) {
        if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            RevertToSelf();
            return false;
        }
    }
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    BOOL granted = FALSE;
    if (AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                 0, 0, 0, &administrators)) {
        constexpr DWORD AccessRead = 1, AccessWrite = 2;
        const DWORD aclSize =
            sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(administrators) - sizeof(DWORD);
        std::vector<BYTE> aclStorage(aclSize);
        auto* acl = reinterpret_cast<PACL>(aclStorage.data());
        SECURITY_DESCRIPTOR descriptor;
        GENERIC_MAPPING mapping{AccessRead, AccessWrite, 0, AccessRead | AccessWrite};
        PRIVILEGE_SET privileges;
        DWORD privilegesSize = sizeof privileges;
        DWORD grantedAccess = 0;
        if (InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            InitializeAcl(acl, aclSize, ACL_REVISION2) &&
            AddAccessAllowedAce(acl, ACL_REVISION2, AccessRead | AccessWrite, administrators) &&
            SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
            SetSecurityDescriptorOwner(&descriptor, administrators, FALSE) &&
            SetSecurityDescriptorGroup(&descriptor, administrators, FALSE) &&
            IsValidSecurityDescriptor(&descriptor)) {
            if (!AccessCheck(&descriptor, token, AccessRead, &mapping, &privileges, &privilegesSize,
                             &grantedAccess, &granted))
                granted = FALSE;
        }
        FreeSid(administrators);
    }
    RevertToSelf();
    CloseHandle(token);
    return granted != FALSE;
}

Win32Api RealWin32Api() {
    Win32Api api;
    api.GetClassDevs = [](const Win32Guid& interfaceClass) {
        const GUID guid = ToGuid(interfaceClass);
        const HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr,
                                                  DIGCF_PRESENT | DIGCF_PROFILE | DIGCF_DEVICEINTERFACE);
        return set == INVALID_HANDLE_VALUE ? Win32Handle{-1} : reinterpret_cast<Win32Handle>(set);
    };
    api.EnumDeviceInterface = EnumDeviceInterface;
    api.DestroyDeviceInfoList = [](Win32Handle set) { SetupDiDestroyDeviceInfoList(ToHandle(set)); };
    api.OpenFile = [](const std::string& path) {
        const HANDLE handle =
            CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        return handle == INVALID_HANDLE_VALUE ? Win32Handle{-1} : reinterpret_cast<Win32Handle>(handle);
    };
    api.CloseHandle = [](Win32Handle handle) { CloseHandle(ToHandle(handle)); };
    api.DeviceIoControl = [](Win32Handle handle, uint32_t code, void* in, uint32_t inSize, void* out,
                             uint32_t outSize, uint32_t& returned) {
        DWORD bytes = 0;
        const BOOL ok = DeviceIoControl(ToHandle(handle), code, in, inSize, out, outSize, &bytes, nullptr);
        returned = bytes;
        return ok != FALSE;
    };
    api.GetLastError = [] { return static_cast<uint32_t>(GetLastError()); };
    api.ReadScsiGuids = ReadScsiGuids;
    api.IsAdministrator = IsAdministrator;
    return api;
}

} // namespace

std::shared_ptr<CPlatform> CreateSystemPlatform() {
    return CreateWin32Platform(RealWin32Api());
}

// Windows keeps no copy of what the units reported that a user without rights could read.
std::shared_ptr<CPlatform> CreateSystemCachedPlatform() {
    return nullptr;
}

} // namespace DeviceAccess
