// The field view's window: lays out and paints a decoded CDB and its data as two labelled grids
// of byte rows and bit columns, with one box per decoded field. Decoding itself is left to the
// view class that owns a decoder (CWndCDBDiskLens).
#pragma once

#include "CDBFieldIndex.h"
#include "CDBFieldText.h"
#include "CDBPaintLayout.h"
#include "disklens/FieldWnd.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QPainter;

namespace GraphicsEngine {

// A field's box and text at the current geometry.
struct CCDBFieldPlacement {
    CCDBFieldBox box;
    CCDBFieldTextPlacement text;
};

class CCDBPaintManager : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CCDBPaintManager(QWidget* parent = nullptr);
    ~CCDBPaintManager() override;

    // The device whose commands are decoded. An empty vendor or product stands for a missing
    // one; device type -1 for none.
    virtual void SetDevice(const std::string& vendorId, const std::string& productId, int32_t deviceType,
                           int32_t busType) = 0;
    // The command to decode next. The buffers stay the caller's and must not change or go away
    // until the next SetCommand: the view reads them whenever it paints. Resets the sense data.
    virtual void SetCommand(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data,
                            int32_t dataLength) = 0;
    // Sense data and the operating system's status of the command, for the next Decode.
    virtual void SetSense(const uint8_t* sense, int32_t senseLength, uint32_t systemError) = 0;
    // Decodes the command (its fields only when decodeFields is set), scrolls to the top and
    // repaints.
    virtual void Decode(bool decodeFields) = 0;

    // The text shown, centred, when no command is set (messages of the main dialog).
    void SetWindowText(const QString& text);
    const QString& WindowText() const { return m_strWindowText; }

    const std::string& CommandName() const { return m_strCommandName; }
    const DatabaseEngine::CLSFieldWndArray& CdbFields() const { return m_arrCdbFields; }
    const DatabaseEngine::CLSFieldWndArray& DataFields() const { return m_arrDataFields; }
    // Where one of this view's fields lies at the current geometry, found when asked: a record
    // keeps no geometry, as most of a long page's fields are never on screen.
    CCDBFieldPlacement PlacementOf(const DatabaseEngine::CLSFieldWnd& field);
    // A field shows a tooltip when its text is cut in its box or it carries a finding.
    static bool ShowsTip(const CCDBFieldPlacement& placement, const DatabaseEngine::CLSFieldWnd& field);
    // The fields the last paint laid out, by position in the last area painted (the data's).
    const std::vector<int32_t>& LastLaidOut() const { return m_arrVisible; }
    int32_t CdbCovered() const { return m_nCdbCovered; }
    int32_t DataCovered() const { return m_nDataCovered; }
    // The number of data bytes shown: the length decoding trimmed the data to.
    int32_t DataLength() const { return m_nDataLength; }

    // Measured from the fonts when first needed.
    const CCDBPaintMetrics& Metrics() const;
    int ScrollPos() const { return m_nScrollPos; }
    // The scroll range after a decode: the content and one more row of space below it.
    int DecodedScrollRange() const;
    // The layout at the current client width and scroll position.
    CCDBPaintLayout Layout() const;
    // True when the grids are on screen (a CDB of 1 to 256 bytes is set); otherwise the
    // window text is.
    bool ShowsGrids() const;

    // Paints the part `area` of the client area. Paint events use it, and so does anything
    // that renders the view elsewhere (snapshots, benchmarks).
    void PaintClient(QPainter& painter, const QRect& area);

    // Fields are numbered across both lists: the CDB's fields first, then the data's, each in
    // decode order.
    int FieldCount() const;
    // The field of a number; null outside 0..FieldCount()-1.
    const DatabaseEngine::CLSFieldWnd* FieldByNumber(int fieldNumber) const;
    // The number of a field of either list; -1 for null or a field of neither.
    int FieldNumber(const DatabaseEngine::CLSFieldWnd* field) const;
    // Selects a field, scrolls it into view and repaints; -1 (or any number without a field)
    // clears the selection. A decode clears it too.
    void SelectField(int fieldNumber);
    int SelectedField() const { return m_nSelectedField; }
    // Scrolls the least distance that brings the field's box on screen (its top when the box
    // is taller than the window).
    void ScrollToField(int fieldNumber);

signals:
    void selectedFieldChanged(int fieldNumber);

protected:
    // Decode steps every view shares: forget the previous decode ...
    virtual void BeginDecode();
    // ... and, once the lists are filled, index them, scroll to the top and repaint.
    void EndDecode();

    // Lays `field` out in `area` at the current geometry.
    CCDBFieldPlacement PlaceField(const CCDBPaintLayout& layout, const CCDBGridArea& area,
                                  const DatabaseEngine::CLSFieldWnd& field);
    const QFont& FieldFont(const DatabaseEngine::CLSFieldWnd& field);
    const CCDBTextMeasure& FieldMeasure(const DatabaseEngine::CLSFieldWnd& field);
    const CCDBFieldIndex& CdbIndex() const { return m_cdbIndex; }
    const CCDBFieldIndex& DataIndex() const { return m_dataIndex; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    DatabaseEngine::CLSFieldWndArray m_arrCdbFields;
    DatabaseEngine::CLSFieldWndArray m_arrDataFields;
    std::string m_strCommandName;
    QFont m_fontNormal;
    QFont m_fontBold;
    QFont m_fontTitle;
    std::unique_ptr<QFont> m_pFontItalic; // made when a field of an external decoder first shows
    const uint8_t* m_pCdb = nullptr;
    int32_t m_nCdbLength = 0;
    int32_t m_nCdbCovered = 0;
    const uint8_t* m_pData = nullptr;
    int32_t m_nDataLength = 0;
    int32_t m_nDataCovered = 0;
    int m_nScrollPos = 0;

private:
    void SetScrollBar(int range, int position);
    void PaintWindowText(QPainter& painter);
    void PaintNotFound(QPainter& painter, const CCDBPaintLayout& layout);
    void PaintTitle(QPainter& painter, const QRect& rect, const QString& text);
    void PaintGrid(QPainter& painter, const CCDBPaintLayout& layout, const CCDBGridArea& area,
                   const uint8_t* buffer, DatabaseEngine::CLSFieldWndArray& fields,
                   const CCDBFieldIndex& index, const QRect& paintArea);
    void PaintHeader(QPainter& painter, const CCDBPaintLayout& layout, const CCDBGridArea& area);

    // The selected field's box, drawn over the grid once its fields are painted.
    void PaintSelection(QPainter& painter, const CCDBPaintLayout& layout);
    // The box of a field number at the current geometry; not valid for none.
    CCDBFieldBox FieldBoxOf(const CCDBPaintLayout& layout, int fieldNumber) const;

    // The bold and title faces are loaded to measure them: a view made hidden with its dialog
    // leaves that until it is shown, after the dialog's first frame.
    mutable std::optional<CCDBPaintMetrics> m_metrics;
    QString m_strWindowText;
    int m_nSelectedField = -1;
    CCDBFieldIndex m_cdbIndex;
    CCDBFieldIndex m_dataIndex;
    std::unique_ptr<CCDBFontMeasure> m_pMeasureNormal;
    std::unique_ptr<CCDBFontMeasure> m_pMeasureItalic;
    std::vector<int32_t> m_arrVisible; // scratch list of the fields a paint looks at
};

// The text shown in place of the grids when the CDB decoded to no fields: every CDB byte in hex.
QString NotFoundText(const uint8_t* cdb, int32_t cdbLength);

} // namespace GraphicsEngine
