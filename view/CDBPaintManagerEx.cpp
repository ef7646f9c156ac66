/*
 * Adds the field view's user-facing behaviour on top of the base paint manager: screen-reader
 * events, the copy, find and save actions with their shortcuts and context menu, hit-testing of
 * fields under the pointer, the tooltip, and keyboard and wheel navigation. Hit-testing, the first
 * field on screen and vertical moves all ask a grid's field index for candidate rows, then check
 * each candidate's placed box. They share m_arrCandidates as a scratch list that each caller
 * clears first. m_pHoverField points into the current field lists, so BeginDecode, the wheel and
 * leaving the view clear it.
 */
#include "CDBPaintManagerEx.h"

#include "CDBViewAccessible.h"
#include "disklens/device/HexBytes.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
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
    // A field's first row starts at its start bit and its last row ends at its end bit; rows
    // between span bits 7 to 0. For a field over bytes 2 to 3 with start bit 3 and end bit 5, row
    // 2 gives (3, 0) and row 3 gives (7, 5).
    const int32_t high = row == field.m_nStartByte ? field.m_nStartBit : 7;
    const int32_t low = row == field.m_nEndByte ? field.m_nEndBit : 0;
    return {high, low};
}

} // namespace

// The text is escaped before the paragraph tag is added, so only the tag is markup. CRLF pairs
// become single newlines, so each break shows once under pre-formatted whitespace.
QString TooltipMarkup(const QString& text) {
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped + QStringLiteral("</p>");
}

