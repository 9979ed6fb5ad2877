/*
 * Provides a QPaintDevice whose paint engine turns QPainter calls into Enhanced Metafile records
 * with libUEMF, at 96 dots per inch. begin creates a private temporary file, starts the record
 * stream and writes the header and default modes. Each draw call then maps its points through the
 * current transform to whole device units and appends polyline, polygon, text or bitmap records,
 * creating a new pen, brush or font object only when it differs from the selected one. end closes
 * the stream, reads the finished file into memory and removes the temporary file. Save writes
 * those bytes to their destination through WriteFileAtomic.
 */
#include "graph/emf_device.h"

#include <uemf.h>
#include <uemf_utf.h>
#include <unistd.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "files/record_io.h"

namespace vorn {

namespace {

// All physical sizes derive from this; for example, 1024 pixels are 1024 * 25.4 / 96 = 270.93 mm.
constexpr double kDotsPerInch = 96.0;

U_RECTL Rect(int l, int t, int r, int b) {
  U_RECTL x;
  x.left = l;
  x.top = t;
  x.right = r;
  x.bottom = b;
  return x;
}

U_POINTL Point(int x, int y) {
  U_POINTL p;
  p.x = x;
  p.y = y;
  return p;
}

U_COLORREF Colour(const QColor& c) {
  return colorref3_set(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                       static_cast<uint8_t>(c.blue()));
}

// Needs at least one point; every caller passes two or more. grow widens the box by the pen width
// so thick strokes stay inside the declared bounds.
U_RECTL Bounds(const std::vector<U_POINTL>& pts, int grow) {
  U_RECTL r = Rect(pts[0].x, pts[0].y, pts[0].x, pts[0].y);
  for (const U_POINTL& p : pts) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  r.left -= grow;
  r.top -= grow;
  r.right += grow;
  r.bottom += grow;
  return r;
}

// UTF-16 of `s` for the records, owned by the caller (freed with free()).
uint16_t* Utf16(const QString& s, size_t* len) {
  return U_Utf8ToUtf16le(s.toUtf8().constData(), 0, len);
}

}  // namespace

// The engine: holds the growing file and the handles of the pen, brush and font in force.
class TEmfEngine : public QPaintEngine {
 public:
  TEmfEngine(int w, int h) : QPaintEngine(QPaintEngine::AllFeatures), w_(w), h_(h) {}
  // Destroying the engine in the middle of drawing still frees the libUEMF state and the temporary
  // file.
  ~TEmfEngine() override { Discard(); }

  bool begin(QPaintDevice*) override;
  bool end() override;
  void updateState(const QPaintEngineState& state) override;
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
  void drawLines(const QLineF* lines, int count) override;
  void drawRects(const QRectF* rects, int count) override;
  void drawPath(const QPainterPath& path) override;
  void drawTextItem(const QPointF& p, const QTextItem& item) override;
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                 Qt::ImageConversionFlags) override;
  Type type() const override { return QPaintEngine::User; }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  void Append(char* rec) {
    // Records are appended only while a stream is open; the final argument lets emf_append free
    // the record after adding it.
    if (rec && et_) emf_append(reinterpret_cast<U_ENHMETARECORD*>(rec), et_, 1);
  }
  std::vector<U_POINTL> Map(const QPointF* pts, int n) const;
  void SelectPen(const QPen& pen);
  void SelectBrush(const QBrush& brush);
  void Polyline(const std::vector<U_POINTL>& pts);
  void Polygon(const std::vector<U_POINTL>& pts);
  void Fill(const QPolygonF& poly);
  void Discard();

  int w_, h_;
  EMFTRACK* et_ = nullptr;
  EMFHANDLES* eht_ = nullptr;
  std::string temp_;
  // Handle-table indices of the selected objects, where 0 means none has been created yet.
  uint32_t pen_ = 0, brush_ = 0, font_ = 0;
  // What the painter has set, and what the file has selected (made when first used).
  QPen cur_pen_, sel_pen_;
  QBrush cur_brush_, sel_brush_;
  QFont sel_font_;
  QTransform xf_;
  bool has_pen_ = false, has_brush_ = false, has_font_ = false;
  QColor text_colour_;
  bool text_colour_set_ = false;
  std::vector<std::uint8_t> bytes_;
};

void TEmfEngine::Discard() {
  if (et_) emf_free(&et_);
  if (eht_) emf_htable_free(&eht_);
  if (!temp_.empty()) {
    std::remove(temp_.c_str());
    temp_.clear();
  }
}

