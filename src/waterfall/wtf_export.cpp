/*
 * Turns a waterfall document into a text table and writes it to a file. WtfExportText builds a
 * header row of slice depths from curve M down to curve 0, then one row per sampled grid point
 * holding its frequency and every slice's level. Cells are padded to 16 characters except the last
 * of a row. ExportWtfText hands that text to the atomic file writer.
 */
#include "waterfall/wtf_export.h"

#include <cstdio>

#include "mls/mls_views.h"

namespace vorn {
namespace {

// Pads to a 16-character column; a text of 16 or more characters is appended as it is, and the
// row's last cell gets no padding.
void Cell(std::string& out, const std::string& text, bool last) {
  out += text;
  if (!last && text.size() < 16) out.append(16 - text.size(), ' ');
}

std::string Fixed(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

// Example: Spectra 30, ZStep 1: n 30 gives depth 0 and n 0 gives 30, each plus ZStart in mode
// File.
double SliceDepth(const TWtfSettings& s, int n) {
  const double d = static_cast<double>(s.Spectra - n) * s.ZStep;
  return s.Mode == kWtfFile ? s.ZStart + d : d;
}

std::string DepthUnit(const TWtfSettings& s) {
  return s.SetMiddle;
}

std::string WtfExportText(const WtfDocument& doc, int row_step) {
  // Any other step falls back to 8.
  if (row_step != 1 && row_step != 2 && row_step != 4) row_step = 8;
  const TWtfSettings& s = doc.settings;
  const int m = static_cast<int>(doc.curves.size()) - 1;
  std::string out;
  // An empty curve set gives an empty text, not even a header.
  if (m < 0) return out;
  const std::string unit = DepthUnit(s);
  Cell(out, "Freq [Hz]", false);
  for (int n = m; n >= 0; --n)
    Cell(out, Fixed(SliceDepth(s, n)) + (unit.empty() ? "" : " " + unit), n == 0);
  out += '\n';
  // Curve M's FirstX and LastX give the frequency column for every slice.
  const TCurveRecord& grid = doc.curves[m];
  for (int i = 0; i < kCurvePoints; i += row_step) {
    Cell(out, Fixed(GridFrequency(grid.FirstX, grid.LastX, i)), false);
    for (int n = m; n >= 0; --n) Cell(out, Fixed(doc.curves[n].Points[i]), n == 0);
    out += '\n';
  }
  return out;
}

void ExportWtfText(const WtfDocument& doc, const std::filesystem::path& path, int row_step) {
  const std::string text = WtfExportText(doc, row_step);
  WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace vorn
