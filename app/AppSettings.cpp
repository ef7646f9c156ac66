#include "AppSettings.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

namespace DiskLensApp {

std::vector<std::string> ConfiguredDeviceNodes(const QSettings& settings) {
    const QVariant value = settings.value(QLatin1String(kExtraNodesKey));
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

std::vector<std::string> ConfiguredDeviceNodes() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("DiskLens"),
                             QStringLiteral("disklens"));
    return ConfiguredDeviceNodes(settings);
}

} // namespace DiskLensApp
