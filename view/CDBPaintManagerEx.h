// The field view's pointer, wheel and keyboard handling: which field is under the pointer, the
// tooltip that shows its full text and findings, wheel scrolling, the keyboard focus, and moving
// the selection between fields with the keys.
#pragma once

#include "CDBPaintManager.h"

#include <QImage>
#include <QString>
#include <functional>
#include <string>

class QAction;
class QKeySequence;

namespace GraphicsEngine {

class CCDBPaintManagerEx : public CCDBPaintManager {
    Q_OBJECT

public:
    explicit CCDBPaintManagerEx(QWidget* parent = nullptr);

    // What the view copies and saves.
    enum class Form {
        Field, // the selected field: name, value and findings
        Text,  // the whole decode as the command line prints it
        Json,  // the whole decode as the command line's JSON
        Hex,   // the CDB and data bytes, in the form replay files and the command line read
        Png,   // the whole content as a picture (save only)
    };
    // The text of a form; empty when there is nothing to show it of (no selection, no decode).
    QString FormText(Form form) const;
    // Puts a form's text on the clipboard; false when there is nothing to copy.
    bool Copy(Form form);
    // Writes a form to a file; false and a reason in `error` when it cannot.
    bool SaveAs(Form form, const QString& path, QString& error);
    // The whole content, not only the part on screen, painted at the window's width; a null
    // image when there is nothing to show or it would be too tall for one picture.
    QImage RenderContent();
    // The next field after field `after` (wrapping round) whose name or value holds `text`,
    // case ignored; -1 when none does.
    int FindField(const QString& text, int after) const;
    // Finds and selects the next field for `text`; false when none holds it.
    bool FindNext(const QString& text);
    const QString& FindText() const { return m_strFind; }

    // How long a tip stays up: long enough to read a page of findings.
    static constexpr int kTipVisibleMs = 30000;

    // The field under a point of the client area: the first CDB field whose tooltip area holds
    // it, else the first such data field; null when there is none.
    DatabaseEngine::CLSFieldWnd* FieldAt(const QPoint& point);
    const DatabaseEngine::CLSFieldWnd* HoverField() const { return m_pHoverField; }
    // The tip as it was last activated: its text and the area it stays up in.
    bool IsTipActive() const { return m_bTipActive; }
    const QString& TipText() const { return m_strTipText; }
    const QRect& TipRect() const { return m_rcTip; }

    // The field a vertical move from field `from` lands on: in the nearest row above (step -1)
    // or below (+1) that has fields of the same grid, the one nearest to the middle of the bits
    // `from` has in the row it leaves. Past the grid's first or last row the move goes on to
    // the previous or next field number, which crosses between the CDB and the data; -1 when
    // there is none.
    int FieldInNextRow(int from, int step);

protected:
    void BeginDecode() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // The whole decode in the command line's text or JSON form; empty for a view that does not
    // decode itself.
    virtual std::string WholeDecode(bool json) const;

private:
    DatabaseEngine::CLSFieldWnd* FieldAtIn(const CCDBPaintLayout& layout, const CCDBGridArea& area,
                                           DatabaseEngine::CLSFieldWndArray& fields,
                                           const CCDBFieldIndex& index, const QPoint& point);
    void HoverChanged(DatabaseEngine::CLSFieldWnd* field, const QPoint& point);
    void HideTip();
    // The first field whose box is on screen, for arrow keys pressed without a selection.
    int FirstFieldOnScreen();

    QAction* AddAction(const QString& text, const QKeySequence& keys, std::function<void()> run);
    void AskFind();
    void AskSave(Form form);
    void UpdateActions();

    DatabaseEngine::CLSFieldWnd* m_pHoverField = nullptr;
    QString m_strFind;
    QAction* m_pCopyField = nullptr;
    QAction* m_pCopyText = nullptr;
    QAction* m_pCopyJson = nullptr;
    QAction* m_pCopyHex = nullptr;
    QAction* m_pFind = nullptr;
    QAction* m_pSaveText = nullptr;
    QAction* m_pSaveJson = nullptr;
    QAction* m_pSavePng = nullptr;
    bool m_bTipActive = false;
    QString m_strTipText;
    QRect m_rcTip;
    std::vector<int32_t> m_arrCandidates;
};

// The tip as rich text: the field's texts come from the device, and must never be taken for
// markup; line breaks are kept and nothing is wrapped.
QString TooltipMarkup(const QString& text);

} // namespace GraphicsEngine
