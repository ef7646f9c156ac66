// The view's colours under light and dark palettes: every text colour against every fill it is
// drawn on keeps a contrast ratio of at least 4.5:1, the WCAG level for body text.
#include "CDBPaintPalette.h"
#include "FixedFieldsView.h"
#include "disklens/FieldWnd.h"
#include "support/DecodeFixture.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace GraphicsEngine;

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& colour) {
    // sRGB channels in 0..1 are linearised, below the threshold by division and above by the power
    // curve, e.g. 0.5 → (0.555 / 1.055)^2.4 ≈ 0.214.
    auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// Symmetric in its arguments; it runs from 1 for equal colours to 21 for white on black, (1 +
// 0.05) / (0 + 0.05).
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text and WindowText get the same colour, so each palette has a single text colour.
QPalette WithWindow(const QColor& window, const QColor& base, const QColor& text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

struct NamedPalette {
    const char* name;
    QPalette palette;
    bool dark;
};

// Two light and two dark palettes, each with its expected dark flag; index 2, the plain dark one,
// is reused by the painting test.
std::vector<NamedPalette> Palettes() {
    return {
        {"light", WithWindow(QColor(0xEF, 0xEF, 0xEF), Qt::white, Qt::black), false},
        {"light, grey text",
         WithWindow(QColor(0xF0, 0xF0, 0xF0), QColor(0xFA, 0xFA, 0xFA), QColor(0x30, 0x30, 0x30)), false},
        {"dark", WithWindow(QColor(0x35, 0x35, 0x35), QColor(0x2A, 0x2A, 0x2A), Qt::white), true},
        {"dark, grey text",
         WithWindow(QColor(0x20, 0x20, 0x20), QColor(0x1A, 0x1A, 0x1A), QColor(0xDC, 0xDC, 0xDC)), true},
    };
}

TEST(PaletteContrast, EveryTextOnEveryFillIsReadable) {
    for (const NamedPalette& p : Palettes()) {
        // IsDarkPalette has to agree with each palette's flag.
        EXPECT_EQ(IsDarkPalette(p.palette), p.dark) << p.name;
        const std::pair<std::string, QColor> base{"base", p.palette.color(QPalette::Base)};
        // Field fills are the base colour and the four highlight fills HighlightFill derives from
        // the palette, each with the same 32.
        const std::vector<std::pair<std::string, QColor>> fieldFills = {
            base,
            {"shade 1", HighlightFill(DatabaseEngine::Shade1, 32, p.palette)},
            {"shade 2", HighlightFill(DatabaseEngine::Shade2, 32, p.palette)},
            {"error", HighlightFill(DatabaseEngine::Error, 32, p.palette)},
            {"warning", HighlightFill(DatabaseEngine::Warning, 32, p.palette)},
        };
        // Names, values and "(MSB)" go in the fields; the window text also on the header band
        // and the byte-number cells.
        std::vector<std::pair<std::string, QColor>> textFills = fieldFills;
        // The header colours are added only to the window text's fills; value and title are
        // checked against the field fills alone.
        textFills.push_back({"header top", PaletteColor(ColorHeaderTop, p.palette)});
        textFills.push_back({"byte number cell", PaletteColor(ColorHeaderBottom, p.palette)});
        const std::vector<std::tuple<std::string, QColor, std::vector<std::pair<std::string, QColor>>>>
            pairs = {
                {"window text", PaletteColor(ColorWindowText, p.palette), textFills},
                {"value", PaletteColor(ColorValue, p.palette), fieldFills},
                {"title", PaletteColor(ColorTitle, p.palette), fieldFills},
            };
        // Every text colour is paired with each of its fills, and a failure names the palette,
        // both colours and their hex values.
        for (const auto& [textName, text, fills] : pairs)
            for (const auto& [fillName, fill] : fills)
                EXPECT_GE(ContrastRatio(text, fill), 4.5)
                    << p.name << ": " << textName << " " << text.name().toStdString() << " on " << fillName
                    << " " << fill.name().toStdString();
    }
}

TEST(PaletteContrast, TheViewPaintsWithItsPalette) {
    // A dark palette on the widget: the background, the window text and the fills follow it.
    DiskLensTest::FixedFieldsView view;
    // Palettes()[2] is the plain dark palette.
    const QPalette dark = Palettes()[2].palette;
    view.setPalette(dark);
    view.resize(500, 300);
    view.show();
    const DiskLensTest::Bytes cdb = DiskLensTest::HexBytes("12 01 00 00 60 00");
    // One field over byte 0, bits 7 to 0, with the Error highlight, so its fill can be sampled.
    DiskLensTest::AddBox(view.cdbFields, "Operation Code", "12h", 0, 7, 0, 0, DatabaseEngine::Error,
                         "ERROR:  x");
    view.SetCommand(cdb.data(), 6, nullptr, 0);
    view.Decode(true);
    // Painting goes into an image the size of the viewport.
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view.PaintClient(painter, image.rect());
    const CCDBPaintLayout layout = view.Layout();
    const QRect box = layout.FieldBox(layout.Cdb(), view.CdbFields().GetAt(0)).rcBox;
    // Near the bottom-left corner, below the grid, only the background shows, and it has to be the
    // palette's Base.
    EXPECT_EQ(image.pixelColor(1, image.height() - 2), dark.color(QPalette::Base));
    // Two pixels in from the box's corner skips its outline and lands on the fill.
    EXPECT_EQ(image.pixelColor(box.topLeft() + QPoint(2, 2)), HighlightFill(DatabaseEngine::Error, 32, dark));

    // Without a command, the message is drawn in the palette's text colour.
    view.SetCommand(nullptr, 0, nullptr, 0);
    view.Decode(true);
    view.SetWindowText(QStringLiteral("WWWWWWWW"));
    // Magenta is neither Base nor Text here, so every pixel counted below comes from this paint.
    image.fill(Qt::magenta);
    view.PaintClient(painter, image.rect());
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            textPixels += image.pixelColor(x, y) == dark.color(QPalette::Text);
    EXPECT_GT(textPixels, 0);
}

} // namespace
