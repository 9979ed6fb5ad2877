/*
 * Exports a stepped-sine measurement's fundamental table. SinResponsePoints builds a magnitude and
 * a phase curve from one option set, both unwrapped, and samples them on the shared log grid.
 * WriteSinFrequencyFile checks format and density first, then builds the points and writes them
 * under the comment from SinExportComment.
 */
#include "interchange/sine_interchange.h"

#include "interchange/grid_points.h"
#include "sine/sine_curves.h"

namespace vorn {

std::vector<FrdPoint> SinResponsePoints(const SinMeasurement& m, int per_octave,
                                        bool as_displayed) {
  const TSinTable& table = m.results.Fundamental;
  // An empty table gives an empty list, which WriteSinFrequencyFile turns into an error.
  if (SinTableCount(table) == 0) return {};
  SinCurveOptions o;
  o.smooth = as_displayed;
  o.wrap = false;  // unwrapped, so that interpolating never crosses a wrap
  const SinCurve magnitude = BuildSinCurve(table, m.settings, o);
  // The options are reused, so both curves share the same smoothing and wrap settings, with only
  // phase switched on.
  o.phase = true;
  const SinCurve phase = BuildSinCurve(table, m.settings, o);
  return GridCurvePoints(magnitude.curve, phase.curve, per_octave);
}

std::string SinExportComment(const SinMeasurement& m) {
  const std::uint8_t unit = m.settings.Unit;
  return FrequencyFileComment("VORN Sinusoidal", m.name, unit == kSinOhm,
                              unit == kSinVrms ? "dBV" : SinUnitText(unit), m.notes);
}

void WriteSinFrequencyFile(const SinMeasurement& m, bool zma, const std::filesystem::path& out,
                           int per_octave, bool as_displayed) {
  // Checked before any curve is built, so a wrong format or density throws before anything is
  // written.
  CheckFrequencyFileExport(zma, m.settings.Unit == kSinOhm, per_octave);
  const std::vector<FrdPoint> points = SinResponsePoints(m, per_octave, as_displayed);
  if (points.empty()) throw InterchangeError("the measurement holds no results to export");
  WriteFrdFile(out, points, SinExportComment(m));
}

}  // namespace vorn
