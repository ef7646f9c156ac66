// The user's configuration of the viewer.
#pragma once

#include <string>
#include <vector>

class QSettings;
class QString;

namespace DiskLensApp {

// Key of the extra device nodes to list after the ones the system reports: a list,
// "ExtraDeviceNodes=/dev/sg4, /dev/sg7". A quoted string may separate them with ";" instead
// (unquoted, ";" starts a comment in the file).
inline constexpr const char* kExtraNodesKey = "ExtraDeviceNodes";

// The extra device nodes in `settings`, in order; empty pieces are skipped.
std::vector<std::string> ConfiguredDeviceNodes(const QSettings& settings);
// The user's configuration file: DiskLens/disklens.conf in $XDG_CONFIG_HOME, which defaults to
// ~/.config.
QString SettingsFile();
// The extra device nodes of that file.
std::vector<std::string> ConfiguredDeviceNodes();

} // namespace DiskLensApp
