#include "SystemChecks.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace DiskLensApp {

namespace {

constexpr int kCapSysRawIo = 17; // linux/capability.h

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

bool CSystemChecksLSL::IsAdministrator() {
    if (::geteuid() == 0)
        return true;
    std::ifstream file("/proc/self/status");
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    return HasRawIoCapability(text.str());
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

bool HasRawIoCapability(const std::string& procStatus) {
    std::istringstream lines(procStatus);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("CapEff:", 0) != 0)
            continue;
        const std::string hex = line.substr(7);
        size_t used = 0;
        try {
            const uint64_t mask = std::stoull(hex, &used, 16);
            return used > 0 && ((mask >> kCapSysRawIo) & 1u) != 0;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

bool IsScreenLargeEnough(int width, int height) {
    return width > 799 && height > 599;
}

} // namespace DiskLensApp
