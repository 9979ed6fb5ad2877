#pragma once
// From a result table to the graph: magnitude (dB units or ohms) or unwrapped phase at the
// measured frequencies, splined onto the 2048-point log grid between the first and last
// frequency, unit offsets, microphone correction, smoothing, phase wrapping; the harmonic
// display offset and the automatic scale.

#include <span>

#include "graph/model/curve_record.h"
#include "graph/model/scaling.h"
#include "hardware/mic_tables.h"
#include "sine/sine_results.h"
#include "sine/sine_settings.h"

namespace vorn {

struct SinCurveOptions {
  bool phase = false;
  bool smooth = true;  // apply the settings' smoothing
  bool wrap = true;    // phase: wrap into -180 ... 180
  // Microphone correction records to subtract in dBSPL (empty: none).
  std::span<const MicRecord> mic;
};

struct SinCurve {
  TCurveRecord curve;
  float max = 0.0f, min = 0.0f;  // extremes before smoothing and wrapping
  bool empty = true;             // the table held no entry
};

SinCurve BuildSinCurve(const TSinTable& table, const TSinSettings& s, const SinCurveOptions& o);

// The microphone records a curve of these settings subtracts: for dBSPL with either
// input's correction switched on, the used records of the channel's table.
std::span<const MicRecord> SinMicRecords(const TSinSettings& s);

// Automatic vertical range after a sweep: ohms from 0 to the graph's round value above the
// largest value; otherwise the span kept and the top the first of -1000 + n x span/5 at or
// above the largest value, plus one more fifth.
VerticalRange SinAutoScale(float max, const TSinSettings& s);

// Index of the first grid point of `curve` at or above f, searching forward from `from`;
// a frequency up to the curve's last table frequency maps to the last point; -1 when f
// lies above it.
int SinGridPointAtOrAbove(const TCurveRecord& curve, float f, int from);

}  // namespace vorn
