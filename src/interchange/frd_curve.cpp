/*
 * Classifies files by extension and turns a parsed FRD or ZMA table into a frequency-graph curve
 * record. CurveFromFrd checks that the table has a span, and that every point has a phase when
 * phase is asked for. It then copies the chosen column to floats, unwraps the phase, resamples
 * onto the log grid between the first and last frequency, and wraps the phase back.
 */
#include "interchange/frd_curve.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "core/complex.h"
#include "graph/model/scaling.h"

namespace vorn {

namespace {

std::string LowerExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // extension() keeps the dot, and lowercasing lets ".ZMA" match.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

bool IsImpedanceFile(const std::filesystem::path& path) {
  return LowerExtension(path) == ".zma";
}

bool IsFrequencyFile(const std::filesystem::path& path) {
  const std::string ext = LowerExtension(path);
  return ext == ".frd" || ext == ".zma";
}

TCurveRecord CurveFromFrd(const FrdTable& table, bool impedance, bool phase) {
  const std::vector<FrdPoint>& p = table.points;
  // This check also covers tables that did not come from ParseFrd, where the first and last
  // frequencies could be equal and give no span.
  if (p.size() < 2 || !(p.front().freq < p.back().freq))
    throw InterchangeError("the file holds a single frequency: there is no curve to draw");
  if (phase && !std::all_of(p.begin(), p.end(), [](const FrdPoint& q) { return q.has_phase; }))
    throw InterchangeError("the file has no phase column on every line");
  std::vector<float> xs, ys;
  xs.reserve(p.size());
  ys.reserve(p.size());
  for (const FrdPoint& q : p) {
    xs.push_back(static_cast<float>(q.freq));
    ys.push_back(static_cast<float>(phase ? q.phase : q.value));
  }
  // Phase unwrapped for the interpolation, so no point between two lines crosses a wrap,
  // and wrapped again to -180 ... 180 afterwards.
  if (phase) {
    for (std::size_t i = 1; i < ys.size(); ++i)
      ys[i] -= 360.0f * std::round((ys[i] - ys[i - 1]) / 360.0f);
  }
  TCurveRecord r;
  const float first = xs.front(), last = xs.back();
  std::vector<float> targets(kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i)
    targets[static_cast<std::size_t>(i)] = LogPointX(kCurvePoints, last, first, i);
  Resample(static_cast<int>(xs.size()), xs.data(), ys.data(), kResampleLogLinear, kCurvePoints,
           targets.data(), r.Points.data());
  if (phase) {
    // This maps each value into [-180, 180): 185 becomes -175, and 180 becomes -180.
    for (float& v : r.Points) v -= 360.0f * std::floor((v + 180.0f) / 360.0f);
  }
  r.Axis = 0;
  r.XKind = kXLog;
  r.UnitCode = phase ? kUnitDegrees : impedance ? kUnitOhm : kUnitDb;
  r.FirstX = first;
  r.LastX = last;
  r.Shown = 1;
  return r;
}

}  // namespace vorn
