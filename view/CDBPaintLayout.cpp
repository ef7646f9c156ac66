/*
 * Turns text sizes into grid metrics and places up to two grids, the CDB area and then the data
 * area, stacked down the page. Each grid has a two-row header followed by one row per byte; bit
 * columns run from bit 7 on the left to bit 0, with the value column to their right. FieldBox maps
 * a field's bit and byte range to a rectangle, or to an eight-point outline when it wraps across
 * rows. RowsMeeting and RowAt convert between y coordinates and byte rows. Every rectangle adds
 * one pixel so that neighbours share their outline.
 */
#include "CDBPaintLayout.h"

#include <algorithm>

namespace GraphicsEngine {

using DatabaseEngine::CLSFieldWnd;

namespace {

// C++ division truncates toward zero, so the quotient is lowered when the signs differ and there
// is a remainder. Example: -7 / 2 gives -3, adjusted to -4.
int FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int>(q);
}

} // namespace

CCDBPaintMetrics CCDBPaintMetrics::FromText(int byteBitWidth, int byteBitHeight, int titleHeight) {
    CCDBPaintMetrics metrics;
    const int w = std::max(byteBitWidth, 1);
    const int h = std::max(byteBitHeight, 1);
    // Example: w 20 and h 16 give label 30, minimum bit width 8 and row height 20.
    metrics.m_nLabelWidth = w * 3 / 2;
    // A zero width or height would collapse the grid and divide by zero in row lookups.
    metrics.m_nMinBitWidth = std::max(w * 2 / 5, 1);
    metrics.m_nRowHeight = std::max(h * 5 / 4, 1);
    metrics.m_nTitleHeight = std::max(titleHeight, 0);
    metrics.m_nBitWidth = metrics.m_nLabelWidth;
    return metrics;
}

void CCDBPaintMetrics::FitToWidth(int clientWidth) {
    const int label = m_nLabelWidth;
    // Width left after the label, half a label, both margins and one outline pixel is split among
    // 8 bit columns but never below the minimum. Example: client 400, label 30 and margin 5 give
    // 344 / 8 = 43.
    const int free = std::max(clientWidth - label - label / 2 - 2 * m_nMarginX - 1, 0);
    m_nBitWidth = std::max(m_nMinBitWidth, free / 8);
}

int32_t CCDBAreaContent::Rows() const {
    // Rows cover the longest of length, covered bytes and field rows, never negative and capped at
    // kMaxGridRows.
    const int32_t rows = std::max({nLength, nCovered, nFieldRows, 0});
    return std::min(rows, kMaxGridRows);
}

bool IsLaidOutField(const CLSFieldWnd& field) {
    auto isBit = [](int32_t bit) { return bit >= 0 && bit <= 7; };
    if (!isBit(field.m_nStartBit) || !isBit(field.m_nEndBit))
        return false;
    if (field.m_nStartByte < 0 || field.m_nEndByte < field.m_nStartByte || field.m_nEndByte >= kMaxGridRows)
        return false;
    // Bits count down inside a byte, so a one-byte field needs startBit >= endBit. Example: bits
    // 5..2 are accepted, bits 2..5 are rejected.
    return field.m_nStartByte != field.m_nEndByte || field.m_nStartBit >= field.m_nEndBit;
}

