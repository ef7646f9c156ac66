// Geometry of the field view with fixed metrics: label 60, bit 30, row 20, title 20 pixels. The
// CDB grid then starts at x 4, y 35; the bit columns at x 64; the value column at x 304.
#include "CDBFieldIndex.h"
#include "CDBPaintLayout.h"
#include "FixedFieldsView.h"

#include <gtest/gtest.h>

namespace {

using namespace GraphicsEngine;
using DatabaseEngine::CLSFieldWnd;
using DatabaseEngine::CLSFieldWndArray;

// The grid is 4 + 331 pixels wide with 4 pixels left on the right, and 331 = 60 label + 8 × 30
// bits + 30 value column + 1 closing line, so FitToWidth lands exactly on 30 and every x in the
// cases below steps by 30 from 64.
constexpr int kClientWidth = 339; // leaves exactly 30 pixels per bit column

// FromText takes the first number for the label and minimum bit width (1.5 × 40 = 60, 0.4 × 40 =
// 16), the second for the row height (1.25 × 16 = 20) and the third as the title height;
// FitToWidth then replaces the bit width.
CCDBPaintMetrics TestMetrics() {
    CCDBPaintMetrics metrics = CCDBPaintMetrics::FromText(40, 16, 20);
    metrics.FitToWidth(kClientWidth);
    return metrics;
}

// Only the bit positions are set; name, value and highlight keep their defaults.
CLSFieldWnd Field(int32_t startByte, int32_t startBit, int32_t endByte, int32_t endBit) {
    CLSFieldWnd field;
    field.m_nStartByte = startByte;
    field.m_nStartBit = startBit;
    field.m_nEndByte = endByte;
    field.m_nEndBit = endBit;
    return field;
}

// A CDB section whose three length members all equal cdbLength and which has fields, and an empty
// data section; scroll moves everything up by that many pixels.
CCDBPaintLayout CdbLayout(int32_t cdbLength, int scroll = 0) {
    return CCDBPaintLayout(TestMetrics(), kClientWidth, scroll, {cdbLength, cdbLength, cdbLength, true}, {});
}

TEST(PaintMetrics, ComeFromTheFontsAndTheClientWidth) {
    const CCDBPaintMetrics metrics = CCDBPaintMetrics::FromText(45, 15, 19);
    EXPECT_EQ(metrics.m_nLabelWidth, 67);  // 1.5 x 45, rounded down
    EXPECT_EQ(metrics.m_nMinBitWidth, 18); // 0.4 x 45
    EXPECT_EQ(metrics.m_nRowHeight, 18);   // 1.25 x 15
    EXPECT_EQ(metrics.m_nTitleHeight, 19);
    // Until FitToWidth runs, the bit width equals the label width.
    EXPECT_EQ(metrics.m_nBitWidth, 67);

    struct Case {
        int clientWidth;
        int bitWidth;
    };
    // 67 + 33 + 8 + 1 = 109 pixels are not bit columns.
    for (const Case& c : {Case{109 + 8 * 50, 50}, Case{109 + 8 * 50 + 7, 50}, Case{109 + 8 * 18, 18},
                          Case{200, 18}, Case{0, 18}, Case{-50, 18}}) {
        // Each case starts from the same unfitted metrics. Widths round down to whole pixels (109
        // + 407 still gives 50), and any width leaving less than 8 × 18 for the bits, including 0
        // and negatives, falls back to the 18-pixel minimum.
        CCDBPaintMetrics sized = metrics;
        sized.FitToWidth(c.clientWidth);
        EXPECT_EQ(sized.m_nBitWidth, c.bitWidth) << "client width " << c.clientWidth;
    }
}

// Zero font sizes would give rows and columns of no size; the test requires at least 1 pixel for
// each.
TEST(PaintMetrics, DegenerateFontsStillGiveAGrid) {
    const CCDBPaintMetrics metrics = CCDBPaintMetrics::FromText(0, 0, 0);
    EXPECT_GE(metrics.m_nRowHeight, 1);
    EXPECT_GE(metrics.m_nMinBitWidth, 1);
}

// Expected FieldBox outcome for one field: whether it needs a non-rectangular outline, its box and
// tooltip rectangles, and whether the value column is outlined with it.
struct BoxCase {
    const char* what;
    CLSFieldWnd field;
    bool shape;
    QRect box;
    QRect tip;
    bool valueOutline;
};

// Lets gtest print a failing case by its name instead of the struct's bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.what;
}