bool TEmfEngine::begin(QPaintDevice*) {
  // A second begin first discards any unfinished stream and any leftover temporary file.
  Discard();
  bytes_.clear();
  // libUEMF writes the finished file itself; it goes to a private temporary file first and
  // reaches its destination through the program's atomic writer.
  std::string tmpl = (std::filesystem::temp_directory_path() / "vorn-emf-XXXXXX").string();
  // mkstemp fills in the XXXXXX in place and creates the file, which reserves the name. The
  // descriptor is closed because emf_start opens the path itself.
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) return false;
  ::close(fd);
  temp_ = tmpl;
  // Uses a 64 KiB initial record buffer and growth step, and 128 handle slots for pens, brushes
  // and fonts.
  if (emf_start(temp_.c_str(), 1 << 16, 1 << 16, &et_) != 0 ||
      emf_htable_create(128, 128, &eht_) != 0) {
    Discard();
    return false;
  }
  // The header frame is in hundredths of a millimetre, so 1024 pixels give 1024 * 2540 / 96 ≈
  // 27093.
  const int frame_w = static_cast<int>(std::lround(w_ * 2540.0 / kDotsPerInch));
  const int frame_h = static_cast<int>(std::lround(h_ * 2540.0 / kDotsPerInch));
  size_t len = 0;
  // Description: application name and picture title, each ending with a null, then a null.
  uint16_t* desc = U_Utf8ToUtf16le("VORN", 0, &len);
  std::vector<uint16_t> description(desc, desc + len);
  std::free(desc);
  description.push_back(0);
  uint16_t* title = U_Utf8ToUtf16le("Graph", 0, &len);
  description.insert(description.end(), title, title + len);
  std::free(title);
  description.push_back(0);
  description.push_back(0);
  U_SIZEL device = sizel_set(w_, h_);
  U_SIZEL mm = sizel_set(static_cast<int32_t>(std::lround(w_ * 25.4 / kDotsPerInch)),
                         static_cast<int32_t>(std::lround(h_ * 25.4 / kDotsPerInch)));
  // Both the pixel bounds and the 0.01 mm frame are inclusive rectangles, hence the - 1.
  Append(U_EMRHEADER_set(Rect(0, 0, w_ - 1, h_ - 1), Rect(0, 0, frame_w - 1, frame_h - 1), nullptr,
                         static_cast<U_CBSTR>(description.size()), description.data(), device, mm,
                         0));
  Append(U_EMRSETMAPMODE_set(U_MM_TEXT));
  // Sets a transparent text background, nonzero winding fills and baseline-anchored text, matching
  // the baseline point Qt passes to drawTextItem.
  Append(U_EMRSETBKMODE_set(U_TRANSPARENT));
  Append(U_EMRSETPOLYFILLMODE_set(U_WINDING));
  Append(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
  // The cached selections belong to the old stream, so they are forgotten.
  has_pen_ = has_brush_ = has_font_ = text_colour_set_ = false;
  pen_ = brush_ = font_ = 0;
  xf_ = QTransform();
  return true;
}

bool TEmfEngine::end() {
  if (!et_) return false;
  Append(U_EMREOF_set(0, nullptr, et_));
  // emf_finish writes the file; the tracking state is freed whether or not it succeeded.
  const bool ok = emf_finish(et_, eht_) == 0;
  emf_free(&et_);
  emf_htable_free(&eht_);
  if (ok) {
    try {
      bytes_ = ReadFileBytes(temp_);
    } catch (const FileError&) {
      bytes_.clear();
    }
  }
  std::remove(temp_.c_str());
  temp_.clear();
  // An empty read also counts as failure, which later makes Save throw.
  return ok && !bytes_.empty();
}

