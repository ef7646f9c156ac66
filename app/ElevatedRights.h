// Both programs refuse to run with rights their user was not given by a real root login: a
// setuid or setgid bit, or a file capability. Such a program would load code its caller chooses
// (Qt's platform and image plugins, from paths in the environment or beside the binary) with
// those rights. Root itself is fine: root can do all of that anyway.
#pragma once

#include <string>
#include <sys/types.h>

namespace DiskLensApp {

// What the kernel and the process say about the rights this process runs with.
struct ProcessRights {
    bool m_bSecureExecution = false; // getauxval(AT_SECURE): the kernel raised rights at exec
    uid_t m_nUid = 0, m_nEffectiveUid = 0;
    gid_t m_nGid = 0, m_nEffectiveGid = 0;
};

ProcessRights CurrentProcessRights();

// Empty when `program` may run with `rights`; otherwise the message that says why it does not.
std::string ElevatedRightsRefusal(const std::string& program, const ProcessRights& rights);

} // namespace DiskLensApp
