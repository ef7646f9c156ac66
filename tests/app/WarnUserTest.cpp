// The warning before anything is sent: which typed answers let the user through.
#include "DlgWarnUser.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using DiskLensApp::CDlgWarnUser;

struct Answer {
    const char* name;
    const char* typed; // exactly what the user types, quotation marks included
    bool accepted;
};

// Test names carry the case; CTest shows the parameter as this.
void PrintTo(const Answer& value, std::ostream* out) {
    *out << value.name;
}

class WarnUserAnswerTest : public ::testing::TestWithParam<Answer> {};

TEST_P(WarnUserAnswerTest, OkAndEnterFollowTheAnswer) {
    CDlgWarnUser dialog;
    dialog.show();
    ASSERT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClicks(dialog.AnswerEdit(), QString::fromUtf8(GetParam().typed));
    // The answer box shows capitals whatever is typed.
    EXPECT_EQ(dialog.AnswerEdit()->text(), QString::fromUtf8(GetParam().typed).toUpper());
    EXPECT_EQ(dialog.OkButton()->isEnabled(), GetParam().accepted);

    QTest::keyClick(dialog.AnswerEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, GetParam().accepted);
    EXPECT_EQ(dialog.isVisible(), !GetParam().accepted);
}

const Answer kAnswers[] = {
    {"LowerCaseYes", "yes", true},
    {"DoubleQuotedYes", "\"YES\"", true},
    {"ApostrophesAroundMixedCase", "'Yes'", true},
    {"TrailingSpaces", "YES   ", true},
    {"LeadingSpaces", "  yes", true},
    {"QuotesInsideApostrophes", "'\"YES\"'", true},
    {"ApostrophesInsideQuotesStay", "\"'YES'\"", false},
    {"ExclamationMark", "YES!", false},
    {"SpacedLetters", "Y E S", false},
    {"YesTwice", "YESYES", false},
    {"OnlyQuotes", "\"\"", false},
};
INSTANTIATE_TEST_SUITE_P(Answers, WarnUserAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WarnUserTest, EnterOnAnEmptyAnswerKeepsTheDialogOpen) {
    CDlgWarnUser dialog;
    dialog.show();
    QTest::keyClick(dialog.AnswerEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST(WarnUserTest, ErasingTheYesDisablesOkAgain) {
    CDlgWarnUser dialog;
    dialog.show();
    QTest::keyClicks(dialog.AnswerEdit(), QStringLiteral("YES"));
    ASSERT_TRUE(dialog.OkButton()->isEnabled());
    QTest::keyClick(dialog.AnswerEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.accept(); // OK by any road is refused while the answer is not yes
    EXPECT_TRUE(dialog.isVisible());
}

TEST(WarnUserTest, CancelCloses) {
    CDlgWarnUser dialog;
    dialog.show();
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
