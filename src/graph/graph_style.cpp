/*
 * Turns stored colour values into QColors and builds graph palettes from the screen or printing
 * slots of the active colour scheme, with a monochrome variant for pages. It also supplies the
 * fixed label font, number formatting and aligned label drawing. Toolbar glyphs are rendered from
 * embedded SVG resources into 1x and 2x pixmaps; the resource is registered once, on the first
 * GraphGlyph call.
 */
#include "graph/graph_style.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "graph/model/colour_scheme.h"

// The glyphs live in this static library; their resource must be registered explicitly.
static void InitGraphResources() {
  Q_INIT_RESOURCE(graph_icons);
}

namespace vorn {

// Red sits in the low byte and the top byte is ignored: 0x00336699 gives red 0x99, green 0x66,
// blue 0x33.
QColor SchemeColour(std::uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

namespace {

// Curves 0 to 5 come from the six consecutive slots starting at the main curve; 6 and 7 come from
// the separate upper and lower limit slots.
template <typename Slots>
TGraphPalette PaletteFrom(const Slots& s, int width) {
  TGraphPalette p;
  p.Background = SchemeColour(s[kSlotBackground]);
  p.Grid = SchemeColour(s[kSlotGrid]);
  p.Marker = SchemeColour(s[kSlotMarker]);
  p.Text = SchemeColour(s[kSlotText]);
  for (int k = 0; k < 6; ++k) p.Curves[k] = SchemeColour(s[kSlotMainCurve + k]);
  p.Curves[6] = SchemeColour(s[kSlotQcUpperLimit]);
  p.Curves[7] = SchemeColour(s[kSlotQcLowerLimit]);
  p.LineWidth = width;
  return p;
}

}  // namespace

TGraphPalette ScreenPalette() {
  const TActiveColours& a = ActiveColours();
  return PaletteFrom(a.Screen, a.ScreenLineWidth);
}

TGraphPalette PrintingPalette() {
  const TActiveColours& a = ActiveColours();
  return PaletteFrom(a.Printing, a.PrintLineWidth);
}

TGraphPalette BlackAndWhite(const TGraphPalette& pal) {
  TGraphPalette bw = pal;
  bw.Background = Qt::white;
  bw.Grid = bw.Marker = bw.Text = Qt::black;
  bw.Curves.fill(Qt::black);
  return bw;
}

QFont GraphFont() {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(11);
  return f;
}

QString FixedLabel(float v, int decimals) {
  return QString::number(v, 'f', decimals);
}

void DrawLabel(QPainter& p, const QFontMetrics& fm, int x, int top, const QString& text,
               Qt::Alignment align) {
  // A right-aligned 40-pixel label at x = 100 starts at 60; centred, it starts at 80. An odd width
  // such as 41 is halved down to 20.
  const int w = fm.horizontalAdvance(text);
  int x0 = x;
  if (align & Qt::AlignRight)
    x0 = x - w;
  else if (align & Qt::AlignHCenter)
    x0 = x - w / 2;
  // drawText takes a baseline, so the ascent is added to put the top of the line at `top`.
  p.drawText(QPoint(x0, top + fm.ascent()), text);
}

QIcon GraphGlyph(const QString& name, bool dark) {
  // A function-local static runs the registration once, thread-safely, before the first lookup.
  static const bool registered = (InitGraphResources(), true);
  (void)registered;
  // For example "ZOOMIN" resolves to ":/graph/ZOOMIN.svg", or to ":/graph/ZOOMINW.svg" when
  // `dark`.
  const QString file = QStringLiteral(":/graph/%1%2.svg").arg(name, dark ? "W" : "");
  QSvgRenderer svg(file);
  if (!svg.isValid()) {
    // A blank button would hide the mistake; a null icon and a warning show it.
    qWarning("graph glyph %s is missing or not a valid SVG", qPrintable(file));
    return {};
  }
  QIcon icon;
  // The glyph is 24 x 22 logical pixels. The 2x pixmap (48 x 44, ratio 2) lets high-density
  // screens take the sharper image. render() scales the SVG to fill each pixmap.
  for (int scale : {1, 2}) {
    QPixmap pm(24 * scale, 22 * scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    p.end();
    pm.setDevicePixelRatio(scale);
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace vorn