CCDBPaintLayout::CCDBPaintLayout(const CCDBPaintMetrics& metrics, int clientWidth, int scrollPos,
                                 const CCDBAreaContent& cdb, const CCDBAreaContent& data)
    : m_metrics(metrics) {
    const int rh = m_metrics.m_nRowHeight;
    const int th = m_metrics.m_nTitleHeight;
    const int x = m_metrics.m_nMarginX;
    const int width = m_metrics.GridWidth();

    if (!cdb.bHasFields) {
        // Without CDB fields both areas stay absent and only the content size is set, one title
        // plus ten rows high.
        m_rcContent = QRect(0, rh - scrollPos, std::max(clientWidth, 0), th + 10 * rh);
        return;
    }

    m_cdb.bPresent = true;
    m_cdb.bHasFields = true;
    m_cdb.nLength = std::clamp(cdb.nLength, 0, kMaxGridRows);
    m_cdb.nRows = cdb.Rows();
    m_cdb.rcTitle = QRect(x, m_metrics.m_nMarginY - scrollPos, width, th);
    // The grid begins half a title height below its title; its height holds two header rows, nRows
    // byte rows and the closing pixel line.
    m_cdb.rcGrid = QRect(x, m_cdb.rcTitle.y() + th + th / 2, width, (m_cdb.nRows + 2) * rh + 1);
    m_rcContent = m_cdb.rcTitle.united(m_cdb.rcGrid);

    // A data area with a length but no fields gets a title and a one-row grid with nRows 0.
    if (data.bHasFields || data.nLength > 0) {
        m_data.bPresent = true;
        m_data.bHasFields = data.bHasFields;
        m_data.nLength = data.bHasFields ? std::clamp(data.nLength, 0, kMaxGridRows) : 0;
        m_data.nRows = data.bHasFields ? data.Rows() : 0;
        m_data.rcTitle = QRect(x, m_cdb.rcGrid.y() + m_cdb.rcGrid.height() + th, width, th);
        const int height = data.bHasFields ? (m_data.nRows + 2) * rh + 1 : rh;
        m_data.rcGrid = QRect(x, m_data.rcTitle.y() + th + th / 2, width, height);
        m_rcContent = m_rcContent.united(m_data.rcTitle).united(m_data.rcGrid);
    }
}

int CCDBPaintLayout::RowTop(const CCDBGridArea& area, int32_t row) const {
    // Rows 0 and 1 of the grid are the header, so byte row r starts r + 2 row heights down; with
    // rh 20, row 0 is 40 pixels below rcGrid.y().
    return area.rcGrid.y() + (row + 2) * m_metrics.m_nRowHeight;
}

QRect CCDBPaintLayout::HeaderBand(const CCDBGridArea& area) const {
    return QRect(area.rcGrid.x(), area.rcGrid.y(), ValueLeft(area) + 1 - area.rcGrid.x(),
                 2 * m_metrics.m_nRowHeight + 1);
}

QRect CCDBPaintLayout::HeaderCell(const CCDBGridArea& area) const {
    return QRect(area.rcGrid.x(), area.rcGrid.y(), m_metrics.m_nLabelWidth + 1,
                 2 * m_metrics.m_nRowHeight + 1);
}

QRect CCDBPaintLayout::BitColumn(const CCDBGridArea& area, int k) const {
    // Column k is counted from the left, so it holds bit 7 - k.
    return QRect(BitsLeft(area) + k * m_metrics.m_nBitWidth, area.rcGrid.y(), m_metrics.m_nBitWidth + 1,
                 2 * m_metrics.m_nRowHeight + 1);
}

QRect CCDBPaintLayout::ByteCell(const CCDBGridArea& area, int32_t row) const {
    return QRect(area.rcGrid.x(), RowTop(area, row), m_metrics.m_nLabelWidth + 1, m_metrics.m_nRowHeight + 1);
}

QRect CCDBPaintLayout::ValueCell(const CCDBGridArea& area, int32_t row) const {
    return QRect(ValueLeft(area), RowTop(area, row), m_metrics.ValueWidth(), m_metrics.m_nRowHeight + 1);
}

QRect CCDBPaintLayout::ValueColumn(const CCDBGridArea& area) const {
    const int top = RowTop(area, 0);
    return QRect(ValueLeft(area), top, area.rcGrid.x() + area.rcGrid.width() - ValueLeft(area),
                 RowTop(area, area.nRows) + 1 - top);
}

QRect CCDBPaintLayout::GridBody(const CCDBGridArea& area) const {
    return QRect(area.rcGrid.x(), area.rcGrid.y(), ValueLeft(area) + 1 - area.rcGrid.x(),
                 RowTop(area, area.nRows) + 1 - area.rcGrid.y());
}

