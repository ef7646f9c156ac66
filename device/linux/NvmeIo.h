// One NVMe admin command through NVME_IOCTL_ADMIN_CMD.
#pragma once

#include "disklens/device/NvmeTranslation.h"

#include <cstdint>
#include <span>

namespace DeviceAccess::Linux {

// Issues `command` on an open NVMe controller or namespace node, its data read into `data`.
// Commands outside the read-only admin set are refused (ErrorRefusedByPolicy) without an ioctl.
NvmeAdminResult RunNvmeAdmin(int fd, const NvmeAdminCommand& command, std::span<uint8_t> data);

} // namespace DeviceAccess::Linux
