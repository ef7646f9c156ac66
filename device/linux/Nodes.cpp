// Safe opening of SCSI device nodes.
#include "Nodes.h"

#include "disklens/device/LinuxPlatform.h"
#include "disklens/device/SystemErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/major.h>
#include <string>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace DeviceAccess::Linux {

namespace {

// st keeps the no-rewind flag in bit 7 of the minor number, for every tape number and mode.
constexpr unsigned StNoRewindBit = 0x80;

bool SameNode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

} // namespace

bool IsTape(const struct stat& node) {
    return S_ISCHR(node.st_mode) && major(node.st_rdev) == SCSI_TAPE_MAJOR;
}

bool IsRewindingTape(const struct stat& node) {
    return IsTape(node) && (minor(node.st_rdev) & StNoRewindBit) == 0;
}

int OpenNode(const std::string& path, uint32_t& systemError) {
    // An O_PATH descriptor names the node (links resolved) without opening its driver, so the
    // node can be judged first and then reopened as exactly the node that was judged.
    const int pathFd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (pathFd < 0) {
        systemError = SystemErrorFromErrno(errno);
        return -1;
    }
    const CNodeFd named(pathFd);
    struct stat judged {};
    if (::fstat(pathFd, &judged) != 0) {
        systemError = SystemErrorFromErrno(errno);
        return -1;
    }
    if (IsRewindingTape(judged)) {
        systemError = ErrorAccessDenied;
        return -1;
    }
    // Read-only is enough for SG_IO INQUIRY and LOG SENSE; O_NONBLOCK keeps optical and tape
    // nodes from waiting for a medium.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(("/proc/self/fd/" + std::to_string(pathFd)).c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        // No /proc (a bare chroot): open by name and make sure it is still the node judged.
        fd = ::open(path.c_str(), flags);
        struct stat opened {};
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || !SameNode(judged, opened))) {
            ::close(fd);
            systemError = ErrorAccessDenied;
            return -1;
        }
    }
    if (fd < 0)
        systemError = SystemErrorFromErrno(errno);
    return fd;
}

CNodeFd::~CNodeFd() {
    if (m_nFd >= 0)
        ::close(m_nFd);
}

} // namespace DeviceAccess::Linux
