#include "DlgWarnUser.h"

#include "DialogUnits.h"
#include "GlobalAppData.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QValidator>

namespace DiskLensApp {

namespace {

// The answer box shows what is typed in capitals, as an upper-case edit control does.
class CUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

QString RemoveTrailing(QString text, QChar c) {
    while (text.endsWith(c))
        text.chop(1);
    return text;
}

QString RemoveLeading(QString text, QChar c) {
    qsizetype count = 0;
    while (count < text.size() && text[count] == c)
        ++count;
    return text.mid(count);
}

} // namespace

bool IsAnswerYes(const QString& answer) {
    QString text = answer.trimmed();
    text = RemoveLeading(RemoveTrailing(text, QLatin1Char('\'')), QLatin1Char('\''));
    text = RemoveLeading(RemoveTrailing(text, QLatin1Char('"')), QLatin1Char('"'));
    return text.toUpper() == QLatin1String("YES");
}

CDlgWarnUser::CDlgWarnUser(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Application Warning"));
    setFont(DialogFont());
    const CDialogBaseUnits units = DialogBaseUnits(font());
    setFixedSize(DialogSize(units, 297, 177));

    auto* icon = new QLabel(this);
    icon->setGeometry(DialogRect(units, 7, 7, 21, 20));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pHeading = new QLabel(QStringLiteral("Application Warning"), this);
    m_pHeading->setGeometry(DialogRect(units, 37, 10, 228, 14));
    m_pHeading->setFont(CGlobalAppData::Get().GetHeadingFont());

    struct Paragraph {
        int y;
        int height;
        const char* text;
    };
    static constexpr Paragraph kParagraphs[] = {
        {27, 18,
         "This application retrieves information from your storage devices by sending them Command "
         "Descriptor Blocks (CDBs)."},
        {52, 18,
         "All of the commands we send are fully defined by the various standards and are "
         "*non-destructive*."},
        {77, 25,
         "However, you should be aware that there are some devices and controllers with firmware / driver "
         "bugs that can cause issues.  In a worst case scenario, this could lead to a system crash, "
         "Windows instability, or even data loss."},
        {111, 18,
         "Unfortunately, we cannot control what your hardware / firmware / miniport driver may do.  Please "
         "type in \"YES\" if you still want to run this software?"},
    };
    for (const Paragraph& paragraph : kParagraphs) {
        auto* label = new QLabel(QString::fromUtf8(paragraph.text), this);
        label->setGeometry(DialogRect(units, 38, paragraph.y, 251, paragraph.height));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
    }

    m_pAnswer = new QLineEdit(this);
    m_pAnswer->setGeometry(DialogRect(units, 128, 134, 40, 14));
    m_pAnswer->setValidator(new CUpperCaseValidator(m_pAnswer));
    connect(m_pAnswer, &QLineEdit::textChanged, this, &CDlgWarnUser::OnAnswerChange);

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setGeometry(DialogRect(units, 182, 155, 50, 14));
    m_pOk->setDefault(true);
    m_pOk->setEnabled(false);
    connect(m_pOk, &QPushButton::clicked, this, &CDlgWarnUser::accept);

    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setGeometry(DialogRect(units, 239, 155, 50, 14));
    connect(m_pCancel, &QPushButton::clicked, this, &CDlgWarnUser::reject);

    m_pAnswer->setFocus();
}

bool CDlgWarnUser::IsAnswerYes() const {
    return DiskLensApp::IsAnswerYes(m_pAnswer->text());
}

void CDlgWarnUser::accept() {
    if (IsAnswerYes())
        QDialog::accept();
}

void CDlgWarnUser::OnAnswerChange() {
    m_pOk->setEnabled(IsAnswerYes());
}

} // namespace DiskLensApp
