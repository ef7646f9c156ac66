// Text decisions of field boxes, measured with a font whose every character is 10 pixels wide
// and 12 high, so widths are exact.
#include "CDBFieldText.h"
#include "CDBPaintManagerEx.h"
#include "CDBPaintPalette.h"

#include <gtest/gtest.h>

namespace {

using namespace GraphicsEngine;
using DatabaseEngine::CLSFieldWnd;

class FixedMeasure : public CCDBTextMeasure {
public:
    int Width(const QString& text) const override { return 10 * static_cast<int>(text.size()); }
    int Height() const override { return 12; }
};

const FixedMeasure kMeasure;

CLSFieldWnd Field(const char* name, const char* value, int32_t startByte, int32_t startBit, int32_t endByte,
                  int32_t endBit) {
    CLSFieldWnd field;
    field.m_strName = name;
    field.m_strValue = value;
    field.m_nStartByte = startByte;
    field.m_nStartBit = startBit;
    field.m_nEndByte = endByte;
    field.m_nEndBit = endBit;
    return field;
}

TEST(CutFront, KeepsTheEndBehindAnEllipsis) {
    struct Case {
        QString text;
        int width;
        QString shown;
    };
    const QString huge = QString(100000, QLatin1Char('A')) + QStringLiteral("0123456");
    for (const Case& c : {Case{"0100h", 50, "0100h"}, Case{"0100h", 49, "...h"}, Case{"0100h", 30, "..."},
                          Case{"0100h", 10, "..."}, Case{"", 0, ""}, Case{huge, 100, "...0123456"}})
        EXPECT_EQ(CutFront(c.text, c.width, kMeasure), c.shown)
            << c.text.left(20).toStdString() << " in " << c.width;
}

TEST(PlaceLine, CentresNameAndValueThatFit) {
    const CCDBFieldTextPlacement placement = PlaceLine(QRect(0, 0, 200, 20), "Name = ", "Value", kMeasure);
    EXPECT_TRUE(placement.bFits);
    EXPECT_EQ(placement.name.strText, "Name = ");
    EXPECT_EQ(placement.name.rcText, QRect(40, 0, 70, 20));
    EXPECT_EQ(placement.value.strText, "Value");
    EXPECT_EQ(placement.value.rcText, QRect(110, 0, 50, 20));

    const CCDBFieldTextPlacement nameOnly = PlaceLine(QRect(0, 0, 200, 20), "Reserved", "", kMeasure);
    EXPECT_TRUE(nameOnly.bFits);
    EXPECT_EQ(nameOnly.name.rcText, QRect(60, 0, 80, 20));
}

TEST(PlaceLine, TooWideShowsTheEndsOfValueAndName) {
    const CCDBFieldTextPlacement placement =
        PlaceLine(QRect(0, 0, 150, 20), "Allocation Length = ", "0100h", kMeasure);
    EXPECT_FALSE(placement.bFits);
    EXPECT_EQ(placement.value.strText, "0100h");
    EXPECT_EQ(placement.value.rcText, QRect(100, 0, 50, 20));
    EXPECT_EQ(placement.value.nAlign, Qt::AlignRight);
    EXPECT_EQ(placement.name.strText, "...ngth = ");
    EXPECT_EQ(placement.name.rcText, QRect(0, 0, 100, 20));

    // A value wider than the box takes all of it; the name gets no room.
    const CCDBFieldTextPlacement valueOnly =
        PlaceLine(QRect(0, 0, 100, 20), "Serial Number = ", "0123456789ABCDEFh", kMeasure);
    EXPECT_EQ(valueOnly.value.strText, "...ABCDEFh");
    EXPECT_EQ(valueOnly.value.rcText, QRect(0, 0, 100, 20));
    EXPECT_EQ(valueOnly.name.rcText.width(), 0);
}

// With the fixed metrics of the layout tests: bit columns from x 64 to 304, rows 20 high from
// y 75 on.
CCDBPaintLayout TestLayout() {
    CCDBPaintMetrics metrics = CCDBPaintMetrics::FromText(40, 16, 20);
    metrics.FitToWidth(339);
    return CCDBPaintLayout(metrics, 339, 0, {8, 8, 8, true}, {});
}

struct MarkerCase {
    const char* what;
    CLSFieldWnd field;
    bool fits, msb, lsb;
};

void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.what;
}

class MarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerTest, MarkTheEndsWhereThereIsRoom) {
    const MarkerCase& c = GetParam();
    const CCDBPaintLayout layout = TestLayout();
    const CCDBFieldBox box = layout.FieldBox(layout.Cdb(), c.field);
    const CCDBFieldTextPlacement placement = PlaceFieldText(box, c.field, kMeasure);
    EXPECT_EQ(placement.bFits, c.fits);
    EXPECT_EQ(placement.bMsb, c.msb);
    EXPECT_EQ(placement.bLsb, c.lsb);
    // Markers stay over the field's own rows and bit columns, clear of its text.
    const QRect rows(64, box.rcBox.y(), 241, box.rcBox.height());
    if (placement.bMsb) {
        EXPECT_FALSE(placement.rcMsb.intersects(placement.rcUsed));
        EXPECT_TRUE(rows.contains(placement.rcMsb));
    }
    if (placement.bLsb) {
        EXPECT_FALSE(placement.rcLsb.intersects(placement.rcUsed));
        EXPECT_TRUE(rows.contains(placement.rcLsb));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MarkerTest,
    ::testing::Values(
        MarkerCase{"OneRowNeverMarked", Field("Len", "1h", 1, 7, 1, 0), true, false, false},
        // Two rows: "(MSB)" and "(LSB)" when the text leaves room for both beside it ...
        MarkerCase{"TwoRowsWithRoom", Field("Len", "1h", 3, 7, 4, 0), true, true, true},
        // ... and none when it does not ...
        MarkerCase{"TwoRowsCrowded", Field("Allocation Length", "0100h", 3, 7, 4, 0), false, false, false},
        // ... while over three rows the text sits between them.
        MarkerCase{"ThreeRowsAlways", Field("Allocation Length", "0100h", 2, 7, 4, 0), false, true, true},
        // A two-row shape puts the text in its first row, where "(MSB)" would overlap it.
        MarkerCase{"TwoRowShapeDropsTheCoveredMarker", Field("F", "1h", 1, 3, 2, 4), true, false, true},
        MarkerCase{"ThreeRowShape", Field("F", "1h", 1, 4, 3, 0), true, true, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PlaceFieldText, TwoRowShapeUsesItsWiderRow) {
    const CCDBPaintLayout layout = TestLayout();
    // Bits 1..0 of byte 1 and 7..2 of byte 2: the last row is wider.
    const CLSFieldWnd field = Field("F", "1h", 1, 1, 2, 2);
    const CCDBFieldBox box = layout.FieldBox(layout.Cdb(), field);
    const CCDBFieldTextPlacement placement = PlaceFieldText(box, field, kMeasure);
    EXPECT_TRUE(box.rcLastRow.contains(placement.rcUsed));
}

TEST(TooltipText, NameValueAndFindings) {
    CLSFieldWnd field = Field("Allocation Length", "0100h", 3, 7, 4, 0);
    EXPECT_EQ(TooltipText(field), "Allocation Length = 0100h");
    field.m_strMessage = "ERROR:  Firmware bug detected.  One.\n\nWARNING:  Two.";
    EXPECT_EQ(TooltipText(field),
              "Allocation Length = 0100h\r\n\r\nERROR:  Firmware bug detected.  One.\n\nWARNING:  Two.");
    field.m_strValue.clear();
    field.m_strMessage.clear();
    EXPECT_EQ(TooltipText(field), "Allocation Length");
}

TEST(TooltipText, CutAt1024CharactersNeverInsideAPair) {
    CLSFieldWnd field = Field("Vendor Specific", "", 0, 7, 0, 0);
    field.m_strMessage = std::string(2000, 'x');
    EXPECT_EQ(TooltipText(field).size(), kTooltipMaxChars);

    // "Vendor Specific\r\n\r\n" is 19 characters; a four-byte UTF-8 character (two UTF-16 units)
    // then straddles the cut.
    field.m_strMessage = std::string(kTooltipMaxChars - 19 - 1, 'x') + "\xF0\x9F\x98\x80";
    const QString text = TooltipText(field);
    EXPECT_EQ(text.size(), kTooltipMaxChars - 1);
    EXPECT_FALSE(text.back().isHighSurrogate());
}

TEST(TooltipMarkup, DeviceTextIsNeverMarkup) {
    const QString markup = TooltipMarkup(QStringLiteral("Vendor = <b>ACME</b>\r\n\r\nERROR:  a & b"));
    EXPECT_TRUE(markup.contains("&lt;b&gt;ACME&lt;/b&gt;"));
    EXPECT_TRUE(markup.contains("a &amp; b"));
    EXPECT_TRUE(markup.contains("\n\nERROR"));
    EXPECT_FALSE(markup.contains("\r"));
    EXPECT_TRUE(markup.contains("white-space:pre"));
}

TEST(HighlightFill, MapsHighlightsToTheirColours) {
    struct Case {
        int32_t highlight;
        int depth;
        QColor fill;
    };
    for (const Case& c :
         {Case{0, 32, QColor()}, Case{1, 32, QColor(0xD3, 0xE5, 0xFF)}, Case{2, 24, QColor(0xD3, 0xFF, 0xE5)},
          Case{1, 8, QColor()}, Case{2, 8, QColor()}, Case{3, 8, QColor(0xFF, 0xD0, 0xD0)},
          Case{4, 32, QColor(0xFF, 0xFF, 0xD0)}, Case{9, 32, QColor()}})
        EXPECT_EQ(HighlightFill(c.highlight, c.depth), c.fill) << c.highlight << " at depth " << c.depth;
}

} // namespace
