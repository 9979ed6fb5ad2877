#pragma once
// Colours, fonts and glyphs of the graph controls, taken from the active colour scheme.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <array>
#include <cstdint>

class QPainter;

namespace vorn {

// A stored colour value (red in the low byte) as a QColor.
QColor SchemeColour(std::uint32_t colour);

struct TGraphPalette {
  QColor Background, Grid, Marker, Text;
  // Main curve, overlays 1 to 5, upper limit, lower limit.
  std::array<QColor, 8> Curves;
  int LineWidth = 1;
};

// The screen colours and screen line width of the applied scheme.
TGraphPalette ScreenPalette();
// The colours of "Printing" and the print line width, used for pages and exports.
TGraphPalette PrintingPalette();

// The same page in black on white: background white, everything drawn black.
TGraphPalette BlackAndWhite(const TGraphPalette& pal);

// Label font of the graphs.
QFont GraphFont();

// v with `decimals` digits after the point, as axis labels and readouts show numbers.
QString FixedLabel(float v, int decimals);

// Draws `text` with the top of its line at `top`; `x` is its left edge, centre or right
// edge for AlignLeft, AlignHCenter or AlignRight.
void DrawLabel(QPainter& p, const QFontMetrics& fm, int x, int top, const QString& text,
               Qt::Alignment align);

// A toolbar glyph ("MORE", "ZOOMIN" ...), in its light-on-dark variant when `dark`; a null
// icon when there is no such glyph.
QIcon GraphGlyph(const QString& name, bool dark);

}  // namespace vorn