CCDBPaintManagerEx::CCDBPaintManagerEx(QWidget* parent) : CCDBPaintManager(parent) {
    // A function-local static runs its initializer once per process, so the factory is installed
    // by the first view constructed and never again; the comma expression yields true to
    // initialize the flag.
    static const bool accessibleInstalled = (QAccessible::installFactory(ViewAccessibleFactory), true);
    (void)accessibleInstalled;
    // A screen reader reads the field the selection moves to, with its findings.
    connect(this, &CCDBPaintManager::selectedFieldChanged, this, [this](int) {
        // Description first, then the value carrying the selected field's text, and a focus event
        // only when the view holds the focus.
        QAccessibleEvent description(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
        QAccessibleValueChangeEvent value(this, FormText(Form::Field));
        QAccessible::updateAccessibility(&value);
        if (hasFocus()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    });
    // Each action calls back into this view through its captured pointer; the Field, Text, Json
    // and Hex forms all go through Copy.
    m_pCopyField = AddAction(tr("&Copy Field"), QKeySequence::Copy, [this] { Copy(Form::Field); });
    m_pCopyText =
        AddAction(tr("Copy Decode as &Text"), QKeySequence(tr("Ctrl+Shift+C")), [this] { Copy(Form::Text); });
    m_pCopyJson =
        AddAction(tr("Copy Decode as &JSON"), QKeySequence(tr("Ctrl+Shift+J")), [this] { Copy(Form::Json); });
    m_pCopyHex =
        AddAction(tr("Copy Bytes as &Hex"), QKeySequence(tr("Ctrl+Shift+H")), [this] { Copy(Form::Hex); });
    m_pFind = AddAction(tr("&Find Field..."), QKeySequence::Find, [this] { AskFind(); });
    m_pSaveText = AddAction(tr("Save as T&ext..."), QKeySequence::Save, [this] { AskSave(Form::Text); });
    m_pSaveJson = AddAction(tr("Save as J&SON..."), {}, [this] { AskSave(Form::Json); });
    m_pSavePng = AddAction(tr("Save as &PNG..."), {}, [this] { AskSave(Form::Png); });
}

QAction* CCDBPaintManagerEx::AddAction(const QString& text, const QKeySequence& keys,
                                       std::function<void()> run) {
    // The action is parented to the view, so it is deleted with it, and adding it to the widget is
    // what makes its shortcut fire.
    auto* action = new QAction(text, this);
    action->setShortcut(keys);
    // The keys work while the view has the focus, and do not clash with the dialog's own.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, std::move(run));
    addAction(action);
    return action;
}

// Copy Field needs a selection and Find needs at least one field; every other action needs the
// decoded grids to be shown.
void CCDBPaintManagerEx::UpdateActions() {
    const bool decoded = ShowsGrids();
    m_pCopyField->setEnabled(SelectedField() >= 0);
    m_pCopyText->setEnabled(decoded);
    m_pCopyJson->setEnabled(decoded);
    m_pCopyHex->setEnabled(decoded);
    m_pFind->setEnabled(FieldCount() > 0);
    m_pSaveText->setEnabled(decoded);
    m_pSaveJson->setEnabled(decoded);
    m_pSavePng->setEnabled(decoded);
}

// States are computed just before the menu opens, so items that would do nothing appear greyed
// out.
void CCDBPaintManagerEx::contextMenuEvent(QContextMenuEvent* event) {
    UpdateActions();
    QMenu menu(this);
    menu.addActions({m_pCopyField, m_pCopyText, m_pCopyJson, m_pCopyHex});
    menu.addSeparator();
    menu.addAction(m_pFind);
    menu.addSeparator();
    menu.addActions({m_pSaveText, m_pSaveJson, m_pSavePng});
    menu.exec(event->globalPos());
    // The shortcuts stay live between menus: each action checks for itself.
    for (QAction* action : actions())
        action->setEnabled(true);
}

// Returns empty here, so the Text and Json forms have nothing to copy or save unless a derived
// view overrides this.
std::string CCDBPaintManagerEx::WholeDecode(bool /*json*/) const {
    return {};
}

QString CCDBPaintManagerEx::FormText(Form form) const {
    switch (form) {
    case Form::Field: {
        // With no field for the selected number the text is empty. Otherwise the result is "name =
        // value\n", followed by a blank line and the message when there are findings.
        const CLSFieldWnd* field = FieldByNumber(SelectedField());
        if (field == nullptr)
            return {};
        QString text = QString::fromStdString(field->m_strName) + " = " +
                       QString::fromStdString(field->m_strValue) + '\n';
        if (!field->m_strMessage.empty())
            text += '\n' + QString::fromStdString(field->m_strMessage) + '\n';
        return text;
    }
    case Form::Text:
    case Form::Json:
        // The whole decode is only offered while the grids are shown.
        return ShowsGrids() ? QString::fromStdString(WholeDecode(form == Form::Json)) : QString();
    case Form::Hex: {
        if (!ShowsGrids())
            return {};
        // "#" lines are comments to the hex readers; sixteen bytes a line, as a dump shows them.
        QString text =
            QStringLiteral("# CDB\n") +
            QString::fromStdString(DeviceAccess::FormatHexBytes(m_pCdb, static_cast<size_t>(m_nCdbLength))) +
            '\n';
        // The CDB goes out as one line, the data in lines of at most sixteen bytes. For 40 data
        // bytes, at = 0, 16, 32 gives counts 16, 16 and min(16, 8) = 8.
        if (m_pData != nullptr && m_nDataLength > 0) {
            text += QStringLiteral("# Data\n");
            for (int32_t at = 0; at < m_nDataLength; at += 16) {
                const auto count = static_cast<size_t>(std::min(16, m_nDataLength - at));
                text += QString::fromStdString(DeviceAccess::FormatHexBytes(m_pData + at, count)) + '\n';
            }
        }
        return text;
    }
    case Form::Png:
        // A picture has no text form; SaveAs takes PNG through RenderContent.
        return {};
    }
    return {};
}

// On empty text the clipboard is left as it was.
bool CCDBPaintManagerEx::Copy(Form form) {
    const QString text = FormText(form);
    if (text.isEmpty())
        return false;
    QApplication::clipboard()->setText(text);
    return true;
}

QImage CCDBPaintManagerEx::RenderContent() {
    if (!ShowsGrids())
        return {};
    // QPainter's raster engine works in 16-bit coordinates: taller pictures it cannot paint.
    constexpr int kMaxPictureHeight = 32767;
    // The picture is as tall as the whole decoded content, taken from the scroll range.
    const int height = DecodedScrollRange();
    if (height <= 0 || height > kMaxPictureHeight)
        return {};
    QImage image(viewport()->width(), height, QImage::Format_RGB32);
    // Painting with the scroll position at zero draws the content from its top. The inner block
    // ends the painter before the old position is restored and the image returned.
    const int scrollPos = m_nScrollPos;
    m_nScrollPos = 0;
    {
        QPainter painter(&image);
        PaintClient(painter, image.rect());
    }
    m_nScrollPos = scrollPos;
    return image;
}

bool CCDBPaintManagerEx::SaveAs(Form form, const QString& path, QString& error) {
    QByteArray bytes;
    // A null image covers both "no grids shown" and "too tall". QSaveFile writes to a temporary
    // file and replaces the target only on commit, so a failed save leaves an existing file
    // unchanged.
    if (form == Form::Png) {
        const QImage image = RenderContent();
        if (image.isNull()) {
            error = tr("The decode is too long for one picture; save it as text or JSON instead.");
            return false;
        }
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            error = tr("Cannot write \"%1\": %2").arg(path, file.errorString());
            return false;
        }
        return true;
    }
    const QString text = FormText(form);
    if (text.isEmpty()) {
        error = tr("There is nothing to save.");
        return false;
    }
    QSaveFile file(path);
    // The text is written as UTF-8; a negative write count is a failure. When open fails, the
    // short-circuit leaves its error string for the message.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        error = tr("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void CCDBPaintManagerEx::AskSave(Form form) {
    // Each form other than PNG and JSON gets the text-file filter.
    const QString filter = form == Form::Png    ? tr("PNG pictures (*.png)")
                           : form == Form::Json ? tr("JSON files (*.json)")
                                                : tr("Text files (*.txt)");
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Decode"), QString(), filter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveAs(form, path, error))
        QMessageBox::warning(this, tr("Save Decode"), error);
}

int CCDBPaintManagerEx::FindField(const QString& text, int after) const {
    const int count = FieldCount();
    if (text.isEmpty() || count == 0)
        return -1;
    // The search starts just after `after`; with no selection (-1) or an out-of-range number it
    // starts at field 0. For 5 fields and after = 3 it checks 4, 0, 1, 2, 3, so the selected field
    // is tried last and a lone match is found again.
    const int start = after >= 0 && after < count ? after + 1 : 0;
    for (int i = 0; i < count; ++i) {
        const int number = (start + i) % count;
        const CLSFieldWnd* field = FieldByNumber(number);
        if (QString::fromStdString(field->m_strName).contains(text, Qt::CaseInsensitive) ||
            QString::fromStdString(field->m_strValue).contains(text, Qt::CaseInsensitive))
            return number;
    }
    return -1;
}

bool CCDBPaintManagerEx::FindNext(const QString& text) {
    // The text is kept even when nothing matches, so the next Find dialog opens with it.
    m_strFind = text;
    const int found = FindField(text, SelectedField());
    if (found < 0)
        return false;
    SelectField(found);
    return true;
}

void CCDBPaintManagerEx::AskFind() {
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("Find Field"), tr("Field name or value:"),
                                               QLineEdit::Normal, m_strFind, &ok);
    // Cancelling or entering nothing does nothing.
    if (!ok || text.isEmpty())
        return;
    if (!FindNext(text))
        QMessageBox::information(this, tr("Find Field"), tr("No field holds \"%1\".").arg(text));
}

