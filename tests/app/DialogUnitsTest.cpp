// Dialog units to pixels, rounded as Windows rounds them.
#include "DialogUnits.h"

#include <gtest/gtest.h>

namespace {

using DiskLensApp::CDialogBaseUnits;
using DiskLensApp::DialogRect;
using DiskLensApp::MulDiv;

TEST(DialogUnitsTest, MulDivRoundsHalvesAwayFromZero) {
    const struct {
        int n, numerator, denominator, expected;
    } cases[] = {
        {505, 6, 4, 758}, // 757.5: truncation would lose the last pixel column
        {7, 13, 8, 11},   // 11.375
        {-505, 6, 4, -758},
        {505, -6, 4, -758},
        {505, 6, -4, -758},
        {0, 6, 4, 0},
        {2000000000, 3, 4, 1500000000}, // the product does not fit in 32 bits
        {5, 6, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.numerator, c.denominator), c.expected)
            << c.n << "*" << c.numerator << "/" << c.denominator;
}

TEST(DialogUnitsTest, EachValueOfARectangleIsConvertedOnItsOwn) {
    // Base units of "MS Shell Dlg" 8 point at 96 dots per inch.
    const CDialogBaseUnits units{6, 13};
    // The display area of the main dialog: 7, 26, 491, 252.
    EXPECT_EQ(DialogRect(units, 7, 26, 491, 252), QRect(11, 42, 737, 410));
    // x 1.5 and width 1.5 both round up; converting x + width would give a right edge one less.
    EXPECT_EQ(DialogRect(units, 1, 0, 1, 8), QRect(2, 0, 2, 13));
}

} // namespace