class FieldBoxTest : public ::testing::TestWithParam<BoxCase> {};

// Rows start at y 75 (grid at 35 plus two 20-pixel header rows) and are 20 apart, so byte n's row
// top is 75 + 20n; bit b sits at x 64 + (7 − b) × 30. Boxes are one pixel wider and taller than
// their cells, e.g. one bit is 31 × 21.
TEST_P(FieldBoxTest, FollowsTheBits) {
    const BoxCase& c = GetParam();
    const CCDBPaintLayout layout = CdbLayout(6);
    const CCDBFieldBox box = layout.FieldBox(layout.Cdb(), c.field);
    ASSERT_TRUE(box.bValid);
    EXPECT_EQ(box.bShape, c.shape);
    EXPECT_EQ(box.rcBox, c.box);
    EXPECT_EQ(box.rcTip, c.tip);
    EXPECT_EQ(box.bValueOutline, c.valueOutline);
    // In these cases only the rectangles that end at bit 0 carry a value outline; the value column
    // starts at x 304, right after bit 0's column at 274.
    if (c.valueOutline) {
        EXPECT_EQ(box.rcValueOutline, c.box.adjusted(0, 0, 30, 0)); // over the whole value column
    }
}

// TwentyOneBitShape covers byte 1 bits 4–0 (x 154–304) plus all of bytes 2 and 3, so its tip is
// rows 2–3: y 115, height 2 × 20 + 1. EightBitsWithoutAWholeRow runs from byte 1 bit 3 (x 184) to
// byte 2 bit 4, whose column also ends at x 184: its box is the 1-pixel line where the two rows
// meet, and its tip is empty at row 2's top.
INSTANTIATE_TEST_SUITE_P(Boxes, FieldBoxTest,
                         ::testing::Values(
                             // One column wide at the right end of row 1, and taking in the value column.
                             BoxCase{"OneBitAtByte1Bit0", Field(1, 0, 1, 0), false, QRect(274, 95, 31, 21),
                                     QRect(274, 95, 31, 21), true},
                             BoxCase{"ThreeBitsInsideAByte", Field(4, 4, 4, 2), false,
                                     QRect(154, 155, 91, 21), QRect(154, 155, 91, 21), false},
                             BoxCase{"SixteenBitsOverTwoRows", Field(3, 7, 4, 0), false,
                                     QRect(64, 135, 241, 41), QRect(64, 135, 241, 41), true},
                             // The tooltip area of a shape is its whole rows only: rows 2 and 3 here ...
                             BoxCase{"TwentyOneBitShape", Field(1, 4, 3, 0), true, QRect(154, 95, 151, 61),
                                     QRect(64, 115, 241, 41), false},
                             // ... and none at all for a field that fills no row.
                             BoxCase{"EightBitsWithoutAWholeRow", Field(1, 3, 2, 4), true,
                                     QRect(184, 95, 1, 41), QRect(64, 115, 241, 0), false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(FieldBox, TwentyOneBitShapeHasItsEightCorners) {
    const CCDBPaintLayout layout = CdbLayout(6);
    const CCDBFieldBox box = layout.FieldBox(layout.Cdb(), Field(1, 4, 3, 0));
    // The outline runs clockwise from bit 4 of row 1 at (154, 95) along the top to the right edge,
    // down to row 3's bottom at 155, back along it to x 64, up to row 2's top at 115 and across to
    // x 154; (304, 135), where row 3 begins on the same right edge, is listed twice.
    const std::array<QPoint, 8> corners = {QPoint(154, 95),  QPoint(304, 95),  QPoint(304, 135),
                                           QPoint(304, 135), QPoint(304, 155), QPoint(64, 155),
                                           QPoint(64, 115),  QPoint(154, 115)};
    EXPECT_EQ(box.ptShape, corners);
    EXPECT_EQ(box.rcFirstRow, QRect(154, 95, 151, 21));
    EXPECT_EQ(box.rcLastRow, QRect(64, 135, 241, 21));
    // The band is rows 1 and 2 across the bit columns: y 95 to 135, x 64 to 305.
    EXPECT_EQ(box.rcBand, QRect(64, 95, 241, 40));
    EXPECT_TRUE(box.rcTip.contains(QPoint(70, 120)));
    EXPECT_FALSE(box.rcTip.contains(QPoint(200, 100))); // row 1 is shared with other fields
}

TEST(FieldBox, PositionsTheGridCannotShowAreNotLaidOut) {
    const CCDBPaintLayout layout = CdbLayout(6);
    // Rejected in turn: unset positions, bit 8, a start bit below the end bit within one byte, an
    // end byte before the start byte, and an end byte at kMaxGridRows.
    for (const CLSFieldWnd& field : {Field(-1, -1, -1, -1), Field(2, 8, 2, 0), Field(2, 3, 2, 5),
                                     Field(3, 7, 2, 0), Field(0, 7, kMaxGridRows, 0)})
        EXPECT_FALSE(layout.FieldBox(layout.Cdb(), field).bValid)
            << field.m_nStartByte << "." << field.m_nStartBit << "-" << field.m_nEndByte << "."
            << field.m_nEndBit;
}

TEST(PaintLayout, StacksTitlesAndGrids) {
    const CCDBPaintLayout layout(TestMetrics(), kClientWidth, 0, {6, 6, 6, true}, {10, 10, 10, true});
    EXPECT_EQ(layout.Cdb().rcTitle, QRect(4, 5, 331, 20));
    EXPECT_EQ(layout.Cdb().rcGrid, QRect(4, 35, 331, 161)); // 6 rows + 2 header rows, + 1
    // The data title starts 20 pixels below the CDB grid's bottom at 196, and each grid 10 pixels
    // below its title's top plus height; 246 + (10 + 2) × 20 + 1 = 487 is the content bottom.
    EXPECT_EQ(layout.Data().rcTitle, QRect(4, 216, 331, 20));
    EXPECT_EQ(layout.Data().rcGrid, QRect(4, 246, 331, 241));
    EXPECT_EQ(layout.ContentBottom(), 487);

    const CCDBPaintLayout scrolled(TestMetrics(), kClientWidth, 100, {6, 6, 6, true}, {10, 10, 10, true});
    // Scrolling moves the rectangles up by the scroll amount without changing their sizes.
    EXPECT_EQ(scrolled.Data().rcGrid, layout.Data().rcGrid.translated(0, -100));
}

TEST(PaintLayout, DataWithoutFieldsIsOneRowForTheRawDataNote) {
    const CCDBPaintLayout layout(TestMetrics(), kClientWidth, 0, {6, 6, 6, true}, {96, 0, 0, false});
    ASSERT_TRUE(layout.Data().bPresent);
    EXPECT_FALSE(layout.Data().bHasFields);
    // Bytes without fields keep the title but get a single 20-pixel row and no header rows.
    EXPECT_EQ(layout.Data().rcGrid.height(), 20);

    const CCDBPaintLayout noData(TestMetrics(), kClientWidth, 0, {6, 6, 6, true}, {0, 0, 0, false});
    EXPECT_FALSE(noData.Data().bPresent);
    // Without data the content ends at the CDB grid's bottom, 35 + 161.
    EXPECT_EQ(noData.ContentBottom(), 196);
}

TEST(PaintLayout, CoveredBytesBeyondTheDataGetRowsThatScrollIntoView) {
    // Fields reach byte 5 of 4 returned bytes: six rows, and the grid is tall enough for them, so
    // they neither run into what follows nor fall outside the scroll range.
    const CCDBPaintLayout layout(TestMetrics(), kClientWidth, 0, {6, 6, 6, true}, {4, 6, 6, true});
    // nRows follows the covered length and nLength the returned bytes; the grid height comes from
    // rows, not bytes.
    EXPECT_EQ(layout.Data().nRows, 6);
    EXPECT_EQ(layout.Data().nLength, 4);
    EXPECT_EQ(layout.Data().rcGrid.height(), (6 + 2) * 20 + 1);
    // RowTop of row 6 is the bottom line of row 5, and the content includes that line.
    EXPECT_EQ(layout.ContentBottom(), layout.RowTop(layout.Data(), 6) + 1);

    const CCDBPaintLayout cdbShort(TestMetrics(), kClientWidth, 0, {6, 8, 8, true}, {4, 4, 4, true});
    // A CDB covered to byte 8 of 6 likewise pushes the data title below its eighth row.
    EXPECT_GE(cdbShort.Data().rcTitle.y(), cdbShort.RowTop(cdbShort.Cdb(), 8) + 1);
}

TEST(PaintLayout, WithoutCdbFieldsTheContentIsTheNotFoundBand) {
    const CCDBPaintLayout layout(TestMetrics(), 500, 0, {3, 0, 0, false}, {});
    EXPECT_FALSE(layout.Cdb().bPresent);
    // With no CDB fields the content is a full-width band at y 20, 20 + 10 × 20 = 220 pixels tall.
    EXPECT_EQ(layout.Content(), QRect(0, 20, 500, 20 + 10 * 20));
}

TEST(PaintLayout, RowsMeetingASpan) {
    const CCDBPaintLayout layout = CdbLayout(10); // row i spans y 75 + 20i .. 95 + 20i inclusive
    struct Case {
        int top, bottom, first, end;
    };
    // The top is inclusive and the bottom exclusive, the result being [first, end): 0..75 stops
    // before row 0's first pixel, 95..96 takes y 95 that rows 0 and 1 share, 96..115 stops before
    // row 2 at 115, and spans past the grid clamp to rows 0–10.
    for (const Case& c : {Case{0, 75, 0, 0}, Case{0, 76, 0, 1}, Case{95, 96, 0, 2}, Case{96, 115, 1, 2},
                          Case{100, 160, 1, 5}, Case{260, 1000, 9, 10}, Case{-500, 5000, 0, 10}})
        EXPECT_EQ(layout.RowsMeeting(layout.Cdb(), c.top, c.bottom), std::make_pair(c.first, c.end))
            << c.top << ".." << c.bottom;
}

// Query takes an inclusive row range and returns list indices, each once and in list order; "bad"
// (index 3) is never returned, and EndRow is the highest end byte plus one. 30..36 meets b at its
// end, 35, and c at its start, 36; 37..40 meets c's end and a; 1000 and above is past every field.
TEST(FieldIndex, FindsEveryFieldMeetingTheRowsOnceInListOrder) {
    CLSFieldWndArray fields;
    DiskLensTest::AddBox(fields, "page", "", 0, 7, 999, 0); // spans every chunk
    DiskLensTest::AddBox(fields, "a", "", 40, 7, 40, 0);
    DiskLensTest::AddBox(fields, "b", "", 10, 7, 35, 0);
    DiskLensTest::AddBox(fields, "bad", "", -1, -1, -1, -1);
    DiskLensTest::AddBox(fields, "c", "", 36, 3, 37, 4);
    CCDBFieldIndex index;
    index.Build(fields);
    EXPECT_EQ(index.EndRow(), 1000);

    struct Case {
        int32_t first, last;
        std::vector<int32_t> found;
    };
    for (const Case& c :
         {Case{0, 9, {0}}, Case{30, 36, {0, 2, 4}}, Case{37, 40, {0, 1, 4}}, Case{500, 600, {0}},
          Case{990, 5000, {0}}, Case{1000, 1200, {}}, Case{-10, -1, {}}}) {
        std::vector<int32_t> found;
        index.Query(c.first, c.last, found);
        EXPECT_EQ(found, c.found) << c.first << ".." << c.last;
    }
}

} // namespace
