// Operating-system error codes that device access reports. They are the Windows codes, whatever
// the platform, because the decoders' failed-command rule and the main dialog's "not supported"
// test are written against them; each back-end maps its own errors onto this set.
#pragma once

#include <cstdint>

namespace DeviceAccess {

enum SystemError : uint32_t {
    ErrorSuccess = 0,
    ErrorInvalidFunction = 1, // the request is not supported by the device or its driver
    ErrorFileNotFound = 2,
    ErrorAccessDenied = 5,
    ErrorInvalidHandle = 6,
    ErrorNotEnoughMemory = 8,
    ErrorWriteProtect = 19, // a data-out request, which device access never sends
    ErrorNotReady = 21,     // no medium, or the unit is becoming ready
    ErrorGenFailure = 31,
    ErrorNotSupported = 50,
    ErrorDevNotExist = 55,
    ErrorInvalidParameter = 87,
    ErrorSemTimeout = 121, // the command timed out
    ErrorBusy = 170,
    ErrorIoDevice = 1117,           // host adapter or driver error
    ErrorDeviceNotConnected = 1167, // the unit went away
    ErrorRequestAborted = 1235,
    ErrorRefusedByPolicy = 1260, // a CDB outside the read-only command set, never sent
};

// Every code above: what a back-end may report. A system code outside this set is mapped onto it.
inline constexpr SystemError kSystemErrors[] = {
    ErrorSuccess,        ErrorInvalidFunction,
    ErrorFileNotFound,   ErrorAccessDenied,
    ErrorInvalidHandle,  ErrorNotEnoughMemory,
    ErrorWriteProtect,   ErrorNotReady,
    ErrorGenFailure,     ErrorNotSupported,
    ErrorDevNotExist,    ErrorInvalidParameter,
    ErrorSemTimeout,     ErrorBusy,
    ErrorIoDevice,       ErrorDeviceNotConnected,
    ErrorRequestAborted, ErrorRefusedByPolicy,
};

} // namespace DeviceAccess
