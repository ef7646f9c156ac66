// The field view's pointer, wheel and keyboard handling: which field is under the pointer, the
// tooltip that shows its full text and findings, wheel scrolling, the keyboard focus, and moving
// the selection between fields with the keys.
#pragma once

#include "CDBPaintManager.h"

#include <QString>

namespace GraphicsEngine {

class CCDBPaintManagerEx : public CCDBPaintManager {
    Q_OBJECT

public:
    explicit CCDBPaintManagerEx(QWidget* parent = nullptr);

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

private:
    DatabaseEngine::CLSFieldWnd* FieldAtIn(const CCDBPaintLayout& layout, const CCDBGridArea& area,
                                           DatabaseEngine::CLSFieldWndArray& fields,
                                           const CCDBFieldIndex& index, const QPoint& point);
    void HoverChanged(DatabaseEngine::CLSFieldWnd* field, const QPoint& point);
    void HideTip();
    // The first field whose box is on screen, for arrow keys pressed without a selection.
    int FirstFieldOnScreen();

    DatabaseEngine::CLSFieldWnd* m_pHoverField = nullptr;
    bool m_bTipActive = false;
    QString m_strTipText;
    QRect m_rcTip;
    std::vector<int32_t> m_arrCandidates;
};

// The tip as rich text: the field's texts come from the device, and must never be taken for
// markup; line breaks are kept and nothing is wrapped.
QString TooltipMarkup(const QString& text);

} // namespace GraphicsEngine
