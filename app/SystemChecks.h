// Whether this machine can run the viewer: a kernel that has SG_IO, access to send commands to
// devices, and a screen large enough for the main dialog.
#pragma once

#include <string>
#include <vector>

namespace DeviceAccess {
class CPlatform;
}

namespace DiskLensApp {

class CSystemChecksLSL {
public:
    // Reads the running kernel's release.
    CSystemChecksLSL();
    explicit CSystemChecksLSL(std::string kernelRelease);

    // SG_IO (v3) came with 2.6; the viewer sends every command through it.
    bool IsSupportedSystem() const { return m_bSupportedSystem; }

    // Whether this user may send commands to this machine's devices: root, or read access to
    // at least one node that enumeration lists (the kernel lets INQUIRY and LOG SENSE through to
    // whoever can open a node; a tape counts through its sg node). Opens and sends nothing.
    static bool IsAdministrator(DeviceAccess::CPlatform& platform,
                                const std::vector<std::string>& extraNodes);

private:
    bool m_bSupportedSystem = false;
};

// "6.1.0-18-amd64" and "2.6.32" have SG_IO; "2.4.37" and text that is no release do not.
bool KernelHasSgIo(const std::string& release);
// The screen must be at least 800 x 600 pixels.
bool IsScreenLargeEnough(int width, int height);

} // namespace DiskLensApp
