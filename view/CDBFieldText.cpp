/*
 * Makes the text decisions for one field box. Fits rejects over-long text before measuring it, and
 * CutFront bisects on how many leading characters to drop behind "...". PlaceLine either centres
 * name and value or right-aligns a cut value with the cut name to its left. PlaceFieldText picks
 * the rectangle that PlaceLine fills from the box's shape, then decides whether the MSB and LSB
 * markers fit beside the text. TooltipText joins name, value and findings and caps the length.
 */
#include "CDBFieldText.h"

#include <algorithm>

namespace GraphicsEngine {

using DatabaseEngine::CLSFieldWnd;

namespace {

constexpr int kTextInsetX = 4;
constexpr int kMarkerInsetY = 2;

// Every character is at least a pixel wide, so a text with more characters than pixels cannot
// fit; this keeps the cost of a huge value text (a 64 KiB field in hex and ASCII) bounded by
// the box's width rather than by the text's length.
bool Fits(const QString& text, int width, const CCDBTextMeasure& measure, int* textWidth = nullptr) {
    // A negative width never fits, and the character-count test needs no measuring at all.
    if (width < 0 || text.size() > width)
        return false;
    const int w = measure.Width(text);
    if (textWidth)
        *textWidth = w;
    return w <= width;
}

QRect Inset(const QRect& rect, int dx, int dy) {
    return rect.adjusted(dx, dy, -dx, -dy);
}

QRect TopLeft(const QRect& area, int width, int height) {
    return QRect(area.x(), area.y(), width, height);
}

QRect BottomRight(const QRect& area, int width, int height) {
    return QRect(area.x() + area.width() - width, area.y() + area.height() - height, width, height);
}

} // namespace

QString CutFront(const QString& text, int width, const CCDBTextMeasure& measure) {
    if (Fits(text, width, measure))
        return text;
    const QString ellipsis = QString::fromLatin1(kEllipsis);
    const auto cut = [&](qsizetype k) { return ellipsis + text.mid(k); };
    // Removing characters one by one after the "..." only ever narrows the text, so the first
    // count that fits is found by bisection; no count below size - width can fit.
    qsizetype lo = std::max<qsizetype>(1, text.size() - std::max(width, 0));
    qsizetype hi = text.size();
    // cut(size) is "..." alone; when even that does not fit, there is nothing to search and "..."
    // is returned.
    if (!Fits(cut(hi), width, measure))
        return ellipsis;
    // The loop keeps cut(hi) fitting and ends at the smallest count that fits, so as much of the
    // end as possible is kept.
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (Fits(cut(mid), width, measure))
            hi = mid;
        else
            lo = mid + 1;
    }
    if (hi < text.size() && text.at(hi).isLowSurrogate())
        ++hi; // never show half of a surrogate pair
    return cut(hi);
}

CCDBFieldTextPlacement PlaceLine(const QRect& rect, const QString& name, const QString& value,
                                 const CCDBTextMeasure& measure) {
    CCDBFieldTextPlacement placement;
    const int width = rect.width();
    const int lineTop = rect.y() + (rect.height() - measure.Height()) / 2;

    int nameWidth = 0;
    int valueWidth = 0;
    // An empty value is never measured and counts as 0 wide, so only the name has to fit.
    if (Fits(name, width, measure, &nameWidth) &&
        (value.isEmpty() || Fits(value, width, measure, &valueWidth)) && nameWidth + valueWidth <= width) {
        // Example: width 100, name 30 and value 40 start the pair 15 pixels in.
        const int x = rect.x() + (width - nameWidth - valueWidth) / 2;
        placement.name = {name, QRect(x, rect.y(), nameWidth, rect.height()), Qt::AlignLeft};
        placement.value = {value, QRect(x + nameWidth, rect.y(), valueWidth, rect.height()), Qt::AlignLeft};
        placement.rcUsed = QRect(x, lineTop, nameWidth + valueWidth, measure.Height());
        return placement;
    }

    placement.bFits = false;
    const QString shownValue = CutFront(value, width, measure);
    // "..." alone may be wider than the line, so its width is capped to keep nameSpace from going
    // negative.
    const int shownValueWidth = shownValue.isEmpty() ? 0 : std::min(measure.Width(shownValue), width);
    const int nameSpace = std::max(width - shownValueWidth, 0);
    placement.value = {shownValue, QRect(rect.x() + nameSpace, rect.y(), width - nameSpace, rect.height()),
                       Qt::AlignRight};
    placement.name = {CutFront(name, nameSpace, measure), QRect(rect.x(), rect.y(), nameSpace, rect.height()),
                      Qt::AlignRight};
    // A cut line takes the whole width, which PlaceFieldText uses to decide whether markers
    // collide.
    placement.rcUsed = QRect(rect.x(), lineTop, std::max(width, 0), measure.Height());
    return placement;
}

