// NVMe admin pass-through: the kernel returns the completion status (0 success, above 0 the
// controller's status field) or fails the call with errno.
#include "NvmeIo.h"

#include "disklens/device/LinuxPlatform.h"
#include "disklens/device/SystemErrors.h"

#include <cerrno>
#include <cstdint>
#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

namespace DeviceAccess::Linux {

NvmeAdminResult RunNvmeAdmin(int fd, const NvmeAdminCommand& command, std::span<uint8_t> data) {
    if (!IsVettedNvmeAdminCommand(command) || data.size() < command.m_nDataLength)
        return {ErrorRefusedByPolicy, 0};
    nvme_admin_cmd io{};
    io.opcode = command.m_nOpcode;
    io.nsid = command.m_nNamespaceId;
    io.addr = reinterpret_cast<uintptr_t>(data.data());
    io.data_len = command.m_nDataLength;
    io.cdw10 = command.m_nCdw10;
    io.cdw11 = command.m_nCdw11;
    io.timeout_ms = RequestTimeOutSeconds * 1000;
    // Not retried on EINTR: the command may already have reached the controller.
    const int result = ::ioctl(fd, NVME_IOCTL_ADMIN_CMD, &io);
    if (result < 0)
        return {SystemErrorFromErrno(errno), 0};
    return {ErrorSuccess, static_cast<uint16_t>(result & 0x7FFF)};
}

} // namespace DeviceAccess::Linux
