/*
 * Paints the field view: a scroll area that takes CDB and data buffers plus decoded field lists,
 * builds a CCDBPaintLayout from the font metrics, client width and scroll position whenever it
 * needs one, and draws titles, grids and field boxes from it. A decode runs BeginDecode, then the
 * subclass fills both field lists, then EndDecode builds the two row indexes and resets the scroll
 * bar. Painting queries those indexes for the fields on the repainted rows. Fields are numbered
 * across both lists (CDB first), and selection, scrolling and placement all go through
 * FieldByNumber or list addresses.
 */
#include "CDBPaintManager.h"

#include "CDBPaintFieldText.h"
#include "CDBPaintPalette.h"
#include "CDBViewFonts.h"
#include "disklens/SupportContact.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <algorithm>

namespace GraphicsEngine {

using DatabaseEngine::CLSFieldWnd;
using DatabaseEngine::CLSFieldWndArray;

namespace {

// ShowsGrids accepts only CDBs of 1 to this many bytes; outside that range the window text is
// painted instead of any grid.
constexpr int32_t kMaxPaintedCdbLength = 256;

// An outline on the rectangle's outermost pixels, filled with the painter's brush.
void DrawBox(QPainter& painter, const QRect& rect) {
    // With a one-pixel pen, drawRect covers one pixel more to the right and below, so shrinking by
    // one keeps the outline on the rectangle's own outermost pixels; an empty rectangle draws
    // nothing.
    if (rect.width() > 0 && rect.height() > 0)
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

// Two uppercase hex digits and an 'h' suffix: the high nibble comes from value >> 4 and the low
// one from value & 0x0F, so 0x2A gives "2Ah".
QString HexByte(uint8_t value) {
    static const char digits[] = "0123456789ABCDEF";
    const char text[] = {digits[value >> 4], digits[value & 0x0F], 'h'};
    return QString::fromLatin1(text, 3);
}

} // namespace

// Lists the CDB bytes as space-separated two-digit hex, dropping HexByte's 'h' with left(2), so
// bytes 0x12 0x00 give "12 00". A null cdb or a length of zero or less leaves the list empty.
QString NotFoundText(const uint8_t* cdb, int32_t cdbLength) {
    QString bytes;
    for (int32_t i = 0; cdb != nullptr && i < cdbLength; ++i) {
        if (i > 0)
            bytes += QLatin1Char(' ');
        bytes += HexByte(cdb[i]).left(2);
    }
    return "The CDB \"" + bytes +
           "\" was not found in our linkSCAN database.\n\nIf the CDB definition is publicly available, we "
           "can "
           "work with you to have decoding support added to our linkSCAN database.  Please contact us at \"" +
           QString::fromUtf8(DatabaseEngine::kSupportContact) + "\" for further assistance.  Thank you.";
}

CCDBPaintManager::CCDBPaintManager(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // No horizontal scroll bar: FitToWidth sizes the bit columns from the client width on each
    // resize.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab reaches the view: the keys move the selection between fields.
    setFocusPolicy(Qt::StrongFocus);
    // Every paint covers its whole area, so the background is never erased first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Move events arrive without a pressed button, so hovering reaches the view.
    viewport()->setMouseTracking(true);

    m_fontNormal = MessageFont();
    m_fontBold = BoldFont(m_fontNormal);
    m_fontTitle = TitleFont();
    // Only the upright measure is made here; the italic font and its measure for external fields
    // are made on first use by FieldFont and FieldMeasure.
    m_pMeasureNormal = std::make_unique<CCDBFontMeasure>(m_fontNormal);
    // The scroll bar's step is a row, set with its range (SetScrollBar).
}

// Const but caching into the mutable optional: the first call measures "ByteBit" in the bold font
// and the title font's height, and later calls return that cached value, which resizeEvent refits
// to the width.
const CCDBPaintMetrics& CCDBPaintManager::Metrics() const {
    if (!m_metrics) {
        const QFontMetrics bold(m_fontBold);
        m_metrics = CCDBPaintMetrics::FromText(bold.horizontalAdvance(QStringLiteral("ByteBit")),
                                               bold.height(), QFontMetrics(m_fontTitle).height());
    }
    return *m_metrics;
}

CCDBPaintManager::~CCDBPaintManager() = default;

void CCDBPaintManager::SetWindowText(const QString& text) {
    m_strWindowText = text;
    viewport()->update();
}

// Needs a CDB buffer and a length of 1 to kMaxPaintedCdbLength; the data buffer may be null.
bool CCDBPaintManager::ShowsGrids() const {
    return m_pCdb != nullptr && m_nCdbLength >= 1 && m_nCdbLength <= kMaxPaintedCdbLength;
}

// A fresh layout on each call from the lengths, covered lengths, each index's end row and whether
// each list has fields, so it follows the current width and scroll position.
CCDBPaintLayout CCDBPaintManager::Layout() const {
    const CCDBAreaContent cdb{m_nCdbLength, m_nCdbCovered, m_cdbIndex.EndRow(), !m_arrCdbFields.IsEmpty()};
    const CCDBAreaContent data{m_nDataLength, m_nDataCovered, m_dataIndex.EndRow(),
                               !m_arrDataFields.IsEmpty()};
    return CCDBPaintLayout(Metrics(), viewport()->width(), m_nScrollPos, cdb, data);
}

// The same content as Layout, laid out at scroll position 0 so that ContentBottom is the full
// content height; one row height is added below it. Content ending at y 400 with 18-pixel rows
// gives a range of 418.
int CCDBPaintManager::DecodedScrollRange() const {
    const CCDBAreaContent cdb{m_nCdbLength, m_nCdbCovered, m_cdbIndex.EndRow(), !m_arrCdbFields.IsEmpty()};
    const CCDBAreaContent data{m_nDataLength, m_nDataCovered, m_dataIndex.EndRow(),
                               !m_arrDataFields.IsEmpty()};
    return Metrics().m_nRowHeight +
           CCDBPaintLayout(Metrics(), viewport()->width(), 0, cdb, data).ContentBottom();
}

// Only decode results are cleared; buffers and lengths stay. The signal fires only when a
// selection existed, so listeners get no -1 when nothing changed.
void CCDBPaintManager::BeginDecode() {
    // The selected field goes away with its list.
    const bool hadSelection = m_nSelectedField >= 0;
    m_nSelectedField = -1;
    if (hadSelection)
        emit selectedFieldChanged(-1);
    m_strCommandName.clear();
    m_nCdbCovered = 0;
    m_nDataCovered = 0;
    m_nScrollPos = 0;
    m_arrCdbFields.RemoveAll();
    m_arrDataFields.RemoveAll();
    m_cdbIndex.Clear();
    m_dataIndex.Clear();
}

void CCDBPaintManager::EndDecode() {
    // The indexes must be built after the subclass has filled both lists, as painting queries them
    // for the rows on screen.
    m_cdbIndex.Build(m_arrCdbFields);
    m_dataIndex.Build(m_arrDataFields);
    SetScrollBar(DecodedScrollRange(), 0);
    viewport()->update();
}

int CCDBPaintManager::FieldCount() const {
    return m_arrCdbFields.GetCount() + m_arrDataFields.GetCount();
}

// Numbers below the CDB count index the CDB list, the rest the data list at fieldNumber -
// cdbCount: with 5 CDB fields, number 7 is data field 2.
const CLSFieldWnd* CCDBPaintManager::FieldByNumber(int fieldNumber) const {
    const int cdbCount = m_arrCdbFields.GetCount();
    if (fieldNumber < 0 || fieldNumber >= FieldCount())
        return nullptr;
    return fieldNumber < cdbCount ? &m_arrCdbFields.GetAt(fieldNumber)
                                  : &m_arrDataFields.GetAt(fieldNumber - cdbCount);
}

// Matches by address, counting through the CDB list then the data list so the result agrees with
// FieldByNumber; a copy of a field, even with equal content, gives -1.
int CCDBPaintManager::FieldNumber(const CLSFieldWnd* field) const {
    if (field == nullptr)
        return -1;
    int number = 0;
    for (const CLSFieldWndArray* list : {&m_arrCdbFields, &m_arrDataFields}) {
        for (const CLSFieldWnd& candidate : *list) {
            if (&candidate == field)
                return number;
            ++number;
        }
    }
    return -1;
}

// Invalid when the number has no field, no grids are shown, or the field's area has no fields (a
// data area without fields is one row of text, not a grid).
CCDBFieldBox CCDBPaintManager::FieldBoxOf(const CCDBPaintLayout& layout, int fieldNumber) const {
    const CLSFieldWnd* field = FieldByNumber(fieldNumber);
    if (field == nullptr || !ShowsGrids())
        return {};
    const bool inCdb = fieldNumber < m_arrCdbFields.GetCount();
    const CCDBGridArea& area = inCdb ? layout.Cdb() : layout.Data();
    if (!area.bHasFields)
        return {};
    return layout.FieldBox(area, *field);
}

void CCDBPaintManager::SelectField(int fieldNumber) {
    // Any number without a field becomes -1. Scrolling runs even when the same field is selected
    // again, bringing it back into view; only a real change repaints and emits.
    if (FieldByNumber(fieldNumber) == nullptr)
        fieldNumber = -1;
    if (fieldNumber >= 0)
        ScrollToField(fieldNumber);
    if (fieldNumber == m_nSelectedField)
        return;
    m_nSelectedField = fieldNumber;
    viewport()->update();
    emit selectedFieldChanged(fieldNumber);
}

void CCDBPaintManager::ScrollToField(int fieldNumber) {
    const CCDBFieldBox box = FieldBoxOf(Layout(), fieldNumber);
    if (!box.bValid)
        return;
    // The box's outline and a row of context either side, where the window has room for them.
    const int margin = Metrics().m_nRowHeight;
    const int top = box.rcBox.y() - margin;
    const int bottom = box.rcBox.y() + box.rcBox.height() + margin;
    const int page = viewport()->height();
    int delta = 0;
    // Box rows are in client pixels at the current scroll. A box from y 500 to 540 with 18-pixel
    // rows and a 300-pixel window gives top 482 and bottom 558: top is not above the window and 76
    // fits the page, so delta is 558 - 300 = 258 and the box's lower margin lands on the window's
    // bottom. A top above the window or a span taller than the page aligns the top instead.
    if (top < 0 || bottom - top > page)
        delta = top;
    else if (bottom > page)
        delta = bottom - page;
    if (delta != 0)
        verticalScrollBar()->setValue(m_nScrollPos + delta);
}

void CCDBPaintManager::SetScrollBar(int range, int position) {
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setSingleStep(Metrics().m_nRowHeight);
    bar->setPageStep(page);
    // ScrollMaximum makes the last page end at range: range 418 with a 300-pixel page gives a
    // maximum of 119.
    bar->setRange(0, ScrollMaximum(range, page));
    bar->setValue(std::clamp(position, 0, bar->maximum()));
    // Read back from the bar after the clamp, so m_nScrollPos always equals a value the bar holds.
    m_nScrollPos = bar->value();
}

void CCDBPaintManager::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Called only so m_metrics exists before FitToWidth changes it.
    Metrics();
    m_metrics->FitToWidth(viewport()->width());
    // ContentBottom is in client pixels at the current scroll, so adding the scroll position gives
    // the content's height from its top.
    const int range = Layout().ContentBottom() + m_nScrollPos;
    // Keeps the position unless the grown window would show space below the content: content 600
    // high, a window now 500 high and a position of 200 give min(200, 100) = 100.
    SetScrollBar(range, std::min(m_nScrollPos, std::max(range - viewport()->height(), 0)));
    viewport()->update();
}

void CCDBPaintManager::scrollContentsBy(int /*dx*/, int /*dy*/) {
    // Layout reads m_nScrollPos, so the whole viewport is repainted at the bar's absolute value
    // rather than shifted by dx or dy.
    m_nScrollPos = verticalScrollBar()->value();
    viewport()->update();
}

void CCDBPaintManager::paintEvent(QPaintEvent* event) {
    // Qt's backing store already double-buffers the widget: painting straight into it is what
    // a memory bitmap and one copy would achieve.
    QPainter painter(viewport());
    PaintClient(painter, event->rect());
    // Drawn after the content so the focus frame stays on top; adjusted by -1 for the same reason
    // as DrawBox.
    if (hasFocus()) {
        // The keyboard's place: a frame on the window's edge in the highlight colour.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }
}

void CCDBPaintManager::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Repaints so the focus frame appears; focusOutEvent repaints to remove it.
    viewport()->update();
}

void CCDBPaintManager::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

const QFont& CCDBPaintManager::FieldFont(const CLSFieldWnd& field) {
    // Fields of an external decoder are drawn in italic, made once and kept for later paints.
    if (!field.m_bExternal)
        return m_fontNormal;
    if (!m_pFontItalic)
        m_pFontItalic = std::make_unique<QFont>(ItalicFont(m_fontNormal));
    return *m_pFontItalic;
}

const CCDBTextMeasure& CCDBPaintManager::FieldMeasure(const CLSFieldWnd& field) {
    // The measure has to match the font the text is drawn in, so italic fields are measured with
    // the italic font and PlaceField's fit test agrees with what is painted.
    if (!field.m_bExternal)
        return *m_pMeasureNormal;
    if (!m_pMeasureItalic)
        m_pMeasureItalic = std::make_unique<CCDBFontMeasure>(FieldFont(field));
    return *m_pMeasureItalic;
}

CCDBFieldPlacement CCDBPaintManager::PlaceField(const CCDBPaintLayout& layout, const CCDBGridArea& area,
                                                const CLSFieldWnd& field) {
    CCDBFieldPlacement placement;
    placement.box = layout.FieldBox(area, field);
    // An invalid box leaves the text placement at its default.
    if (placement.box.bValid)
        placement.text = PlaceFieldText(placement.box, field, FieldMeasure(field));
    return placement;
}

CCDBFieldPlacement CCDBPaintManager::PlacementOf(const CLSFieldWnd& field) {
    const CCDBPaintLayout layout = Layout();
    // Finds the list by address; any field not in the CDB list is placed in the data area.
    for (const CLSFieldWnd& cdbField : m_arrCdbFields) {
        if (&cdbField == &field)
            return PlaceField(layout, layout.Cdb(), field);
    }
    return PlaceField(layout, layout.Data(), field);
}

bool CCDBPaintManager::ShowsTip(const CCDBFieldPlacement& placement, const CLSFieldWnd& field) {
    // No tip for an invalid box; otherwise one when the text does not fit or the field has a
    // message.
    return placement.box.bValid && (!placement.text.bFits || !field.m_strMessage.empty());
}

// Order matters: background, then either the window text or the not-found text, else titles,
// grids, and the selection last so it lies over the field boxes.
void CCDBPaintManager::PaintClient(QPainter& painter, const QRect& area) {
    painter.fillRect(area, palette().color(QPalette::Base));
    if (!ShowsGrids()) {
        PaintWindowText(painter);
        return;
    }
    const CCDBPaintLayout layout = Layout();
    if (m_arrCdbFields.IsEmpty()) {
        PaintNotFound(painter, layout);
        return;
    }
    const QString name = QString::fromStdString(m_strCommandName);
    const CCDBGridArea& cdb = layout.Cdb();
    const CCDBGridArea& data = layout.Data();
    PaintTitle(painter, cdb.rcTitle, name.isEmpty() ? QStringLiteral("Unrecognized CDB") : "CDB - " + name);
    if (data.bPresent)
        PaintTitle(painter, data.rcTitle, "Data - " + name);
    PaintGrid(painter, layout, cdb, m_pCdb, m_arrCdbFields, m_cdbIndex, area);
    // A data area without fields gets a one-line note in place of its grid, painted only when it
    // meets the repainted rectangle.
    if (data.bPresent && data.bHasFields) {
        PaintGrid(painter, layout, data, m_pData, m_arrDataFields, m_dataIndex, area);
    } else if (data.bPresent && data.rcGrid.intersects(area)) {
        painter.setFont(m_fontNormal);
        painter.setPen(PaletteColor(ColorWindowText, palette()));
        const QString note =
            QStringLiteral("Click on the \"Raw Data\" tab to view any data transferred by this command");
        painter.drawText(data.rcGrid, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         QFontMetrics(m_fontNormal).elidedText(note, Qt::ElideRight, data.rcGrid.width()));
    }
    PaintSelection(painter, layout);
}

void CCDBPaintManager::PaintSelection(QPainter& painter, const CCDBPaintLayout& layout) {
    const CCDBFieldBox box = FieldBoxOf(layout, m_nSelectedField);
    if (!box.bValid)
        return;
    // Two pixels inside the box's outline, so the neighbours' outlines stay as they are.
    painter.save();
    QPen pen(PaletteColor(ColorSelection, palette()), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (box.bShape) {
        painter.drawPolygon(box.ptShape.data(), static_cast<int>(box.ptShape.size()));
    } else {
        // Inset by 1.5 each side so the two-pixel stroke lies within the box rather than across
        // the outline it shares with its neighbours.
        painter.drawRect(QRectF(box.rcBox).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    painter.restore();
}

void CCDBPaintManager::PaintTitle(QPainter& painter, const QRect& rect, const QString& text) {
    painter.setFont(m_fontTitle);
    painter.setPen(PaletteColor(ColorTitle, palette()));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     QFontMetrics(m_fontTitle).elidedText(text, Qt::ElideRight, rect.width()));
}

void CCDBPaintManager::PaintWindowText(QPainter& painter) {
    const QRect client = viewport()->rect();
    const QRect inset = client.adjusted(2, 2, -2, -2);
    // Measured with word wrap at the inset width; rect keeps that width so the lines wrap where
    // they were measured. An inset 300 wide with a measured block of 200 starts 50 pixels in.
    const QRect measured = QFontMetrics(m_fontNormal).boundingRect(inset, Qt::TextWordWrap, m_strWindowText);
    // Centre the block of lines; the lines themselves stay left-aligned within it, and wrap at
    // the width they were measured at.
    const QRect rect(inset.x() + (inset.width() - measured.width()) / 2,
                     inset.y() + (inset.height() - measured.height()) / 2, inset.width(), measured.height());
    painter.save();
    // rect reaches past the inset on the right by the centring offset, and TextDontClip is set, so
    // the client rectangle clips instead.
    painter.setClipRect(client);
    painter.setFont(m_fontNormal);
    painter.setPen(PaletteColor(ColorWindowText, palette()));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip,
                     m_strWindowText);
    painter.restore();
}

void CCDBPaintManager::PaintNotFound(QPainter& painter, const CCDBPaintLayout& layout) {
    const QRect band = layout.Content();
    const int th = Metrics().m_nTitleHeight;
    const QString name = QString::fromStdString(m_strCommandName);
    PaintTitle(painter, QRect(band.x(), band.y(), band.width(), th),
               name.isEmpty() ? QStringLiteral("Unrecognized CDB") : "CDB - " + name);

    const QString text = NotFoundText(m_pCdb, m_nCdbLength);
    // The message starts one row below the title and runs to the band's bottom, 5 pixels in from
    // each side.
    const int top = band.y() + th + Metrics().m_nRowHeight;
    const QRect rect(band.x() + 5, top, band.width() - 10, band.y() + band.height() - top);
    painter.setFont(m_fontNormal);
    painter.setPen(PaletteColor(ColorWindowText, palette()));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip, text);
}

void CCDBPaintManager::PaintHeader(QPainter& painter, const CCDBPaintLayout& layout,
                                   const CCDBGridArea& area) {
    const QRect band = layout.HeaderBand(area);
    const uint32_t* refs = ColorRefsFor(palette());
    const uint32_t top = refs[ColorHeaderTop];
    const uint32_t bottom = refs[ColorHeaderBottom];
    const int lines = band.height();
    for (int j = 0; j < lines; ++j)
        painter.fillRect(QRect(band.x(), band.y() + j, band.width(), 1),
                         ColorFromRef(BlendColorRef(top, bottom, j, lines - 1)));

    const QColor text = PaletteColor(ColorWindowText, palette());
    painter.setFont(m_fontBold);
    painter.setPen(text);
    // The corner cell labels both axes: "Bit" top-right and "Byte" bottom-left, inside a 4- and
    // 2-pixel inset.
    const QRect cell = layout.HeaderCell(area).adjusted(4, 2, -4, -2);
    painter.drawText(cell, Qt::AlignTop | Qt::AlignRight | Qt::TextSingleLine, QStringLiteral("Bit"));
    painter.drawText(cell, Qt::AlignBottom | Qt::AlignLeft | Qt::TextSingleLine, QStringLiteral("Byte"));

    const QColor line = PaletteColor(ColorGridLine, palette());
    for (int k = 0; k < 8; ++k) {
        const QRect column = layout.BitColumn(area, k);
        // Separators only between columns, shortened 5 pixels at the top and 6 at the bottom; the
        // labels run 7 to 0 from left to right.
        if (k > 0) {
            painter.setPen(line);
            painter.drawLine(column.x(), band.y() + 5, column.x(), band.y() + band.height() - 6);
        }
        painter.setPen(text);
        painter.drawText(column, Qt::AlignCenter | Qt::TextSingleLine, QString::number(7 - k));
    }
}

void CCDBPaintManager::PaintGrid(QPainter& painter, const CCDBPaintLayout& layout, const CCDBGridArea& area,
                                 const uint8_t* buffer, CLSFieldWndArray& fields, const CCDBFieldIndex& index,
                                 const QRect& paintArea) {
    const QPalette& pal = palette();
    const QColor gridLine = PaletteColor(ColorGridLine, pal);
    const QColor windowText = PaletteColor(ColorWindowText, pal);
    const QColor valueColor = PaletteColor(ColorValue, pal);
    if (layout.HeaderBand(area).intersects(paintArea))
        PaintHeader(painter, layout, area);

    // Only rows meeting the repainted span are drawn.
    const auto [first, end] = layout.RowsMeeting(area, paintArea.y(), paintArea.y() + paintArea.height());
    painter.setFont(m_fontBold);
    for (int32_t row = first; row < end; ++row) {
        const QRect cell = layout.ByteCell(area, row);
        painter.setPen(gridLine);
        painter.setBrush(PaletteColor(ColorHeaderBottom, pal));
        DrawBox(painter, cell);
        painter.setPen(windowText);
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::number(row));
    }
    painter.setFont(m_fontNormal);
    painter.setPen(valueColor);
    // Rows can extend past the buffer where fields reach beyond it, so values stop at nLength:
    // with 4 bytes and fields reaching byte 6, rows 4 and 5 show a byte number and no value.
    for (int32_t row = first; row < std::min(end, area.nLength); ++row) {
        if (buffer != nullptr)
            painter.drawText(layout.ValueCell(area, row), Qt::AlignCenter | Qt::TextSingleLine,
                             HexByte(buffer[row]));
    }
    painter.setPen(gridLine);
    painter.setBrush(Qt::NoBrush);
    DrawBox(painter, layout.ValueColumn(area));

