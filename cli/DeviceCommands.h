// The commands that talk to devices: list, send and capture, on the machine's devices, a replay
// file, or the built-in sample devices.
#pragma once

#include "Output.h"

#include <ostream>
#include <string>
#include <vector>

namespace DiskLensCli {

struct GlobalOptions {
    std::string replay;
    bool demo = false;
    std::vector<std::string> iscsi; // LUN URLs, in the order given
    std::string iscsiDiscover;      // a portal whose targets' LUNs are listed
    int iscsiTimeOut = 60;          // seconds any network wait may take
};

// With `hold`, the device list stays as it is after printing until standard input ends, as the
// viewer's does while its window is open.
int RunList(const GlobalOptions& global, bool json, bool hold, std::ostream& out, std::ostream& err);
int RunSend(const GlobalOptions& global, const std::string& device, const std::string& command,
            OutputForm form, std::ostream& out, std::ostream& err, bool color);
// Any CDB of the read-only command set, decoded by the full engine; a CDB outside the set is
// refused (exit 2) before anything is opened.
int RunSendCdb(const GlobalOptions& global, const std::string& device, const std::string& cdbHex,
               OutputForm form, std::ostream& out, std::ostream& err, bool color);
// `commands`: empty for the viewer's four commands, "all-safe" for the whole set, or a file.
// Writes the replay file whole or not at all; an existing file is replaced only with `force`.
int RunCapture(const GlobalOptions& global, const std::vector<std::string>& devices, const std::string& file,
               const std::string& commands, bool force, std::ostream& out, std::ostream& err, bool progress);

} // namespace DiskLensCli
