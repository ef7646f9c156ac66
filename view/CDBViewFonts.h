// The fonts of the field view.
#pragma once

#include <QFont>

namespace GraphicsEngine {

// The platform's message font: the application's default font.
QFont MessageFont();
// The message font in bold (weight 700).
QFont BoldFont(const QFont& base);
// The message font in italics: the fields an external decoder library supplied.
QFont ItalicFont(const QFont& base);
// The grid titles: Arial, bold, 12 point, or a face with Arial's metrics where Arial is not
// installed (Liberation Sans, Arimo), so titles keep their width.
QFont TitleFont();

} // namespace GraphicsEngine
