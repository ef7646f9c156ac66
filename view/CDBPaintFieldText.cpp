#include "CDBPaintFieldText.h"

#include <QPainter>

namespace GraphicsEngine {

void CCDBPaintFieldText::DrawRun(const CCDBTextRun& run, const QColor& color) const {
    if (run.strText.isEmpty() || run.rcText.width() <= 0)
        return;
    m_painter.setPen(color);
    // drawText clips to the rectangle, which is what keeps a cut name off its value.
    m_painter.drawText(run.rcText, int(run.nAlign | Qt::AlignVCenter) | Qt::TextSingleLine, run.strText);
}

void CCDBPaintFieldText::Draw(const CCDBFieldTextPlacement& placement) const {
    DrawRun(placement.name, m_colorText);
    DrawRun(placement.value, m_colorValue);
    if (placement.bMsb)
        DrawRun({QString::fromLatin1(kMsbMarker), placement.rcMsb, Qt::AlignLeft}, m_colorMarker);
    if (placement.bLsb)
        DrawRun({QString::fromLatin1(kLsbMarker), placement.rcLsb, Qt::AlignRight}, m_colorMarker);
}

} // namespace GraphicsEngine
