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

// Key of the iSCSI LUNs to list after the machine's own devices: a list of URLs,
// "IscsiLuns=iscsi://san.example/iqn.2001-04.com.example:array/1, iscsi://...". CHAP secrets are
// best left out of the file: libiscsi takes them from LIBISCSI_CHAP_USERNAME and
// LIBISCSI_CHAP_PASSWORD.
inline constexpr const char* kIscsiLunsKey = "IscsiLuns";

// The extra device nodes in `settings`, in order; empty pieces are skipped.
std::vector<std::string> ConfiguredDeviceNodes(const QSettings& settings);
// The user's configuration file: DiskLens/disklens.conf in $XDG_CONFIG_HOME, which defaults to
// ~/.config.
QString SettingsFile();
// The extra device nodes of that file.
std::vector<std::string> ConfiguredDeviceNodes();
// The iSCSI LUN URLs in `settings` (and in that file), in order; empty pieces are skipped.
std::vector<std::string> ConfiguredIscsiUrls(const QSettings& settings);
std::vector<std::string> ConfiguredIscsiUrls();

} // namespace DiskLensApp
