#include "CDBPaintManagerEx.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

namespace GraphicsEngine {

using DatabaseEngine::CLSFieldWnd;
using DatabaseEngine::CLSFieldWndArray;

namespace {

// The highest and lowest bit a field has in one of its rows.
std::pair<int32_t, int32_t> BitsInRow(const CLSFieldWnd& field, int32_t row) {
    const int32_t high = row == field.m_nStartByte ? field.m_nStartBit : 7;
    const int32_t low = row == field.m_nEndByte ? field.m_nEndBit : 0;
    return {high, low};
}

} // namespace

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
    // A click on a field selects it and one beside the fields clears the selection; the right
    // button selects the field its menu will act on, and leaves the selection otherwise.
    if (button == Qt::LeftButton || button == Qt::RightButton) {
        const int number = FieldNumber(FieldAt(event->position().toPoint()));
        if (number >= 0 || button == Qt::LeftButton)
            SelectField(number);
    }
    event->accept();
}

int CCDBPaintManagerEx::FirstFieldOnScreen() {
    const CCDBPaintLayout layout = Layout();
    for (const auto& [area, index, base] :
         {std::tuple(&layout.Cdb(), &CdbIndex(), 0),
          std::tuple(&layout.Data(), &DataIndex(), CdbFields().GetCount())}) {
        if (!area->bHasFields)
            continue;
        const auto [first, end] = layout.RowsMeeting(*area, 0, viewport()->height());
        m_arrCandidates.clear();
        if (first < end)
            index->Query(first, end - 1, m_arrCandidates);
        for (int32_t position : m_arrCandidates) {
            const CCDBFieldBox box = layout.FieldBox(*area, *FieldByNumber(base + position));
            if (box.bValid && box.rcBox.top() >= 0)
                return base + position;
        }
    }
    return FieldCount() > 0 ? 0 : -1;
}

int CCDBPaintManagerEx::FieldInNextRow(int from, int step) {
    const CLSFieldWnd* field = FieldByNumber(from);
    if (field == nullptr)
        return -1;
    const int cdbCount = CdbFields().GetCount();
    const bool inCdb = from < cdbCount;
    const CLSFieldWndArray& fields = inCdb ? CdbFields() : DataFields();
    const CCDBFieldIndex& index = inCdb ? CdbIndex() : DataIndex();
    const int base = inCdb ? 0 : cdbCount;
    if (IsLaidOutField(*field)) {
        const int32_t leaving = step < 0 ? field->m_nStartByte : field->m_nEndByte;
        const auto [high, low] = BitsInRow(*field, leaving);
        const int32_t middle = (high + low) / 2;
        for (int32_t row = leaving + step; row >= 0 && row < index.EndRow(); row += step) {
            m_arrCandidates.clear();
            index.Query(row, row, m_arrCandidates);
            int best = -1;
            int32_t bestDistance = INT32_MAX;
            for (int32_t position : m_arrCandidates) {
                const CLSFieldWnd& other = fields.GetAt(position);
                if (base + position == from || other.m_nStartByte > row || other.m_nEndByte < row)
                    continue;
                const auto [otherHigh, otherLow] = BitsInRow(other, row);
                const int32_t distance =
                    middle > otherHigh ? middle - otherHigh : (middle < otherLow ? otherLow - middle : 0);
                if (distance < bestDistance) {
                    best = base + position;
                    bestDistance = distance;
                }
            }
            if (best >= 0)
                return best;
        }
    }
    const int next = from + step;
    return next >= 0 && next < FieldCount() ? next : -1;
}

void CCDBPaintManagerEx::keyPressEvent(QKeyEvent* event) {
    const int count = FieldCount();
    const int selected = SelectedField();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    QScrollBar* bar = verticalScrollBar();
    auto select = [&](int number) {
        if (number >= 0 && number < count)
            SelectField(number);
    };
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        HideTip();
        if (selected < 0) {
            select(FirstFieldOnScreen());
            break;
        }
        const int key = event->key();
        const int step = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1;
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            select(selected + step);
        else
            select(FieldInNextRow(selected, step));
        // A field that is already selected may have been scrolled away: bring it back.
        ScrollToField(SelectedField());
        break;
    }
    case Qt::Key_Home:
        if (control)
            select(0);
        bar->setValue(bar->minimum());
        break;
    case Qt::Key_End:
        if (control)
            select(count - 1);
        else
            bar->setValue(bar->maximum());
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    default:
        CCDBPaintManager::keyPressEvent(event);
        return;
    }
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
