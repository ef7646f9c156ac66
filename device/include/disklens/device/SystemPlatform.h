// The real back-end of the system the program was built for, without naming the system.
#pragma once

#include "disklens/device/Platform.h"

#include <memory>

namespace DeviceAccess {

// The machine's own devices (Linux: /sys and /dev with SG_IO).
std::shared_ptr<CPlatform> CreateSystemPlatform();

} // namespace DeviceAccess
