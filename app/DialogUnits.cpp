#include "DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace DiskLensApp {

QFont DialogFont() {
    static const bool substituted = [] {
        // "MS Shell Dlg" is a Windows alias; Liberation Sans and Arimo keep the Windows metrics,
        // so the dialogs keep their proportions.
        QFont::insertSubstitutions(QStringLiteral("MS Shell Dlg"),
                                   QStringList{QStringLiteral("Microsoft Sans Serif"),
                                               QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                                               QStringLiteral("Arimo")});
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

CDialogBaseUnits DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int n, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(n) * numerator;
    const int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect DialogRect(const CDialogBaseUnits& units, int x, int y, int width, int height) {
    return QRect(MulDiv(x, units.m_nCx, 4), MulDiv(y, units.m_nCy, 8), MulDiv(width, units.m_nCx, 4),
                 MulDiv(height, units.m_nCy, 8));
}

QSize DialogSize(const CDialogBaseUnits& units, int width, int height) {
    return QSize(MulDiv(width, units.m_nCx, 4), MulDiv(height, units.m_nCy, 8));
}

} // namespace DiskLensApp
