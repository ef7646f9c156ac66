// disklens-cli: list devices, send a command, decode offline, capture a replay file.
#include "Cli.h"
#include "ElevatedRights.h"
#include "disklens/device/DecoderLibraries.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    if (const std::string refusal =
            DiskLensApp::ElevatedRightsRefusal("disklens-cli", DiskLensApp::CurrentProcessRights());
        !refusal.empty()) {
        std::cerr << refusal << std::flush;
        // No exit handlers or destructors either: nothing more runs with the raised rights.
        std::_Exit(DiskLensCli::ExitUsage);
    }
#ifndef DISKLENS_NO_DECODER_LIBRARIES
    DeviceAccess::InstallDecoderLibraryLoader();
#endif
    const bool color = isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
    const bool progress = isatty(STDERR_FILENO) == 1;
    return DiskLensCli::RunCli(argc, argv, std::cout, std::cerr, color, progress);
}
