// The user's configuration of the viewer.
#pragma once

#include <string>
#include <vector>

class QSettings;

namespace DiskLensApp {

// Key of the extra device nodes to list after the ones the system reports: a list,
// "ExtraDeviceNodes=/dev/sg4, /dev/sg7". A quoted string may separate them with ";" instead
// (unquoted, ";" starts a comment in the file).
inline constexpr const char* kExtraNodesKey = "ExtraDeviceNodes";

// The extra device nodes in `settings`, in order; empty pieces are skipped.
std::vector<std::string> ConfiguredDeviceNodes(const QSettings& settings);
// The same from the user's own configuration (~/.config/DiskLens/disklens.conf).
std::vector<std::string> ConfiguredDeviceNodes();

} // namespace DiskLensApp
