#pragma once
// Independent readers of the exported pictures and printed documents: Qt's image reader for
// bitmaps, Qt SVG for SVG, poppler's pdftoppm/pdfinfo/pdftotext for PDF and emf2svg-conv
// for EMF. Each gives back an image to look at, or the document's facts.

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "graph/model/colour_scheme.h"

namespace vorn::test {

// Runs a program to its end; its standard output, or nothing when it failed.
inline std::optional<QString> RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted() || !p.waitForFinished(120000)) return std::nullopt;
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

// An SVG drawn on white at its own size (or `size` when given).
inline QImage RasteriseSvg(const QString& file, QSize size = {}) {
  QSvgRenderer svg(file);
  if (!svg.isValid()) return {};
  if (size.isEmpty()) size = svg.defaultSize();
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  svg.render(&p);
  return img;
}

// Page `page` of a PDF rasterised by pdftoppm at `dpi`.
inline QImage RasterisePdf(const std::filesystem::path& pdf, int dpi, int page = 1) {
  const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-raster");
  const auto out = RunTool(
      "pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l",
                   QString::number(page), "-singlefile", "-png",
                   QString::fromStdString(pdf.string()), QString::fromStdString(stem.string())});
  if (!out) return {};
  return QImage(QString::fromStdString(stem.string() + ".png"));
}

// "Pages:" and the first page's size in points from pdfinfo.
struct PdfFacts {
  int pages = 0;
  double width_pt = 0, height_pt = 0;
};
inline std::optional<PdfFacts> ReadPdfFacts(const std::filesystem::path& pdf) {
  const auto out = RunTool("pdfinfo", {QString::fromStdString(pdf.string())});
  if (!out) return std::nullopt;
  PdfFacts f;
  for (const QString& line : out->split('\n')) {
    if (line.startsWith("Pages:")) f.pages = line.mid(6).trimmed().toInt();
    if (line.startsWith("Page size:")) {
      const QStringList w = line.mid(10).simplified().split(' ');
      if (w.size() >= 3) {
        f.width_pt = w[0].toDouble();
        f.height_pt = w[2].toDouble();
      }
    }
  }
  return f;
}

inline std::optional<QString> PdfText(const std::filesystem::path& pdf) {
  return RunTool("pdftotext", {QString::fromStdString(pdf.string()), "-"});
}

// The text of a print to a PDF file that is one landscape page, or nothing.
inline std::optional<QString> OneLandscapePageText(const std::filesystem::path& pdf) {
  const auto facts = ReadPdfFacts(pdf);
  if (!facts || facts->pages != 1 || !(facts->width_pt > facts->height_pt)) return std::nullopt;
  return PdfText(pdf);
}

// An EMF converted to SVG by emf2svg-conv and rasterised at `size`.
inline QImage RasteriseEmf(const std::filesystem::path& emf, QSize size) {
  const std::filesystem::path svg = emf.parent_path() / (emf.stem().string() + "-emf2svg.svg");
  if (!RunTool("emf2svg-conv", {"-i", QString::fromStdString(emf.string()), "-o",
                                QString::fromStdString(svg.string())}))
    return {};
  return RasteriseSvg(QString::fromStdString(svg.string()), size);
}

// Any exported picture as an image, read by the reader of its format.
inline QImage ReadPicture(const std::filesystem::path& file, QSize size = QSize(1024, 768)) {
  const std::string ext = file.extension().string();
  if (ext == ".svg") return RasteriseSvg(QString::fromStdString(file.string()), size);
  if (ext == ".pdf") return RasterisePdf(file, 96);
  if (ext == ".emf") return RasteriseEmf(file, size);
  QImageReader reader(QString::fromStdString(file.string()));
  return reader.read();
}

// Pages drawn while this lives have their main curve in pure green (in any byte order),
// so a curve can be told from the black scales and texts of the printing colours.
class GreenMainCurveOnPages {
 public:
  GreenMainCurveOnPages() {
    ColourSets sets = InitialColourSets();
    sets[kSchemePrinting][kSlotMainCurve] = 0x00FF00;
    ApplyColourScheme(sets, kSchemeDefault);
  }
  ~GreenMainCurveOnPages() { ApplyColourScheme(InitialColourSets(), kSchemeDefault); }
  GreenMainCurveOnPages(const GreenMainCurveOnPages&) = delete;
  GreenMainCurveOnPages& operator=(const GreenMainCurveOnPages&) = delete;
};

// Pixels in which green clearly leads red and blue: the green curve, also where a reader
// smoothed its edges.
inline int GreenPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.green() - std::max(c.red(), c.blue()) > 60 ? 1 : 0;
    }
  return n;
}

}  // namespace vorn::test