void CCDBPaintManagerEx::BeginDecode() {
    // The hovered field is about to be deleted with its list.
    m_pHoverField = nullptr;
    // The tip is hidden before the base class rebuilds the lists, so no tip is left showing text
    // of a deleted field.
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
    // Candidates come back in the index's order, and the first whose tooltip area holds the point
    // wins.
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
    // The CDB grid is tried before the data grid, so where both would match the CDB field is
    // returned.
    if (CLSFieldWnd* field = FieldAtIn(layout, layout.Cdb(), m_arrCdbFields, CdbIndex(), point))
        return field;
    return FieldAtIn(layout, layout.Data(), m_arrDataFields, DataIndex(), point);
}

void CCDBPaintManagerEx::HideTip() {
    // QToolTip is shared by the whole application, so the view hides it only when it showed it
    // itself.
    if (m_bTipActive)
        QToolTip::hideText();
    m_bTipActive = false;
}

void CCDBPaintManagerEx::HoverChanged(CLSFieldWnd* field, const QPoint& point) {
    // The hovered field is stored even when no tip is shown, so mouseMoveEvent calls back only
    // when the field under the pointer changes.
    m_pHoverField = field;
    const CCDBFieldPlacement placement = field != nullptr ? PlacementOf(*field) : CCDBFieldPlacement();
    if (field == nullptr || !ShowsTip(placement, *field)) {
        HideTip();
        return;
    }
    m_strTipText = TooltipText(*field);
    // The tip stays while the pointer is above the field's bottom edge.
    m_rcTip = QRect(0, 0, viewport()->width(), placement.box.rcTip.y() + placement.box.rcTip.height());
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
    // Left, right and middle clicks all move the keyboard focus to the view; other buttons do not.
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
    // The CDB grid is searched first. Data field positions are offset by the CDB field count,
    // because field numbers run through the CDB fields first and the data fields after.
    for (const auto& [area, index, base] :
         {std::tuple(&layout.Cdb(), &CdbIndex(), 0),
          std::tuple(&layout.Data(), &DataIndex(), CdbFields().GetCount())}) {
        if (!area->bHasFields)
            continue;
        const auto [first, end] = layout.RowsMeeting(*area, 0, viewport()->height());
        m_arrCandidates.clear();
        // RowsMeeting gives a half-open range while Query takes an inclusive last row, hence end -
        // 1; an empty range leaves no candidates.
        if (first < end)
            index->Query(first, end - 1, m_arrCandidates);
        for (int32_t position : m_arrCandidates) {
            const CCDBFieldBox box = layout.FieldBox(*area, *FieldByNumber(base + position));
            // A box whose top is above the viewport is only partly visible and is passed over.
            if (box.bValid && box.rcBox.top() >= 0)
                return base + position;
        }
    }
    // With no box starting on screen the first field is used, or -1 when there are no fields.
    return FieldCount() > 0 ? 0 : -1;
}

