// disklens-cli as a function, so tests drive it exactly as a user does.
#pragma once

#include <ostream>

namespace DiskLensCli {

// Exit status: 0 decoded (findings do not change it), 1 the device or the command failed,
// 2 bad usage or bad input. `color` paints grid highlights; `progress` (standard error is a
// terminal) shows a progress line while a capture runs.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool color,
           bool progress = false);

enum ExitStatus : int {
    ExitDecoded = 0,
    ExitFailed = 1,
    ExitUsage = 2,
};

} // namespace DiskLensCli
