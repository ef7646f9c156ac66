#include "CDBViewFonts.h"

#include <QApplication>
#include <QFontInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace GraphicsEngine;

TEST(ViewFonts, TitlesUseArialOrAFaceWithItsMetrics) {
    // Any other sans face would be wider or narrower, and titles would be cut where they should
    // not be.
    const QFontInfo info(TitleFont());
    EXPECT_THAT(info.family().toStdString(), ::testing::AnyOf("Arial", "Liberation Sans", "Arimo"));
    EXPECT_TRUE(info.bold());
    EXPECT_EQ(info.pointSize(), 12);
}

TEST(ViewFonts, FieldFontsFollowTheApplicationFont) {
    const QFont base = MessageFont();
    EXPECT_EQ(base, QApplication::font());
    EXPECT_EQ(BoldFont(base).weight(), QFont::Bold);
    EXPECT_EQ(BoldFont(base).family(), base.family());
    EXPECT_TRUE(ItalicFont(base).italic());
    EXPECT_EQ(ItalicFont(base).pointSizeF(), base.pointSizeF());
}

} // namespace
