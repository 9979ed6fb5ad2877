// The drawing of a page, the same for the printer and every picture format.
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include "graph/audio_graph_base.h"
#include "graph/page_output.h"

namespace vorn {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The page font: Arial, 12 points, or the sans-serif face the system has in its place.
// Sized in pixels of the page, so that a page of 1024 pixels reads like a printed one.
QFont PageFont(int h) {
  QFont f;
  f.setFamilies(
      {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  f.setStyleHint(QFont::SansSerif);
  // 12 points on a 768-pixel-high page shown at 96 pixels per inch.
  f.setPixelSize(std::max(8, h * 16 / 768));
  return f;
}

// "VORN" in Bookman Old Style bold; a Debian desktop has URW Bookman or at least a serif.
QFont BrandFont(const QFont& page) {
  QFont f;
  f.setFamilies({QStringLiteral("Bookman Old Style"), QStringLiteral("URW Bookman"),
                 QStringLiteral("URW Bookman L"), QStringLiteral("TeX Gyre Bonum"),
                 QStringLiteral("DejaVu Serif")});
  f.setStyleHint(QFont::Serif);
  f.setBold(true);
  f.setPixelSize(page.pixelSize());
  return f;
}

}  // namespace

void TAudioGraphBase::PaintPage(QPainter& p, int w, int h, const TPageTexts& texts,
                                const TGraphPalette& pal) {
  PreparePage();
  PaintPageAround(
      p, w, h, texts, pal, WidePageRight(),
      [&](QPainter& painter, const TPlotRect& plot) { RenderPlot(painter, plot, pal); });
}

void PaintPageAround(QPainter& p, int w, int h, const TPageTexts& texts, const TGraphPalette& pal,
                     bool wide_right, const PlotPainter& draw_plot) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.fillRect(0, 0, w, h, pal.Background);
  const QFont font = PageFont(h);
  p.setFont(font);
  const QFontMetrics fm(font);
  const int th = fm.height();
  const QFont brand = BrandFont(font);
  const QFontMetrics bm(brand);
  const TPageLayout l =
      PageLayout(w, h, th, wide_right, bm.horizontalAdvance(QStringLiteral("VORNIII")));

  // Header and footer, each only when its switch is on.
  const TPrintSwitches on = PrintSwitches();
  p.setPen(pal.Grid);
  if (on.CompanyName) DrawLabel(p, fm, l.Left, l.HeaderTop, Q(texts.Company), Qt::AlignLeft);
  if (on.MeasureTitle)
    DrawLabel(p, fm, (l.Left + l.Right) / 2, l.HeaderTop, Q(texts.Title), Qt::AlignHCenter);
  if (on.DateTime)
    DrawLabel(p, fm, l.Right, l.HeaderTop, Q(PageDateText(texts.Date)), Qt::AlignRight);
  if (on.SettingsText)
    DrawLabel(p, fm, (l.Left + l.Right) / 2, l.SettingsTop, Q(texts.Settings), Qt::AlignHCenter);
  // The notes share their line with the file name: centred when there is room, else moved
  // right of the file name and cut at the right margin, so the two never overprint.
  int notes_from = l.Left;
  if (on.FileName) {
    const QString file = QStringLiteral("File: ") + Q(texts.FileName);
    DrawLabel(p, fm, l.Left, l.NotesTop, file, Qt::AlignLeft);
    notes_from = l.Left + fm.horizontalAdvance(file) + fm.averageCharWidth() * 3;
  }
  if (on.NotesText) {
    // The notes keep their lines, one under the other, as many as the page has room for;
    // a line that does not fit is cut, and the last row shows with an ellipsis that more
    // follows.
    QStringList lines = Q(texts.Notes).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    const int rows = std::max(1, (h - l.NotesTop) / th);
    if (lines.size() > rows) {
      lines = lines.mid(0, rows);
      lines.back() += QChar(0x2026);
    }
    int top = l.NotesTop;
    for (const QString& line : lines) {
      const QString shown = fm.elidedText(line, Qt::ElideRight, l.Right - notes_from);
      const int centred = (l.Left + l.Right - fm.horizontalAdvance(shown)) / 2;
      DrawLabel(p, fm, std::max(centred, notes_from), top, shown, Qt::AlignLeft);
      top += th;
    }
  }

  // The graph inside the frame: the plot is the frame's inside.
  TPlotRect plot;
  plot.Left = l.Left;
  plot.Right = l.Right;
  plot.Top = l.Top;
  plot.Bottom = l.Bottom;
  plot.Width = plot.Right - plot.Left;
  plot.Height = plot.Bottom - plot.Top;
  plot.HalfHeight = plot.Height / 2;
  draw_plot(p, plot);

  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(pal.Grid, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawRect(QRect(l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top));

  // Brand box at the top right inside the frame.
  const QString vorn = QStringLiteral("VORN");
  const QRect box(l.BrandLeft, l.Top + 3, bm.horizontalAdvance(vorn) + bm.height() / 2,
                  bm.height());
  p.setPen(QPen(pal.Background, 1));
  p.setBrush(pal.Background);
  p.drawRect(box);
  p.setFont(brand);
  p.setPen(pal.Text);
  p.drawText(box, Qt::AlignCenter, vorn);
  p.restore();
}

}  // namespace vorn
