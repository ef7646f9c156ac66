#include "CDBPaintFieldText.h"

#include <QPainter>

namespace GraphicsEngine {

void CCDBPaintFieldText::DrawPart(const CCDBTextPart& part, const QColor& color) const {
    if (part.strText.isEmpty() || part.rcText.width() <= 0)
        return;
    m_painter.setPen(color);
    // drawText clips to the rectangle, which is what keeps a cut name off its value.
    m_painter.drawText(part.rcText, int(part.nAlign | Qt::AlignVCenter) | Qt::TextSingleLine, part.strText);
}

void CCDBPaintFieldText::Draw(const CCDBFieldTextPlacement& placement) const {
    DrawPart(placement.name, m_colorText);
    DrawPart(placement.value, m_colorValue);
    if (placement.bMsb)
        DrawPart({QString::fromLatin1(kMsbMarker), placement.rcMsb, Qt::AlignLeft}, m_colorMarker);
    if (placement.bLsb)
        DrawPart({QString::fromLatin1(kLsbMarker), placement.rcLsb, Qt::AlignRight}, m_colorMarker);
}

} // namespace GraphicsEngine
