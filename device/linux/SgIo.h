// One request through SG_IO (v3 interface).
#pragma once

#include "disklens/device/PassThrough.h"

#include <cstdint>

namespace DeviceAccess::Linux {

// Runs `request` on an open SCSI node. Returns 1 when the command reached the unit and came back
// (its SCSI status, sense bytes and transferred length are then in `request`), else 0 with
// `systemError` set. Data-out requests, and CDBs outside the read-only set for a unit of
// `deviceType` (-1 unknown), are refused without touching the node.
int RunSgIo(int fd, PassThroughRequest& request, uint32_t& systemError, int deviceType);

} // namespace DeviceAccess::Linux
