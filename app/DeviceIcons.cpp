#include "DeviceIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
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
    case ListIcon::IscsiGroup:
        return {"network-server", QStyle::SP_DriveNetIcon};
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
    case GroupIscsi:
        return ListIcon::IscsiGroup;
    default:
        return ListIcon::OtherGroup;
    }
}

namespace {

QIcon ResolveListIcon(const IconSource& source, const QStyle* style) {
    static const bool fallbackSet = [] {
        // Without a desktop session Qt looks only in hicolor, which has no device icons; Adwaita
        // has them and falls back to hicolor itself.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)fallbackSet;
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(source.themeName));
    if (!themed.isNull())
        return themed;
    return style != nullptr ? style->standardIcon(source.stock) : QIcon();
}

// Finding an icon in the themes reads their index files and looks through their folders, a fifth
// of the viewer's start-up; this engine does it when the icon is first drawn or measured, which
// for the lists is after the window is on screen.
class DeferredListIcon : public QIconEngine {
public:
    DeferredListIcon(IconSource source, const QStyle* style) : m_source(source), m_style(style) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Resolved().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Resolved().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Resolved().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Resolved().availableSizes(mode, state);
    }
    QString iconName() override { return QString::fromLatin1(m_source.themeName); }
    // Lists ask whether an entry has an icon as the entry is added; a role always has one (the
    // style's stock icon at worst), so the answer needs no look-up.
    bool isNull() override { return m_resolved && m_icon.isNull(); }
    QIconEngine* clone() const override { return new DeferredListIcon(*this); }

private:
    const QIcon& Resolved() {
        if (!m_resolved) {
            m_icon = ResolveListIcon(m_source, m_style.data());
            m_resolved = true;
        }
        return m_icon;
    }

    IconSource m_source;
    QPointer<const QStyle> m_style;
    QIcon m_icon;
    bool m_resolved = false;
};

} // namespace

QIcon LoadListIcon(ListIcon icon, const QStyle* style) {
    return QIcon(new DeferredListIcon(SourceOf(icon), style));
}

} // namespace DiskLensApp