void TEmfEngine::updateState(const QPaintEngineState& state) {
  const DirtyFlags f = state.state();
  // The transform is taken before the clip, so a clip that changes together with it is mapped by
  // the new transform.
  if (f & DirtyTransform) xf_ = state.transform();
  if (f & DirtyPen) cur_pen_ = state.pen();
  if (f & DirtyBrush) cur_brush_ = state.brush();
  if (f & (DirtyClipEnabled | DirtyClipRegion | DirtyClipPath)) {
    const bool on = state.isClipEnabled() && state.clipOperation() != Qt::NoClip;
    const QRegion region = state.clipRegion();
    // Only the bounding box of the clip reaches the file, as a one-rectangle region mapped through
    // the current transform.
    if (on && (f & DirtyClipRegion) && !region.isEmpty()) {
      const QRect r = xf_.mapRect(region.boundingRect());
      // QRect's right and bottom are the last pixels inside, so the region box ends one past them.
      U_RECTL box = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
      PU_RGNDATA rgn = rgndata_set(rgndataheader_set(1, box), &box);
      Append(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, rgn));
      std::free(rgn);
    } else if (on && (f & DirtyClipPath)) {
      const QRect r = xf_.mapRect(state.clipPath().boundingRect()).toAlignedRect();
      U_RECTL box = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
      PU_RGNDATA rgn = rgndata_set(rgndataheader_set(1, box), &box);
      Append(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, rgn));
      std::free(rgn);
    } else if (!on) {
      // A null region resets clipping to none.
      Append(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, nullptr));
    }
  }
}

std::vector<U_POINTL> TEmfEngine::Map(const QPointF* pts, int n) const {
  std::vector<U_POINTL> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The engine receives untransformed points, so each is mapped here and rounded to whole device
    // units.
    const QPointF q = xf_.map(pts[i]);
    out.push_back(
        Point(static_cast<int>(std::lround(q.x())), static_cast<int>(std::lround(q.y()))));
  }
  return out;
}

void TEmfEngine::SelectPen(const QPen& pen) {
  // An unchanged pen reuses the selected object; only a different pen writes new records.
  if (has_pen_ && pen == sel_pen_ && pen_ != 0) return;
  uint32_t style = U_PS_SOLID;
  switch (pen.style()) {
    case Qt::NoPen:
      style = U_PS_NULL;
      break;
    case Qt::DotLine:
      style = U_PS_DOT;
      break;
    case Qt::DashLine:
      style = U_PS_DASH;
      break;
    default:
      break;
  }
  // A cosmetic pen is one pixel whatever the transform; a wide pen scales with it.
  double width = pen.widthF();
  // A scale of 2 in both directions gives a determinant of 4 and doubles the width; the result is
  // never below one unit.
  if (!pen.isCosmetic()) width *= std::sqrt(std::abs(xf_.determinant()));
  U_POINT w;
  w.x = std::max(1, static_cast<int>(std::lround(width)));
  w.y = 0;
  uint32_t ih = 0;
  Append(createpen_set(&ih, eht_, logpen_set(style, w, Colour(pen.color()))));
  Append(selectobject_set(ih, eht_));
  // The old pen is deleted only after the new one is selected, so the object deleted is never the
  // one in use.
  if (pen_ != 0) Append(deleteobject_set(&pen_, eht_));
  pen_ = ih;
  sel_pen_ = pen;
  has_pen_ = true;
}

void TEmfEngine::SelectBrush(const QBrush& brush) {
  if (has_brush_ && brush == sel_brush_ && brush_ != 0) return;
  const bool none = brush.style() == Qt::NoBrush;
  uint32_t ih = 0;
  // A NoBrush becomes a null brush, so polygons drawn with it stay unfilled.
  Append(createbrushindirect_set(
      &ih, eht_, logbrush_set(none ? U_BS_NULL : U_BS_SOLID, Colour(brush.color()), 0)));
  Append(selectobject_set(ih, eht_));
  if (brush_ != 0) Append(deleteobject_set(&brush_, eht_));
  brush_ = ih;
  sel_brush_ = brush;
  has_brush_ = true;
}

void TEmfEngine::Polyline(const std::vector<U_POINTL>& pts) {
  if (pts.size() < 2 || cur_pen_.style() == Qt::NoPen) return;
  SelectPen(cur_pen_);
  // The bounds are widened by the pen width rounded up.
  Append(U_EMRPOLYLINE_set(Bounds(pts, static_cast<int>(std::ceil(cur_pen_.widthF()))),
                           static_cast<uint32_t>(pts.size()), pts.data()));
}

void TEmfEngine::Polygon(const std::vector<U_POINTL>& pts) {
  if (pts.size() < 3) return;
  SelectPen(cur_pen_);
  SelectBrush(cur_brush_);
  Append(U_EMRPOLYGON_set(Bounds(pts, static_cast<int>(std::ceil(cur_pen_.widthF()))),
                          static_cast<uint32_t>(pts.size()), pts.data()));
}

