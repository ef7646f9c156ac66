#include "DeviceIcons.h"

#include <QStyle>

namespace DiskLensApp {

namespace {

struct IconSource {
    const char* themeName;
    QStyle::StandardPixmap stock;
};

IconSource SourceOf(ListIcon icon) {
    switch (icon) {
    case ListIcon::Computer:
        return {"computer", QStyle::SP_ComputerIcon};
    case ListIcon::DiskGroup:
        return {"drive-harddisk", QStyle::SP_DriveHDIcon};
    case ListIcon::OpticalGroup:
        return {"drive-optical", QStyle::SP_DriveCDIcon};
    case ListIcon::TapeGroup:
        return {"media-tape", QStyle::SP_DriveFDIcon};
    case ListIcon::OtherGroup:
        return {"drive-removable-media", QStyle::SP_DriveNetIcon};
    case ListIcon::Command:
        return {"network-wired", QStyle::SP_CommandLink};
    }
    return {"", QStyle::SP_FileIcon};
}

} // namespace

ListIcon GroupIcon(DeviceGroup group) {
    switch (group) {
    case GroupDisks:
        return ListIcon::DiskGroup;
    case GroupOptical:
        return ListIcon::OpticalGroup;
    case GroupTapes:
        return ListIcon::TapeGroup;
    default:
        return ListIcon::OtherGroup;
    }
}

QIcon LoadListIcon(ListIcon icon, const QStyle* style) {
    static const bool fallbackSet = [] {
        // Without a desktop session Qt looks only in hicolor, which has no device icons; Adwaita
        // has them and falls back to hicolor itself.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)fallbackSet;
    const IconSource source = SourceOf(icon);
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(source.themeName));
    if (!themed.isNull())
        return themed;
    return style != nullptr ? style->standardIcon(source.stock) : QIcon();
}

} // namespace DiskLensApp
