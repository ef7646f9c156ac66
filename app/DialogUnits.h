// Dialog geometry is given in dialog units, as in a Windows dialog template: a horizontal unit is
// a quarter of the dialog font's average character width, a vertical unit an eighth of its
// height. These turn them into pixels the way Windows lays out a template.
#pragma once

#include <QFont>
#include <QRect>

namespace DiskLensApp {

// The dialog font, "MS Shell Dlg" 8 point; where that face is missing, one with its metrics.
QFont DialogFont();

struct CDialogBaseUnits {
    int m_nCx = 0; // average character width, pixels
    int m_nCy = 0; // character height, pixels
};

// The base units of a font: the average width of the 52 Latin letters, rounded to the nearest
// pixel, and the font's height.
CDialogBaseUnits DialogBaseUnits(const QFont& font);

// n * numerator / denominator, rounded half away from zero (the Win32 MulDiv).
int MulDiv(int n, int numerator, int denominator);

// A template rectangle (x, y, width, height in dialog units) in pixels. Each of the four values is
// converted on its own, as Windows does, so a control's right edge may differ by a pixel from the
// conversion of x + width.
QRect DialogRect(const CDialogBaseUnits& units, int x, int y, int width, int height);
QSize DialogSize(const CDialogBaseUnits& units, int width, int height);

} // namespace DiskLensApp
