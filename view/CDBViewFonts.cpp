#include "CDBViewFonts.h"

#include <QApplication>
#include <QStringList>

namespace GraphicsEngine {

QFont MessageFont() {
    return QApplication::font();
}

QFont BoldFont(const QFont& base) {
    QFont font(base);
    font.setWeight(QFont::Bold);
    return font;
}

QFont ItalicFont(const QFont& base) {
    QFont font(base);
    font.setItalic(true);
    return font;
}

QFont TitleFont() {
    static const bool substituted = [] {
        // Consulted only when no face named Arial exists.
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    font.setFixedPitch(false);
    return font;
}

} // namespace GraphicsEngine