CCDBFieldTextPlacement PlaceFieldText(const CCDBFieldBox& box, const CLSFieldWnd& field,
                                      const CCDBTextMeasure& measure) {
    const QString value = QString::fromStdString(field.m_strValue);
    QString name = QString::fromStdString(field.m_strName);
    if (!value.isEmpty())
        name += QString::fromLatin1(kNameValueSeparator);
    const QString msb = QString::fromLatin1(kMsbMarker);
    const QString lsb = QString::fromLatin1(kLsbMarker);
    const int msbWidth = measure.Width(msb);
    const int lsbWidth = measure.Width(lsb);
    const int height = measure.Height();

    if (!box.bShape) {
        const QRect textRect = Inset(box.rcBox, kTextInsetX, 0);
        CCDBFieldTextPlacement placement = PlaceLine(textRect, name, value, measure);
        // Markers go on boxes of two or more rows; a two-row box shows them only when the text
        // leaves more than two marker widths free. Example: textRect 200 wide and msbWidth 40 need
        // the text under 120.
        if (box.nRows >= 2 && (placement.rcUsed.width() < textRect.width() - 2 * msbWidth || box.nRows > 2)) {
            const QRect markers = Inset(box.rcBox, kTextInsetX, kMarkerInsetY);
            placement.bMsb = placement.bLsb = true;
            placement.rcMsb = TopLeft(markers, msbWidth, height);
            placement.rcLsb = BottomRight(markers, lsbWidth, height);
        }
        return placement;
    }

    QRect target = box.rcBand;
    // With two rows, rcBand is only the first row, which the field covers just from its start bit,
    // so the wider of the two partial rows holds the text.
    if (box.nRows == 2)
        target = box.rcLastRow.width() > box.rcFirstRow.width() ? box.rcLastRow : box.rcFirstRow;
    CCDBFieldTextPlacement placement = PlaceLine(Inset(target, kTextInsetX, 0), name, value, measure);
    const QRect msbRect = TopLeft(Inset(box.rcFirstRow, kTextInsetX, kMarkerInsetY), msbWidth, height);
    const QRect lsbRect = BottomRight(Inset(box.rcLastRow, kTextInsetX, kMarkerInsetY), lsbWidth, height);
    // In a shaped box each marker is dropped separately when it would overlap the text.
    placement.bMsb = !msbRect.intersects(placement.rcUsed);
    placement.rcMsb = msbRect;
    placement.bLsb = !lsbRect.intersects(placement.rcUsed);
    placement.rcLsb = lsbRect;
    return placement;
}

QString TooltipText(const CLSFieldWnd& field) {
    QString text = QString::fromStdString(field.m_strName);
    if (!field.m_strValue.empty())
        text += QString::fromLatin1(kNameValueSeparator) + QString::fromStdString(field.m_strValue);
    if (!field.m_strMessage.empty())
        text += QStringLiteral("\r\n\r\n") + QString::fromStdString(field.m_strMessage);
    if (text.size() > kTooltipMaxChars) {
        qsizetype cut = kTooltipMaxChars;
        // Cutting after a high surrogate would leave half a character, so the cut moves one place
        // earlier.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

} // namespace GraphicsEngine
