// Where everything of the field view goes, in client pixels. Pure geometry: no painter and no
// window, so it is computed (and tested) without a screen. Rectangles follow the convention of
// the view's outlines: x() and y() are the left and top edges, x() + width() and y() + height()
// the exclusive right and bottom edges, and an outline is drawn on the rectangle's outermost
// pixels.
#pragma once

#include "disklens/FieldWnd.h"

#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <utility>

namespace GraphicsEngine {

// Rows beyond this are not laid out: it keeps every pixel position of a grid inside an int
// whatever length a caller or a decoder reports. Real buffers stay far below (64 KiB at most).
inline constexpr int32_t kMaxGridRows = 1 << 22;

// Pixel sizes of the view. The font-derived ones are fixed when the view is created; the bit
// width follows the client width.
struct CCDBPaintMetrics {
    int m_nMarginX = 4; // left margin of both grids
    int m_nMarginY = 5; // above the first title
    int m_nLabelWidth = 0;
    int m_nMinBitWidth = 0;
    int m_nBitWidth = 0;
    int m_nRowHeight = 0;
    int m_nTitleHeight = 0;

    // From the width and height of "ByteBit" in the bold font and the height of "1" in the
    // title font.
    static CCDBPaintMetrics FromText(int byteBitWidth, int byteBitHeight, int titleHeight);
    // The eight bit columns share what the client width leaves beside the byte-number column,
    // the value column and the margins, never narrower than m_nMinBitWidth.
    void FitToWidth(int clientWidth);

    int ValueWidth() const { return m_nLabelWidth / 2; }
    int GridWidth() const { return m_nLabelWidth + ValueWidth() + 8 * m_nBitWidth + 1; }
};

// What the layout needs to know of one buffer and its decoded fields.
struct CCDBAreaContent {
    int32_t nLength = 0;    // bytes of the buffer, each shown with its value
    int32_t nCovered = 0;   // covered length that decoding returned
    int32_t nFieldRows = 0; // one past the last byte any field reaches
    bool bHasFields = false;

    // Rows of the grid: every byte of the buffer and every byte a field covers, even where
    // the fields reach past the bytes the device returned.
    int32_t Rows() const;
};

// One labelled grid: the CDB's or the data's.
struct CCDBGridArea {
    bool bPresent = false;   // the title is shown
    bool bHasFields = false; // a grid of byte rows; without fields the data area is one row high
    QRect rcTitle;
    QRect rcGrid;
    int32_t nLength = 0; // bytes that have a value to show
    int32_t nRows = 0;   // rows drawn
};

// One field's box over the bit columns.
struct CCDBFieldBox {
    bool bValid = false; // false for a field whose positions cannot be laid out
    QRect rcBox;         // from the start bit's column and row to the end bit's
    int32_t nRows = 0;
    bool bShape = false;             // an eight-corner outline that follows the bits
    std::array<QPoint, 8> ptShape{}; // its corners, on the outline's own pixels
    QRect rcFirstRow;                // shape: the first row, from the start bit to the right edge
    QRect rcLastRow;                 // shape: the last row, from the left edge to the end bit
    QRect rcBand;                    // shape: all columns from the top to the top of the last row
    bool bValueOutline = false;      // a rectangle ending at bit 0 also takes in the value column
    QRect rcValueOutline;
    QRect rcTip; // where the pointer finds the field: m_rcField (whole rows only for a shape)
};

class CCDBPaintLayout {
public:
    CCDBPaintLayout(const CCDBPaintMetrics& metrics, int clientWidth, int scrollPos,
                    const CCDBAreaContent& cdb, const CCDBAreaContent& data);

    const CCDBPaintMetrics& Metrics() const { return m_metrics; }
    const CCDBGridArea& Cdb() const { return m_cdb; }
    const CCDBGridArea& Data() const { return m_data; }
    // The union of the titles and grids; without CDB fields, the band that the "not found"
    // text occupies.
    const QRect& Content() const { return m_rcContent; }
    int ContentBottom() const { return m_rcContent.y() + m_rcContent.height(); }

    int BitsLeft(const CCDBGridArea& area) const { return area.rcGrid.x() + m_metrics.m_nLabelWidth; }
    int ValueLeft(const CCDBGridArea& area) const { return BitsLeft(area) + 8 * m_metrics.m_nBitWidth; }
    int RowTop(const CCDBGridArea& area, int32_t row) const;
    // The band of bit numbers over the byte-number and bit columns (not the value column).
    QRect HeaderBand(const CCDBGridArea& area) const;
    QRect HeaderCell(const CCDBGridArea& area) const;
    // Bit column k = 0..7 (bit 7 - k) in the header band.
    QRect BitColumn(const CCDBGridArea& area, int k) const;
    QRect ByteCell(const CCDBGridArea& area, int32_t row) const;
    QRect ValueCell(const CCDBGridArea& area, int32_t row) const;
    QRect ValueColumn(const CCDBGridArea& area) const;
    // The byte-number column and the bit columns down to the last row.
    QRect GridBody(const CCDBGridArea& area) const;
    // Rows [first, end) whose cells meet the vertical span [top, bottom).
    std::pair<int32_t, int32_t> RowsMeeting(const CCDBGridArea& area, int top, int bottom) const;
    // The row a client y falls in; may be outside 0..nRows-1.
    int32_t RowAt(const CCDBGridArea& area, int y) const;

    CCDBFieldBox FieldBox(const CCDBGridArea& area, const DatabaseEngine::CLSFieldWnd& field) const;

private:
    CCDBPaintMetrics m_metrics;
    CCDBGridArea m_cdb;
    CCDBGridArea m_data;
    QRect m_rcContent;
};

// True when a field's positions describe bits the grid can show: bits 7..0, start not after end.
bool IsLaidOutField(const DatabaseEngine::CLSFieldWnd& field);

// The largest scroll position for a range 0..range shown a page at a time.
inline int ScrollMaximum(int range, int page) {
    return range - page + 1 > 0 ? range - page + 1 : 0;
}

} // namespace GraphicsEngine
