// The decode context's device-query hook answered by a unit of the device list: each request
// becomes a GET CONFIGURATION through the read-only command set, so a live unit and a replay of
// one answer it alike.
#pragma once

#include "disklens/device/PassThrough.h"

#include <cstdint>

namespace DeviceAccess {

class CSCSIDevice;

class CDeviceQuery {
public:
    explicit CDeviceQuery(CSCSIDevice& device) : m_device(device) {}
    CDeviceQuery(const CDeviceQuery&) = delete;
    CDeviceQuery& operator=(const CDeviceQuery&) = delete;

    // The DeviceQueryFn to install, with `this` as its user value.
    static bool Answer(void* requestBlock, void* user);

    // Commands sent so far, for callers that report what decoding cost.
    int m_nSent = 0;

private:
    CSCSIDevice& m_device;
    CPassThroughSession m_session;
};

} // namespace DeviceAccess
