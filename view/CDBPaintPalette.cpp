#include "CDBPaintPalette.h"

#include "disklens/FieldWnd.h"

namespace GraphicsEngine {

QColor ColorFromRef(uint32_t ref) {
    return QColor(ColorRefRed(ref), ColorRefGreen(ref), ColorRefBlue(ref));
}

QColor PaletteColor(PaletteRole role, const QPalette& palette) {
    if (role == ColorWindowText)
        return palette.color(QPalette::Text);
    return ColorFromRef(kColorRefs[role]);
}

QColor HighlightFill(int32_t highlight, int displayDepth) {
    switch (highlight) {
    case DatabaseEngine::Shade1:
        return displayDepth > 8 ? ColorFromRef(kColorRefs[ColorShade1]) : QColor();
    case DatabaseEngine::Shade2:
        return displayDepth > 8 ? ColorFromRef(kColorRefs[ColorShade2]) : QColor();
    case DatabaseEngine::Error:
        return ColorFromRef(kColorRefs[ColorError]);
    case DatabaseEngine::Warning:
        return ColorFromRef(kColorRefs[ColorWarning]);
    default:
        return QColor();
    }
}

} // namespace GraphicsEngine