void TEmfEngine::Fill(const QPolygonF& poly) {
  if (poly.size() < 3 || cur_brush_.style() == Qt::NoBrush) return;
  // Fills draw without an outline: the pen is switched off for this one polygon and restored
  // afterwards.
  const QPen keep = cur_pen_;
  cur_pen_ = QPen(Qt::NoPen);
  Polygon(Map(poly.constData(), static_cast<int>(poly.size())));
  cur_pen_ = keep;
}

void TEmfEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
  std::vector<U_POINTL> pts = Map(points, count);
  if (mode == PolylineMode) {
    Polyline(pts);
  } else {
    if (cur_brush_.style() == Qt::NoBrush) {
      // An unfilled shape is written as a closed polyline that repeats its first point.
      pts.push_back(pts.front());
      Polyline(pts);
    } else {
      Polygon(pts);
    }
  }
}

void TEmfEngine::drawLines(const QLineF* lines, int count) {
  for (int i = 0; i < count; ++i) {
    const QPointF ends[2] = {lines[i].p1(), lines[i].p2()};
    std::vector<U_POINTL> pts = Map(ends, 2);
    // A line of no length still marks its pixel, as on a raster.
    if (pts[0].x == pts[1].x && pts[0].y == pts[1].y) pts[1].x += 1;
    Polyline(pts);
  }
}

void TEmfEngine::drawRects(const QRectF* rects, int count) {
  for (int i = 0; i < count; ++i) {
    const QRectF& r = rects[i];
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    // Rectangles go through drawPolygon, so they are filled or outlined as the current brush says.
    drawPolygon(corners, 4, OddEvenMode);
  }
}

void TEmfEngine::drawPath(const QPainterPath& path) {
  if (cur_brush_.style() != Qt::NoBrush) {
    // Qt flattens curves into polygons: the fill polygons go to the brush, then each subpath goes
    // to the outline.
    for (const QPolygonF& poly : path.toFillPolygons()) Fill(poly);
  }
  if (cur_pen_.style() != Qt::NoPen) {
    for (const QPolygonF& poly : path.toSubpathPolygons())
      Polyline(Map(poly.constData(), static_cast<int>(poly.size())));
  }
}

