#include "SystemChecks.h"

#include "disklens/device/Platform.h"

#include <cstdint>
#include <sys/utsname.h>
#include <unistd.h>

namespace DiskLensApp {

namespace {

std::string RunningKernelRelease() {
    struct utsname name {};
    if (::uname(&name) != 0)
        return {};
    return name.release;
}

// The leading decimal number of `text` from `pos`; -1 when there is none.
int ReadNumber(const std::string& text, size_t& pos) {
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9')
        return -1;
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (value > 100000)
            return -1;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return value;
}

} // namespace

CSystemChecksLSL::CSystemChecksLSL() : CSystemChecksLSL(RunningKernelRelease()) {}

CSystemChecksLSL::CSystemChecksLSL(std::string kernelRelease)
    : m_bSupportedSystem(KernelHasSgIo(kernelRelease)) {}

bool CSystemChecksLSL::IsAdministrator(DeviceAccess::CPlatform& platform,
                                       const std::vector<std::string>& extraNodes) {
    return ::geteuid() == 0 || platform.CanReachAnyDevice(extraNodes);
}

bool KernelHasSgIo(const std::string& release) {
    size_t pos = 0;
    const int major = ReadNumber(release, pos);
    if (major < 0)
        return false;
    if (major != 2)
        return major > 2;
    if (pos >= release.size() || release[pos] != '.')
        return false;
    ++pos;
    return ReadNumber(release, pos) >= 6;
}

bool IsScreenLargeEnough(int width, int height) {
    return width > 799 && height > 599;
}

} // namespace DiskLensApp
