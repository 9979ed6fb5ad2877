/*
 * Writes pages to picture files or a printer; the page itself is always drawn by a PagePainter
 * callback. RenderPageTo builds a device for the chosen format at kPictureWidth x kPictureHeight,
 * runs the painter once in the printing palette (turned to black and white when mono) and writes
 * the encoded bytes. PrintPainted runs each painter on its own printer page in a coordinate system
 * of 96 units per inch. GraphPage wraps a graph's PaintPage as a PagePainter, and PrintPages and
 * TAudioGraphBase::RenderTo pass graphs through it.
 */
#include "graph/page_output.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>

#include "files/record_io.h"
#include "graph/audio_graph_base.h"
#include "graph/emf_device.h"

namespace vorn {

namespace {

void WriteBytes(const std::filesystem::path& path, const QByteArray& bytes) {
  WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size())));
}

// Encoding goes to memory, so the file is only written once encoding succeeded; a failed save
// throws FileError naming the format.
QByteArray EncodeImage(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) throw FileError(std::string("could not encode the ") + format);
  return bytes;
}

}  // namespace

void RenderPageTo(PictureFormat format, bool mono, const std::filesystem::path& path,
                  const std::string& title, const PagePainter& paint) {
  const int w = kPictureWidth, h = kPictureHeight;
  const TGraphPalette pal = mono ? BlackAndWhite(PrintingPalette()) : PrintingPalette();
  switch (format) {
    case PictureFormat::Emf: {
      TEmfDevice device(w, h);
      QPainter p;
      // A painter that cannot begin or end on the metafile throws with the path; Save writes the
      // file only after painting has ended.
      if (!p.begin(&device)) throw FileError("the metafile could not be started: " + path.string());
      paint(p, w, h, pal);
      if (!p.end()) throw FileError("the metafile could not be finished: " + path.string());
      device.Save(path);
      return;
    }
    case PictureFormat::Bmp:
    case PictureFormat::Png: {
      QImage image(w, h, QImage::Format_RGB32);
      // 96 / 0.0254 is about 3779.5 dots per metre, stored as 3780.
      image.setDotsPerMeterX(3780);  // 96 per inch
      image.setDotsPerMeterY(3780);
      {
        // The painter has its own scope so it has ended before the image is converted and encoded.
        QPainter p(&image);
        paint(p, w, h, pal);
      }
      // Colour bitmaps become 24-bit RGB888 without RGB32's fourth byte; mono PNGs become 8-bit
      // grey, not 1 bit.
      if (format == PictureFormat::Bmp) {
        // Black and white: one bit per pixel, whatever is not white is black.
        const QImage out =
            mono ? image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither)
                 : image.convertToFormat(QImage::Format_RGB888);
        WriteBytes(path, EncodeImage(out, "BMP"));
      } else {
        WriteBytes(
            path,
            EncodeImage(mono ? image.convertToFormat(QImage::Format_Grayscale8) : image, "PNG"));
      }
      return;
    }
    case PictureFormat::Svg: {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(QSize(w, h));
      // Size and viewBox are both w x h, so one SVG unit is one page pixel.
      svg.setViewBox(QRect(0, 0, w, h));
      svg.setResolution(96);
      svg.setTitle(QString::fromStdString(title));
      svg.setDescription(QStringLiteral("VORN graph page"));
      {
        // The generator completes the SVG when this painter ends, so the bytes are whole only
        // after the scope closes.
        QPainter p(&svg);
        paint(p, w, h, pal);
      }
      WriteBytes(path, bytes);
      return;
    }
    case PictureFormat::Pdf: {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      {
        // The PDF is finished when painter and writer leave this scope, before the bytes are
        // written out.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        pdf.setCreator(QStringLiteral("VORN"));
        pdf.setTitle(QString::fromStdString(title));
        // The page is the picture: 1024 x 768 at 96 per inch, no margins.
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(w / 96.0, h / 96.0), QPageSize::Inch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p(&pdf);
        paint(p, w, h, pal);
      }
      WriteBytes(path, bytes);
      return;
    }
  }
  // Reached only for a value outside the enum's listed cases.
  throw FileError("unknown picture format");
}

void TAudioGraphBase::RenderTo(PictureFormat format, bool mono, const std::filesystem::path& path,
                               const TPageTexts& texts) {
  RenderPageTo(format, mono, path, texts.Title, GraphPage(this, texts));
}

PagePainter GraphPage(TAudioGraphBase* graph, const TPageTexts& texts) {
  // The lambda copies the texts but keeps only the graph pointer, so the graph must outlive the
  // returned painter.
  return [graph, texts](QPainter& p, int w, int h, const TGraphPalette& pal) {
    graph->PaintPage(p, w, h, texts, pal);
  };
}

bool PrintPainted(QPrinter& printer, const std::vector<PagePainter>& pages) {
  // An empty list succeeds without starting a printer document.
  if (pages.empty()) return true;
  printer.setPageOrientation(QPageLayout::Landscape);
  // Full page: coordinates start at the paper's edge, not the printable area, so the only margins
  // are those the page draws.
  printer.setFullPage(true);
  QPainter p;
  if (!p.begin(&printer)) return false;
  const TGraphPalette pal = PrintingPalette();
  // The page in units of 1/96 inch, so fonts, pens and margins keep their proportions on
  // any printer resolution.
  const QRect device = printer.pageLayout().fullRectPixels(printer.resolution());
  // E.g. A4 landscape at 600 dpi is about 7016 x 4961 pixels; scale 0.16 makes the page about 1122
  // x 793 units.
  const double scale = 96.0 / printer.resolution();
  const int w = static_cast<int>(device.width() * scale);
  const int h = static_cast<int>(device.height() * scale);
  bool first = true;
  for (const PagePainter& page : pages) {
    // Calling newPage before the first page would leave a blank first sheet.
    if (!first) printer.newPage();
    first = false;
    // Each page gets a fresh transform, window and viewport, so one painter's changes do not carry
    // to the next; the window maps w x h units onto the device pixels.
    p.resetTransform();
    p.setWindow(0, 0, w, h);
    p.setViewport(0, 0, device.width(), device.height());
    page(p, w, h, pal);
  }
  // The result is whether the painter ended cleanly, which finishes the document.
  return p.end();
}

bool PrintPages(QPrinter& printer, const std::vector<TPrintJob>& pages) {
  std::vector<PagePainter> painted;
  for (const TPrintJob& job : pages)
    if (job.graph) painted.push_back(GraphPage(job.graph, job.texts));
  return PrintPainted(printer, painted);
}

}  // namespace vorn
