// Whether this machine can run the viewer: a kernel that has SG_IO, rights to send commands to
// devices, and a screen large enough for the main dialog.
#pragma once

#include <string>

namespace DiskLensApp {

class CSystemChecksLSL {
public:
    // Reads the running kernel's release.
    CSystemChecksLSL();
    explicit CSystemChecksLSL(std::string kernelRelease);

    // SG_IO (v3) came with 2.6; the viewer sends every command through it.
    bool IsSupportedSystem() const { return m_bSupportedSystem; }

    // Effective uid 0, or CAP_SYS_RAWIO in the effective set: what the kernel asks of a process
    // that sends commands it does not know to be harmless.
    static bool IsAdministrator();

private:
    bool m_bSupportedSystem = false;
};

// "6.1.0-18-amd64" and "2.6.32" have SG_IO; "2.4.37" and text that is no release do not.
bool KernelHasSgIo(const std::string& release);
// True when the CapEff line of /proc/<pid>/status text holds CAP_SYS_RAWIO.
bool HasRawIoCapability(const std::string& procStatus);
// The screen must be at least 800 x 600 pixels.
bool IsScreenLargeEnough(int width, int height);

} // namespace DiskLensApp