int CCDBPaintManagerEx::FieldInNextRow(int from, int step) {
    const CLSFieldWnd* field = FieldByNumber(from);
    if (field == nullptr)
        return -1;
    const int cdbCount = CdbFields().GetCount();
    // Field numbers below the CDB count belong to the CDB grid; the rest are data fields, offset
    // by that count.
    const bool inCdb = from < cdbCount;
    const CLSFieldWndArray& fields = inCdb ? CdbFields() : DataFields();
    const CCDBFieldIndex& index = inCdb ? CdbIndex() : DataIndex();
    const int base = inCdb ? 0 : cdbCount;
    if (IsLaidOutField(*field)) {
        // Moving up leaves from the field's first row, moving down from its last.
        const int32_t leaving = step < 0 ? field->m_nStartByte : field->m_nEndByte;
        const auto [high, low] = BitsInRow(*field, leaving);
        // For full bits 7 to 0 the middle is (7 + 0) / 2 = 3.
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
                // Distance is zero when the middle lies within the other field's bits, otherwise
                // the gap to its nearest edge. With middle 3, bits 7 to 5 give 2 and bits 2 to 0
                // give 1. The strict < keeps the first candidate on a tie.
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
    // Fields that are not laid out, and moves past the grid's rows, step by field number instead.
    const int next = from + step;
    return next >= 0 && next < FieldCount() ? next : -1;
}

void CCDBPaintManagerEx::keyPressEvent(QKeyEvent* event) {
    const int count = FieldCount();
    const int selected = SelectedField();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    QScrollBar* bar = verticalScrollBar();
    // Out-of-range numbers are ignored, so Left at field 0, or a vertical move that finds nothing
    // (-1), leaves the selection as it is.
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
            // With nothing selected, an arrow key only selects the first field on screen and does
            // not move from it.
            select(FirstFieldOnScreen());
            break;
        }
        const int key = event->key();
        const int step = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1;
        // Left and Right step by field number, which crosses from the last CDB field to the first
        // data field; Up and Down move by rows.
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
        // Home always scrolls to the top, and Ctrl+Home also selects field 0. End scrolls to the
        // bottom, while Ctrl+End only selects the last field.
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
        // Other keys go to the base class, which decides whether they are accepted.
        CCDBPaintManager::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CCDBPaintManagerEx::wheelEvent(QWheelEvent* event) {
    // A row per notch, whatever the system's wheel settings. Events without vertical movement
    // (a tilted wheel, the end of a touchpad gesture) are not notches and scroll nothing.
    const int delta = event->angleDelta().y();
    // The event is accepted even when it scrolls nothing, so it is not passed on to the parent.
    event->accept();
    if (delta == 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    // A negative delta (wheel turned towards the user) scrolls down by one row height. With a row
    // height of 20 and the bar at 100, one notch down sets 120.
    bar->setValue(bar->value() + (delta < 0 ? Metrics().m_nRowHeight : -Metrics().m_nRowHeight));
    HideTip();
    // The next move looks again: the field under the pointer has moved.
    m_pHoverField = nullptr;
}

void CCDBPaintManagerEx::leaveEvent(QEvent* event) {
    HideTip();
    // Forgetting the hovered field lets the tip show again when the pointer comes back onto the
    // same field.
    m_pHoverField = nullptr;
    CCDBPaintManager::leaveEvent(event);
}

} // namespace GraphicsEngine
