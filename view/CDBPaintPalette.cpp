/*
 * Turns the palette tables into QColors. The window colour of the widget's palette chooses between
 * the light and the dark table; window text and selection come straight from the palette, and
 * highlight codes map to box fills.
 */
#include "CDBPaintPalette.h"

#include "disklens/FieldWnd.h"

namespace GraphicsEngine {

QColor ColorFromRef(uint32_t ref) {
    return QColor(ColorRefRed(ref), ColorRefGreen(ref), ColorRefBlue(ref));
}

bool IsDarkPalette(const QPalette& palette) {
    // Lightness runs from 0 to 255. Only the window colour decides, not the text colour.
    return palette.color(QPalette::Window).lightness() < 128;
}

const uint32_t* ColorRefsFor(const QPalette& palette) {
    return IsDarkPalette(palette) ? kDarkColorRefs : kColorRefs;
}

QColor PaletteColor(PaletteRole role, const QPalette& palette) {
    if (role == ColorWindowText)
        return palette.color(QPalette::Text);
    if (role == ColorSelection)
        return palette.color(QPalette::Highlight);
    // Every other role indexes the chosen table directly by its enumerator value.
    return ColorFromRef(ColorRefsFor(palette)[role]);
}

QColor HighlightFill(int32_t highlight, int displayDepth, const QPalette& palette) {
    const uint32_t* refs = ColorRefsFor(palette);
    switch (highlight) {
    case DatabaseEngine::Shade1:
        return displayDepth > 8 ? ColorFromRef(refs[ColorShade1]) : QColor();
    case DatabaseEngine::Shade2:
        return displayDepth > 8 ? ColorFromRef(refs[ColorShade2]) : QColor();
    case DatabaseEngine::Error:
        return ColorFromRef(refs[ColorError]);
    case DatabaseEngine::Warning:
        return ColorFromRef(refs[ColorWarning]);
    default:
        return QColor();
    }
}

} // namespace GraphicsEngine