    // Cleared and refilled on each grid painted, so after a paint it holds the positions of the
    // last grid's fields; Query takes an inclusive last row, hence end - 1, and an empty row span
    // leaves the list empty.
    m_arrVisible.clear();
    if (first < end)
        index.Query(first, end - 1, m_arrVisible);
    // HighlightFill gets the paint device's colour depth, taken as 32 without a device.
    const int depth = painter.device() ? painter.device()->depth() : 32;
    const CCDBPaintFieldText fieldText(painter, windowText, valueColor, PaletteColor(ColorTitle, pal));
    for (int32_t position : m_arrVisible) {
        CLSFieldWnd& field = fields.GetAt(position);
        const CCDBFieldPlacement placement = PlaceField(layout, area, field);
        if (!placement.box.bValid)
            continue;
        const QColor fill = HighlightFill(field.m_nHighlight, depth, pal);
        painter.setPen(gridLine);
        painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        if (placement.box.bShape) {
            painter.drawPolygon(placement.box.ptShape.data(), static_cast<int>(placement.box.ptShape.size()));
        } else {
            DrawBox(painter, placement.box.rcBox);
            if (placement.box.bValueOutline) {
                // The value column outline takes no fill, only the bit box does.
                painter.setBrush(Qt::NoBrush);
                DrawBox(painter, placement.box.rcValueOutline);
            }
        }
        painter.setFont(FieldFont(field));
        fieldText.Draw(placement.text);
    }

    // Outlines go last so field fills cannot cover them. The byte-number column is one pixel wider
    // than the label width so its right edge shares the first bit column's left pixel.
    painter.setPen(PaletteColor(ColorGridOutline, pal));
    painter.setBrush(Qt::NoBrush);
    const QRect body = layout.GridBody(area);
    DrawBox(painter, layout.HeaderBand(area));
    DrawBox(painter, QRect(body.x(), body.y(), Metrics().m_nLabelWidth + 1, body.height()));
    DrawBox(painter, body);
}

} // namespace GraphicsEngine
