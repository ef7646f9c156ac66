#include "AppSettings.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace DiskLensApp {

namespace {

// A list value of `key`: comma-separated, or ";"-separated inside one quoted string.
std::vector<std::string> ListSetting(const QSettings& settings, const char* key) {
    const QVariant value = settings.value(QLatin1String(key));
    // A value with commas reads back as a list; a quoted one may hold ";"-separated nodes.
    QStringList pieces;
    for (const QString& item : value.toStringList())
        pieces += item.split(QLatin1Char(';'));
    std::vector<std::string> nodes;
    for (const QString& piece : pieces) {
        const QString node = piece.trimmed();
        if (!node.isEmpty())
            nodes.push_back(QFile::encodeName(node).toStdString());
    }
    return nodes;
}

} // namespace

std::vector<std::string> ConfiguredDeviceNodes(const QSettings& settings) {
    return ListSetting(settings, kExtraNodesKey);
}

std::vector<std::string> ConfiguredIscsiUrls(const QSettings& settings) {
    return ListSetting(settings, kIscsiLunsKey);
}

std::vector<std::string> ConfiguredIscsiUrls() {
    const QSettings settings(SettingsFile(), QSettings::IniFormat);
    return ConfiguredIscsiUrls(settings);
}

QString SettingsFile() {
    // Named outright: QSettings' own user-scope name would end in ".ini", not the documented name.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/DiskLens/disklens.conf");
}

std::vector<std::string> ConfiguredDeviceNodes() {
    const QSettings settings(SettingsFile(), QSettings::IniFormat);
    return ConfiguredDeviceNodes(settings);
}

} // namespace DiskLensApp