std::pair<int32_t, int32_t> CCDBPaintLayout::RowsMeeting(const CCDBGridArea& area, int top,
                                                         int bottom) const {
    const int rh = m_metrics.m_nRowHeight;
    const int64_t firstTop = RowTop(area, 0);
    // Row i spans [firstTop + i*rh, firstTop + (i+1)*rh + 1).
    const int first = FloorDiv(int64_t(top) - firstTop - rh - 1, rh) + 1;
    const int end = FloorDiv(int64_t(bottom) - firstTop - 1, rh) + 1;
    const int32_t rows = area.nRows;
    return {std::clamp<int32_t>(first, 0, rows), std::clamp<int32_t>(end, 0, rows)};
}

int32_t CCDBPaintLayout::RowAt(const CCDBGridArea& area, int y) const {
    // Not clamped: y in the header gives -1 or -2, and y below the last row gives nRows or more.
    return FloorDiv(int64_t(y) - RowTop(area, 0), m_metrics.m_nRowHeight);
}

CCDBFieldBox CCDBPaintLayout::FieldBox(const CCDBGridArea& area, const CLSFieldWnd& field) const {
    CCDBFieldBox box;
    if (!IsLaidOutField(field))
        return box;
    const int rh = m_metrics.m_nRowHeight;
    const int b = m_metrics.m_nBitWidth;
    const int bitsLeft = BitsLeft(area);
    const int bitsRight = ValueLeft(area); // the last column's right outline
    // Example: bit width 10, start bit 5 and end bit 2 give left bitsLeft + 20 and right bitsLeft
    // + 61, covering columns 2..5 and the right outline.
    const int left = bitsLeft + (7 - field.m_nStartBit) * b;
    const int right = bitsLeft + (8 - field.m_nEndBit) * b + 1;
    const int top = RowTop(area, field.m_nStartByte);
    const int bottom = RowTop(area, field.m_nEndByte + 1) + 1;

    box.bValid = true;
    box.rcBox = QRect(left, top, right - left, bottom - top);
    box.nRows = field.m_nEndByte - field.m_nStartByte + 1;
    const bool wholeBytes = field.m_nStartBit == 7 && field.m_nEndBit == 0;
    // Single-row and whole-byte fields are plain rectangles whose tooltip is the whole box; when
    // such a field ends at bit 0, its outline also takes in the value cells to its right.
    if (box.nRows <= 1 || wholeBytes) {
        box.rcTip = box.rcBox;
        if (field.m_nEndBit == 0) {
            box.bValueOutline = true;
            box.rcValueOutline = box.rcBox.adjusted(0, 0, m_metrics.ValueWidth(), 0);
        }
        return box;
    }

    box.bShape = true;
    // Clockwise outline: the first row runs from the start bit to the right edge, the middle rows
    // are full, and the last row runs from the left edge to the end bit.
    box.ptShape = {QPoint(left, top),
                   QPoint(bitsRight, top),
                   QPoint(bitsRight, bottom - rh - 1),
                   QPoint(right - 1, bottom - rh - 1),
                   QPoint(right - 1, bottom - 1),
                   QPoint(bitsLeft, bottom - 1),
                   QPoint(bitsLeft, top + rh),
                   QPoint(left, top + rh)};
    box.rcFirstRow = QRect(left, top, bitsRight + 1 - left, rh + 1);
    box.rcLastRow = QRect(bitsLeft, bottom - rh - 1, right - bitsLeft, rh + 1);
    // The band spans every row except the last, across the full bit width.
    box.rcBand = QRect(bitsLeft, top, bitsRight + 1 - bitsLeft, bottom - rh - 1 - top);

    // Only rows the field fills from bit 7 to bit 0 show its tooltip, so that a partly covered
    // row stays with the fields that share it.
    const int32_t firstWhole = field.m_nStartByte + (field.m_nStartBit != 7 ? 1 : 0);
    const int32_t lastWhole = field.m_nEndByte - (field.m_nEndBit != 0 ? 1 : 0);
    const int tipTop = RowTop(area, firstWhole);
    // With no fully covered row the tooltip rect has zero height. Example: byte 2 bit 3 to byte 3
    // bit 4 give firstWhole 3 and lastWhole 2.
    const int tipHeight = lastWhole >= firstWhole ? RowTop(area, lastWhole + 1) + 1 - tipTop : 0;
    box.rcTip = QRect(bitsLeft, tipTop, bitsRight + 1 - bitsLeft, tipHeight);
    return box;
}

} // namespace GraphicsEngine
