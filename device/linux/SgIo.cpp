// SG_IO execution and the mapping of Linux errors onto the Windows codes the decoders test.
#include "SgIo.h"

#include "disklens/device/LinuxPlatform.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <scsi/sg.h>
#include <sys/ioctl.h>

namespace DeviceAccess {

uint32_t SystemErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return ErrorSuccess;
    case ENOTTY: // the node's driver has no SG_IO
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
        return ErrorInvalidFunction;
    case ETIMEDOUT:
        return ErrorSemTimeout;
    case EPERM:
    case EACCES:
    case EROFS:
        return ErrorAccessDenied;
    case ENOENT:
        return ErrorFileNotFound;
    case ENOMEDIUM:
        return ErrorNotReady;
    case ENODEV: // the unit was removed after it was opened
    case ENXIO:
        return ErrorDeviceNotConnected;
    case ENOMEM:
        return ErrorNotEnoughMemory;
    case EBUSY:
    case EAGAIN:
        return ErrorBusy;
    case EIO:
        return ErrorIoDevice;
    case EBADF:
        return ErrorInvalidHandle;
    case EINTR:
        return ErrorRequestAborted;
    case EFAULT:
        return ErrorInvalidParameter;
    default:
        return ErrorGenFailure;
    }
}

uint32_t SystemErrorFromSgStatus(unsigned hostStatus, unsigned driverStatus) {
    // Host byte values (DID_*) of the SCSI midlayer.
    enum : unsigned {
        DidOk = 0,
        DidNoConnect = 1,
        DidTimeOut = 3,
        DidBadTarget = 4,
        DidAbort = 5,
        DidReset = 8
    };
    // Driver byte values (DRIVER_*); DRIVER_SENSE only says that sense data came back.
    enum : unsigned { DriverOk = 0, DriverTimeout = 6, DriverSense = 8 };
    switch (hostStatus) {
    case DidOk:
        break;
    case DidTimeOut:
        return ErrorSemTimeout;
    case DidNoConnect:
    case DidBadTarget:
        return ErrorDeviceNotConnected;
    case DidAbort:
    case DidReset:
        return ErrorRequestAborted;
    default:
        return ErrorIoDevice;
    }
    const unsigned driverByte = driverStatus & 0x0F;
    if (driverByte == DriverOk || driverByte == DriverSense)
        return ErrorSuccess;
    return driverByte == DriverTimeout ? ErrorSemTimeout : ErrorIoDevice;
}

namespace Linux {

int RunSgIo(int fd, PassThroughRequest& request, uint32_t& systemError, int deviceType) {
    if (const uint32_t refusal = RefusalOf(request, deviceType); refusal != ErrorSuccess) {
        systemError = refusal;
        return 0;
    }
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.cmd_len = request.CdbLength;
    io.cmdp = request.Cdb;
    io.mx_sb_len =
        static_cast<unsigned char>(std::min<size_t>(request.SenseInfoLength, sizeof request.SenseData));
    io.sbp = request.SenseData;
    // "Unspecified" lets a Windows driver choose the direction; here it means no data at all.
    if (request.DataIn == ScsiIoctlDataIn && request.DataTransferLength != 0 &&
        request.DataBuffer != nullptr) {
        io.dxfer_direction = SG_DXFER_FROM_DEV;
        io.dxfer_len = request.DataTransferLength;
        io.dxferp = request.DataBuffer;
    } else {
        io.dxfer_direction = SG_DXFER_NONE;
    }
    io.timeout = request.TimeOutValue >= UINT_MAX / 1000 ? UINT_MAX : request.TimeOutValue * 1000;

    // Not retried on EINTR: the command may already have reached the unit.
    if (::ioctl(fd, SG_IO, &io) < 0) {
        systemError = SystemErrorFromErrno(errno);
        return 0;
    }
    if (const uint32_t error = SystemErrorFromSgStatus(io.host_status, io.driver_status);
        error != ErrorSuccess) {
        systemError = error;
        return 0;
    }
    request.ScsiStatus = io.status;
    // Transferred = requested - residual, kept within what was asked even if a driver misreports.
    const int64_t resid = std::clamp<int64_t>(io.resid, 0, io.dxfer_len);
    request.DataTransferLength = static_cast<uint32_t>(io.dxfer_len - resid);
    request.SenseInfoLength = io.sb_len_wr;
    systemError = ErrorSuccess;
    return 1;
}

} // namespace Linux
} // namespace DeviceAccess
