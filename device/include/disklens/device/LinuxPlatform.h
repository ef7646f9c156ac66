// The Linux back-end: units and hosts from sysfs, commands through SG_IO (v3).
#pragma once

#include "disklens/device/Platform.h"

#include <memory>
#include <string>

namespace DeviceAccess {

// `sysRoot` stands for /sys and `devRoot` for /dev, so that a test can point the back-end at a tree
// of its own.
std::shared_ptr<CPlatform> CreateLinuxPlatform(const std::string& sysRoot = "/sys",
                                               const std::string& devRoot = "/dev");

// The same devices for a user who may open none of their nodes: nothing is opened or sent. The
// standard INQUIRY data and the VPD pages the kernel read when it attached each unit (the
// unit's world-readable inquiry and vpd_pg<page> files) answer INQUIRY; every other command fails
// with ErrorAccessDenied.
std::shared_ptr<CPlatform> CreateLinuxCachedPlatform(const std::string& sysRoot = "/sys",
                                                     const std::string& devRoot = "/dev");

// errno of a failed open or SG_IO call as a SystemError code.
uint32_t SystemErrorFromErrno(int error);
// host_status and driver_status of a completed SG_IO call as a SystemError code; 0 when both say
// the command reached the device and came back.
uint32_t SystemErrorFromSgStatus(unsigned hostStatus, unsigned driverStatus);

} // namespace DeviceAccess
