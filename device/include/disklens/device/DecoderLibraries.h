// Finding and loading the external decoder libraries: every "*.so" in the folder "plugins" beside
// the running executable. Loading a library runs its code with the program's rights, and the
// viewer may run as root, so only files that nobody but root or the user running the program can
// have written are loaded.
#pragma once

#include "disklens/ExternalDecoders.h"

#include <iosfwd>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace DeviceAccess {

// Empty when a file or folder with `status` may be trusted by a process running with effective
// user `effectiveUid`: owned by root or by that user (only root when the process is root) and
// writable by neither its group nor others. Otherwise why not, e.g. "owned by user 1000".
std::string UntrustedReason(const struct stat& status, uid_t effectiveUid);

// Loads every "*.so" in `folder` (a symbolic link is loaded as its target, sorted by its own
// name) that exports CdbIoControl. A folder or file that fails the ownership rule is skipped with
// one line on `diagnostics` naming it and why; a missing folder, files that are no shared object
// and libraries without CdbIoControl are skipped silently.
DatabaseEngine::CLSPlugInHandlerList LoadDecoderLibraries(const std::string& folder,
                                                          std::ostream& diagnostics);

// "plugins" in the folder of the running executable when there is one (a build tree), otherwise
// the installed plugins folder reached from that folder (../lib/<triplet>/disklens/plugins);
// empty when the executable cannot be found out.
std::string DecoderLibraryFolder();

// Gives the engine's library manager a loader for DecoderLibraryFolder() that reports on stderr.
// The programs call it once, before their first dispatcher.
void InstallDecoderLibraryLoader();

} // namespace DeviceAccess
