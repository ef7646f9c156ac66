#include "ElevatedRights.h"

#include <sys/auxv.h>
#include <unistd.h>

namespace DiskLensApp {

ProcessRights CurrentProcessRights() {
    ProcessRights rights;
    rights.m_bSecureExecution = ::getauxval(AT_SECURE) != 0;
    rights.m_nUid = ::getuid();
    rights.m_nEffectiveUid = ::geteuid();
    rights.m_nGid = ::getgid();
    rights.m_nEffectiveGid = ::getegid();
    return rights;
}

std::string ElevatedRightsRefusal(const std::string& program, const ProcessRights& rights) {
    // AT_SECURE covers file capabilities, which leave the ids alone; the ids cover a process
    // that changed them after exec without dropping them.
    if (!rights.m_bSecureExecution && rights.m_nUid == rights.m_nEffectiveUid &&
        rights.m_nGid == rights.m_nEffectiveGid)
        return {};
    return program +
           ": refusing to run with rights raised by a setuid or setgid bit or a file capability: "
           "whoever starts it could have it load code of their choosing with those rights.\n"
           "Run it as root (sudo or pkexec), or give your user read access to the device nodes "
           "(group disk, cdrom or tape) and remove the bit or capability (chmod u-s,g-s; setcap -r).\n";
}

} // namespace DiskLensApp
