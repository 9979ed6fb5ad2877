/*
 * Builds the text table of a sinusoidal result and writes it to a file. The magnitude and phase of
 * the fundamental, and for kind 1 the four harmonic magnitudes, are rebuilt as curves with the
 * same microphone records. Each CurveReader then walks its curve forward to the frequency of every
 * fundamental entry, one output line per entry.
 */
#include "sine/sine_export.h"

#include <cstdio>
#include <vector>

#include "files/record_io.h"
#include "sine/sine_curves.h"

namespace vorn {
namespace {

constexpr std::size_t kField = 12;
// What stands for a harmonic whose curve ends below the step.
constexpr const char* kNoValue = "    ";

void Field(std::string& out, const std::string& text) {
  out += text;
  // Shorter text is padded with blanks; longer text is kept whole, which widens that field.
  if (text.size() < kField) out.append(kField - text.size(), ' ');
}

std::string Fixed(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Reads a curve at the steps' frequencies, the search moving forward only.
class CurveReader {
 public:
  explicit CurveReader(const TCurveRecord& c) : c_(c) {}
  // The value at the first grid point at or above f, or nothing past the curve's end.
  bool At(float f, float& v) {
    // at_ becomes -1 once a frequency lies past the curve's end, and every later call then reports
    // no value.
    if (at_ < 0) return false;
    const int k = SinGridPointAtOrAbove(c_, f, at_);
    if (k < 0) {
      at_ = -1;
      return false;
    }
    at_ = k;
    v = c_.Points[k];
    return true;
  }

 private:
  const TCurveRecord& c_;
  int at_ = 0;
};

}  // namespace

std::string SinExportText(const TSinSettings& s, const TSinResults& r, int kind) {
  // Both the magnitude and phase curves subtract the same microphone records.
  const std::span<const MicRecord> mic = SinMicRecords(s);
  SinCurveOptions mag_o, ph_o;
  mag_o.mic = ph_o.mic = mic;
  ph_o.phase = true;
  // The default options smooth and wrap, so the values match the curves as drawn.
  const TCurveRecord mag = BuildSinCurve(r.Fundamental, s, mag_o).curve;
  const TCurveRecord ph = BuildSinCurve(r.Fundamental, s, ph_o).curve;
  std::vector<TCurveRecord> harm;
  if (kind == kSinExportHarmonics)
    for (const TSinTable& t : r.Harmonics) harm.push_back(BuildSinCurve(t, s, mag_o).curve);

  const std::string unit = s.Relative ? "dB" : SinUnitText(s.Unit);
  std::string out;
  Field(out, "Freq [Hz]");
  Field(out, unit);
  Field(out, "Phase [Deg]");
  if (kind == kSinExportHarmonics) {
    for (const char* h : {"2nd ", "3th ", "4th ", "5th "}) Field(out, h + unit);
  }
  out += '\n';

  CurveReader rm(mag), rp(ph);
  std::vector<CurveReader> rh;
  for (const TCurveRecord& c : harm) rh.emplace_back(c);
  for (int i = 0; i < SinTableCount(r.Fundamental); ++i) {
    const float f = r.Fundamental[i].Freq;
    float v = 0.0f;
    Field(out, Fixed(f));
    Field(out, rm.At(f, v) ? Fixed(v) : kNoValue);
    Field(out, rp.At(f, v) ? Fixed(v) : kNoValue);
    // The harmonic curves are read at the fundamental's frequencies, and each holds its own
    // position.
    for (CurveReader& h : rh) Field(out, h.At(f, v) ? Fixed(v) : kNoValue);
    out += '\n';
  }
  return out;
}

void ExportSinText(const TSinSettings& s, const TSinResults& r, int kind,
                   const std::filesystem::path& path) {
  const std::string text = SinExportText(s, r, kind);
  WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace vorn