void TEmfEngine::drawTextItem(const QPointF& p, const QTextItem& item) {
  const QString text = item.text();
  if (text.isEmpty()) return;
  const QFont font = item.font();
  // Font height and advances are scaled by the transform's linear factor, as pen widths are.
  const double scale = std::sqrt(std::abs(xf_.determinant()));
  const QFontMetricsF fm(font);
  if (!has_font_ || font != sel_font_) {
    size_t len = 0;
    // The face name is cut so it fits LOGFONT's face-name field with room for its terminating
    // null.
    uint16_t* face = Utf16(font.family().left(U_LF_FACESIZE - 1), &len);
    // A negative height is the character height without the internal leading.
    const int32_t height = -static_cast<int32_t>(std::lround((fm.ascent() + fm.descent()) * scale));
    U_LOGFONT lf = logfont_set(height, 0, 0, 0, font.bold() ? U_FW_BOLD : U_FW_NORMAL,
                               font.italic() ? 1 : 0, 0, 0, U_DEFAULT_CHARSET, U_OUT_DEFAULT_PRECIS,
                               U_CLIP_DEFAULT_PRECIS, U_ANTIALIASED_QUALITY,
                               font.styleHint() == QFont::Serif ? U_FF_ROMAN : U_FF_SWISS, face);
    std::free(face);
    uint32_t ih = 0;
    Append(extcreatefontindirectw_set(&ih, eht_, reinterpret_cast<const char*>(&lf), nullptr));
    Append(selectobject_set(ih, eht_));
    if (font_ != 0) Append(deleteobject_set(&font_, eht_));
    font_ = ih;
    sel_font_ = font;
    has_font_ = true;
  }
  // Text takes the pen colour, as QPainter text does.
  const QColor colour = cur_pen_.color();
  if (!text_colour_set_ || colour != text_colour_) {
    Append(U_EMRSETTEXTCOLOR_set(Colour(colour)));
    text_colour_ = colour;
    text_colour_set_ = true;
  }
  size_t len = 0;
  uint16_t* chars = Utf16(text, &len);
  // Advances of each character, so every reader places the text as it was laid out here.
  std::vector<uint32_t> dx(len, 0);
  // The loop is also bounded by the QString length, so no index runs past the characters being
  // measured.
  for (size_t i = 0; i < len && i < static_cast<size_t>(text.size()); ++i)
    dx[i] = static_cast<uint32_t>(std::lround(fm.horizontalAdvance(text.at(i)) * scale));
  const QPointF at = xf_.map(p);
  const U_POINTL ref =
      Point(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
  const int width = static_cast<int>(std::lround(fm.horizontalAdvance(text) * scale));
  // With baseline alignment, the reference point lies on the baseline, so the box reaches ascent
  // above it and descent below it.
  const U_RECTL box =
      Rect(ref.x, ref.y - static_cast<int>(std::lround(fm.ascent() * scale)), ref.x + width,
           ref.y + static_cast<int>(std::lround(fm.descent() * scale)));
  char* emrtext = emrtext_set(ref, static_cast<U_NUM_STR>(len), 2, chars, U_ETO_NONE,
                              Rect(0, 0, -1, -1), dx.data());
  std::free(chars);
  // If emrtext_set returns nothing, no record is written for this text.
  if (!emrtext) return;
  Append(U_EMREXTTEXTOUTW_set(box, U_GM_COMPATIBLE, 1.0f, 1.0f,
                              reinterpret_cast<PU_EMRTEXT>(emrtext)));
  std::free(emrtext);
}

void TEmfEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) {
  drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void TEmfEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                           Qt::ImageConversionFlags) {
  // Only the source rectangle is copied, converted to RGBA8888, the byte layout passed to
  // RGBA_to_DIB.
  const QImage src = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_RGBA8888);
  if (src.isNull()) return;
  char* px = nullptr;
  uint32_t cbpx = 0;
  PU_RGBQUAD ct = nullptr;
  int num_ct = 0;
  if (RGBA_to_DIB(&px, &cbpx, &ct, &num_ct, reinterpret_cast<const char*>(src.constBits()),
                  src.width(), src.height(), static_cast<int>(src.bytesPerLine()), U_BCBM_COLOR32,
                  0, 1) != 0 ||
      !px)
    return;
  const U_BITMAPINFOHEADER bmih = bitmapinfoheader_set(src.width(), src.height(), 1, U_BCBM_COLOR32,
                                                       U_BI_RGB, cbpx, 0, 0, 0, 0);
  PU_BITMAPINFO bmi = bitmapinfo_set(bmih, ct);
  // The destination is the transformed target rectangle, and the whole copied source is stretched
  // onto it.
  const QRect dest = xf_.mapRect(r).toAlignedRect();
  Append(U_EMRSTRETCHDIBITS_set(Rect(dest.left(), dest.top(), dest.right(), dest.bottom()),
                                Point(dest.left(), dest.top()), Point(dest.width(), dest.height()),
                                Point(0, 0), Point(src.width(), src.height()), U_DIB_RGB_COLORS,
                                U_SRCCOPY, bmi, cbpx, px));
  std::free(bmi);
  std::free(px);
  std::free(ct);
}

TEmfDevice::TEmfDevice(int width, int height)
    : width_(width), height_(height), engine_(std::make_unique<TEmfEngine>(width, height)) {}

TEmfDevice::~TEmfDevice() = default;

QPaintEngine* TEmfDevice::paintEngine() const {
  return engine_.get();
}

// Reports a 96 dpi device, so Qt sizes fonts and pens in the same units the header declares.
int TEmfDevice::metric(PaintDeviceMetric m) const {
  switch (m) {
    case PdmWidth:
      return width_;
    case PdmHeight:
      return height_;
    case PdmWidthMM:
      return static_cast<int>(std::lround(width_ * 25.4 / kDotsPerInch));
    case PdmHeightMM:
      return static_cast<int>(std::lround(height_ * 25.4 / kDotsPerInch));
    case PdmNumColors:
      // 24-bit colour gives 1 << 24 colours.
      return 1 << 24;
    case PdmDepth:
      return 24;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return static_cast<int>(kDotsPerInch);
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default:
      return 0;
  }
}

void TEmfDevice::Save(const std::filesystem::path& path) const {
  const std::vector<std::uint8_t>& bytes = engine_->Bytes();
  // Empty bytes mean drawing on this device never finished successfully.
  if (bytes.empty()) throw FileError("the metafile was not drawn: " + path.string());
  WriteFileAtomic(path, bytes);
}

}  // namespace vorn
