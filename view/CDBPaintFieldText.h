// Draws the text of one field box as its placement decided.
#pragma once

#include "CDBFieldText.h"

#include <QColor>

class QPainter;

namespace GraphicsEngine {

class CCDBPaintFieldText {
public:
    // The painter's font is the field's; names in `text`, values in `value`, "(MSB)" and
    // "(LSB)" in `marker`.
    CCDBPaintFieldText(QPainter& painter, const QColor& text, const QColor& value, const QColor& marker)
        : m_painter(painter), m_colorText(text), m_colorValue(value), m_colorMarker(marker) {}

    void Draw(const CCDBFieldTextPlacement& placement) const;

private:
    void DrawRun(const CCDBTextRun& run, const QColor& color) const;

    QPainter& m_painter;
    QColor m_colorText;
    QColor m_colorValue;
    QColor m_colorMarker;
};

} // namespace GraphicsEngine
