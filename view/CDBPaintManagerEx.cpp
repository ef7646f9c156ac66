#include "CDBPaintManagerEx.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace GraphicsEngine {

using DatabaseEngine::CLSFieldWnd;
using DatabaseEngine::CLSFieldWndArray;

QString TooltipMarkup(const QString& text) {
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped + QStringLiteral("</p>");
}

CCDBPaintManagerEx::CCDBPaintManagerEx(QWidget* parent) : CCDBPaintManager(parent) {}

void CCDBPaintManagerEx::BeginDecode() {
    // The hovered field is about to be deleted with its list.
    m_pHoverField = nullptr;
    HideTip();
    CCDBPaintManager::BeginDecode();
}

CLSFieldWnd* CCDBPaintManagerEx::FieldAtIn(const CCDBPaintLayout& layout, const CCDBGridArea& area,
                                           CLSFieldWndArray& fields, const CCDBFieldIndex& index,
                                           const QPoint& point) {
    if (!area.bHasFields)
        return nullptr;
    // A box's outline reaches one pixel into the next row, so the row above counts too.
    const int32_t row = layout.RowAt(area, point.y());
    m_arrCandidates.clear();
    index.Query(row - 1, row, m_arrCandidates);
    for (int32_t position : m_arrCandidates) {
        CLSFieldWnd& field = fields.GetAt(position);
        const CCDBFieldPlacement placement = PlaceField(layout, area, field);
        if (placement.box.bValid && placement.box.rcTip.contains(point))
            return &field;
    }
    return nullptr;
}

CLSFieldWnd* CCDBPaintManagerEx::FieldAt(const QPoint& point) {
    if (!ShowsGrids())
        return nullptr;
    const CCDBPaintLayout layout = Layout();
    if (CLSFieldWnd* field = FieldAtIn(layout, layout.Cdb(), m_arrCdbFields, CdbIndex(), point))
        return field;
    return FieldAtIn(layout, layout.Data(), m_arrDataFields, DataIndex(), point);
}

void CCDBPaintManagerEx::HideTip() {
    if (m_bTipActive)
        QToolTip::hideText();
    m_bTipActive = false;
}

void CCDBPaintManagerEx::HoverChanged(CLSFieldWnd* field, const QPoint& point) {
    m_pHoverField = field;
    if (field == nullptr || !field->m_bShowTip) {
        HideTip();
        return;
    }
    m_strTipText = TooltipText(*field);
    // The tip stays while the pointer is above the field's bottom edge.
    m_rcTip = QRect(0, 0, viewport()->width(), field->m_rcField.bottom);
    m_bTipActive = true;
    QToolTip::showText(viewport()->mapToGlobal(point), TooltipMarkup(m_strTipText), viewport(), m_rcTip,
                       kTipVisibleMs);
}

void CCDBPaintManagerEx::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    CLSFieldWnd* field = FieldAt(point);
    if (field != m_pHoverField)
        HoverChanged(field, point);
}

void CCDBPaintManagerEx::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton)
        setFocus(Qt::MouseFocusReason);
    event->accept();
}

void CCDBPaintManagerEx::wheelEvent(QWheelEvent* event) {
    // A row per notch, whatever the system's wheel settings. Events without vertical movement
    // (a tilted wheel, the end of a touchpad gesture) are not notches and scroll nothing.
    const int delta = event->angleDelta().y();
    event->accept();
    if (delta == 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + (delta < 0 ? m_metrics.m_nRowHeight : -m_metrics.m_nRowHeight));
    HideTip();
    // The next move looks again: the field under the pointer has moved.
    m_pHoverField = nullptr;
}

void CCDBPaintManagerEx::leaveEvent(QEvent* event) {
    HideTip();
    m_pHoverField = nullptr;
    CCDBPaintManager::leaveEvent(event);
}

} // namespace GraphicsEngine
