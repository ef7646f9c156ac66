// The colours of the field view. They are kept as COLORREF values (0x00BBGGRR), the form in
// which the view's colours were first defined, and converted once at the edge. A second table
// serves dark palettes; in both, every text colour keeps a contrast of at least 4.5:1 (WCAG) to
// every fill it is drawn on.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace GraphicsEngine {

enum PaletteRole : int {
    ColorTitle = 0,        // grid titles, "(MSB)" and "(LSB)"
    ColorGridOutline = 1,  // outer outline of a grid
    ColorGridLine = 2,     // grid lines and field outlines
    ColorHeaderTop = 3,    // header band gradient, top line
    ColorHeaderBottom = 4, // header band gradient, bottom line; byte-number cells
    ColorShade1 = 5,
    ColorShade2 = 6,
    ColorError = 7,
    ColorWarning = 8,
    ColorWindowText = 9, // byte and bit numbers, field names: the platform's window text
    ColorValue = 10,     // hexadecimal byte values and field values
    ColorSelection = 11, // the selected field's outline: the platform's highlight
};

inline constexpr uint32_t kColorRefs[] = {
    0x800000, 0xCF9365, 0xCF9365, 0xFFC091, 0xFFF2E9, 0xFFE5D3,
    0xE5FFD3, 0xD0D0FF, 0xD0FFFF, 0x000000, 0x006400, 0xD77800,
};

// For palettes whose window is dark: light text colours, dark fills of the same hues.
inline constexpr uint32_t kDarkColorRefs[] = {
    0xFFC39C, 0xC69C7A, 0x997A5F, 0x6F4A2B, 0x3E2B1B, 0x4B331F,
    0x334B1F, 0x1E1E5E, 0x0F4248, 0xE0E0E0, 0x8FE08F, 0xFFB366,
};

constexpr int ColorRefRed(uint32_t ref) {
    return static_cast<int>(ref & 0xFF);
}
constexpr int ColorRefGreen(uint32_t ref) {
    return static_cast<int>((ref >> 8) & 0xFF);
}
constexpr int ColorRefBlue(uint32_t ref) {
    return static_cast<int>((ref >> 16) & 0xFF);
}
constexpr uint32_t MakeColorRef(int red, int green, int blue) {
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

// Channel by channel from `from` to `to`, `step` of `steps` of the way, truncated.
constexpr uint32_t BlendColorRef(uint32_t from, uint32_t to, int step, int steps) {
    auto channel = [&](int a, int b) { return steps <= 0 ? a : a + (b - a) * step / steps; };
    return MakeColorRef(channel(ColorRefRed(from), ColorRefRed(to)),
                        channel(ColorRefGreen(from), ColorRefGreen(to)),
                        channel(ColorRefBlue(from), ColorRefBlue(to)));
}

// The two shades of repeated items sit three quarters of the way down the header gradient, so
// they read as part of the same family of blues; the second swaps green and blue for contrast.
static_assert(kColorRefs[ColorShade1] ==
              BlendColorRef(kColorRefs[ColorHeaderTop], kColorRefs[ColorHeaderBottom], 3, 4));
static_assert(kColorRefs[ColorShade2] == MakeColorRef(ColorRefRed(kColorRefs[ColorShade1]),
                                                      ColorRefBlue(kColorRefs[ColorShade1]),
                                                      ColorRefGreen(kColorRefs[ColorShade1])));
static_assert(kDarkColorRefs[ColorShade1] ==
              BlendColorRef(kDarkColorRefs[ColorHeaderTop], kDarkColorRefs[ColorHeaderBottom], 3, 4));
static_assert(kDarkColorRefs[ColorShade2] == MakeColorRef(ColorRefRed(kDarkColorRefs[ColorShade1]),
                                                          ColorRefBlue(kDarkColorRefs[ColorShade1]),
                                                          ColorRefGreen(kDarkColorRefs[ColorShade1])));

QColor ColorFromRef(uint32_t ref);
// True for a palette whose window is darker than mid grey: the dark table serves it.
bool IsDarkPalette(const QPalette& palette);
// The table of colours that serves a palette.
const uint32_t* ColorRefsFor(const QPalette& palette);
// The colour of a palette role; ColorWindowText and ColorSelection follow the widget's palette.
QColor PaletteColor(PaletteRole role, const QPalette& palette);
// The fill of a field's box for its highlight, or an invalid colour for none. The two shades
// need more than 256 colours to be told apart from the background, so they are dropped on
// displays of 8 bits or fewer.
QColor HighlightFill(int32_t highlight, int displayDepth, const QPalette& palette = QPalette());

} // namespace GraphicsEngine
