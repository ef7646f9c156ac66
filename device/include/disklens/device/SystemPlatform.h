// The real back-end of the system the program was built for, without naming the system.
#pragma once

#include "disklens/device/Platform.h"

#include <memory>

namespace DeviceAccess {

// The machine's own devices (Linux: /sys and /dev with SG_IO).
std::shared_ptr<CPlatform> CreateSystemPlatform();
// The machine's devices as far as the system tells anyone without access to their nodes (Linux:
// the INQUIRY data and VPD pages the kernel keeps in sysfs); null where the system keeps none.
std::shared_ptr<CPlatform> CreateSystemCachedPlatform();

} // namespace DeviceAccess
