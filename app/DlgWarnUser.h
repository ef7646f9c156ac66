// The warning shown before the viewer sends anything to a device: the user must type YES.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace DiskLensApp {

// The answer test: white space trimmed, apostrophes then double quotation marks removed from the
// end and then the start, upper case; yes when that leaves exactly YES.
bool IsAnswerYes(const QString& answer);

class CDlgWarnUser : public QDialog {
    Q_OBJECT

public:
    explicit CDlgWarnUser(QWidget* parent = nullptr);

    bool IsAnswerYes() const;

    QLineEdit* AnswerEdit() const { return m_pAnswer; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QLabel* Heading() const { return m_pHeading; }

public slots:
    // OK and Enter close the dialog only on a yes.
    void accept() override;

private:
    void OnAnswerChange();

    QLabel* m_pHeading = nullptr;
    QLineEdit* m_pAnswer = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};

} // namespace DiskLensApp
