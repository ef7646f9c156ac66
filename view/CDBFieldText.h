// The text decisions of a field box: what of the name and value is shown where, whether it fit,
// where "(MSB)" and "(LSB)" go, and what the tooltip says. Pure: widths come from a measure, so
// the decisions are made (and tested) without a painter.
#pragma once

#include "CDBPaintLayout.h"
#include "disklens/FieldWnd.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

namespace GraphicsEngine {

// Widths and the line height of one font.
class CCDBTextMeasure {
public:
    virtual ~CCDBTextMeasure() = default;
    virtual int Width(const QString& text) const = 0;
    virtual int Height() const = 0;
};

class CCDBFontMeasure : public CCDBTextMeasure {
public:
    explicit CCDBFontMeasure(const QFont& font) : m_metrics(font) {}
    int Width(const QString& text) const override { return m_metrics.horizontalAdvance(text); }
    int Height() const override { return m_metrics.height(); }

private:
    QFontMetrics m_metrics;
};

// One run of text, drawn as a single line vertically centred in rcText and clipped to it.
struct CCDBTextRun {
    QString strText;
    QRect rcText;
    Qt::Alignment nAlign = Qt::AlignLeft;
};

struct CCDBFieldTextPlacement {
    bool bFits = true; // name and value were shown in full
    CCDBTextRun name;  // the name, followed by " = " when there is a value
    CCDBTextRun value; // empty when the field has no value text
    QRect rcUsed;      // what the text covers
    bool bMsb = false; // "(MSB)" at the top left of rcMsb
    QRect rcMsb;
    bool bLsb = false; // "(LSB)" at the bottom right of rcLsb
    QRect rcLsb;
};

inline constexpr const char* kNameValueSeparator = " = ";
inline constexpr const char* kMsbMarker = "(MSB)";
inline constexpr const char* kLsbMarker = "(LSB)";
inline constexpr const char* kEllipsis = "...";
// Longer tips are cut: a whole page of findings is read in the decode, not in a tooltip.
inline constexpr int kTooltipMaxChars = 1024;

// `text` when it fits `width`; otherwise "..." followed by as much of its end as fits, down to
// "..." alone.
QString CutFront(const QString& text, int width, const CCDBTextMeasure& measure);

// Name and value in one line inside `rect`: centred when both fit; otherwise the value
// right-aligned and the name in the space to its left, each losing its beginning to "...".
CCDBFieldTextPlacement PlaceLine(const QRect& rect, const QString& name, const QString& value,
                                 const CCDBTextMeasure& measure);

// The whole text decision for one field box.
CCDBFieldTextPlacement PlaceFieldText(const CCDBFieldBox& box, const DatabaseEngine::CLSFieldWnd& field,
                                      const CCDBTextMeasure& measure);

// "name = value" (the name alone without a value), then "\r\n\r\n" and the findings when there
// are any, cut to kTooltipMaxChars characters.
QString TooltipText(const DatabaseEngine::CLSFieldWnd& field);

} // namespace GraphicsEngine
