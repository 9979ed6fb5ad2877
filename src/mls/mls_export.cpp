/*
 * Builds the MLS text export as rows of strings and writes it out. MlsExportTable chooses by mode:
 * 0 samples the smoothed magnitude and phase curves on the log frequency grid, 1 lists every
 * spectrum bin with its frequency, and any other mode lists the time view, computed on a copy of
 * the arrays. MlsExportText pads that table into text and ExportMlsText writes its bytes with
 * WriteFileAtomic. The first row of every table holds the column names.
 */
#include "mls/mls_export.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "files/record_io.h"

namespace vorn {
namespace {

std::string Fixed(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string Exp(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6E", v);
  return buf;
}

void Row(TextTable& out, std::vector<std::string> cols) {
  out.Add(std::move(cols));
}

// "V", "Pa" or "Ohm": what the spectrum and the time data are in.
std::string PhysicalUnit(std::uint8_t unit) {
  if (unit == kMlsDbspl) return "Pa";
  if (unit == kMlsOhm) return "Ohm";
  return "V";
}

}  // namespace

// Stride through the curve points for mode 0: step 0 takes every 8th point, 1 every 4th, 2 every
// 2nd, and any other value every point.
int ExportRowStep(int step) {
  switch (step) {
    case 0:
      return 8;
    case 1:
      return 4;
    case 2:
      return 2;
    default:
      return 1;
  }
}

TextTable MlsExportTable(const MlsDocument& doc, int mode, int step, const MlsExportView& view) {
  const TMlsSettings& s = doc.settings;
  const TMlsArrays& a = doc.arrays;
  const double fs = s.Rate;
  TextTable out;
  if (mode == 0) {
    const MlsViewContext c = MeasurementViewContext(s, view.processed_relative);
    MlsCurve mag = MagnitudeCurve(a.spectrum_re, a.spectrum_im, c);
    OctaveSmooth(mag.curve, s.Smoothing);
    const MlsCurve ph = PhaseByMode(a.spectrum_re, a.spectrum_im, c, s.PhaseMode, s.Wrapped != 0);
    const int st = ExportRowStep(step);
    Row(out, {"Freq [Hz]", FrequencyYLabel(s.Unit, view.processed_relative), "Phase [Deg]"});
    // Frequency factor between two emitted rows, so that f stays on point i of the log grid. For
    // example, with st = 8 over 20 Hz to 20 kHz, ratio = 1000^(8/2048), about 1.0274.
    const double ratio = std::pow(static_cast<double>(s.StopFreq) / s.StartFreq, st / 2048.0);
    double f = s.StartFreq;
    for (int i = 0; i < kCurvePoints; i += st, f *= ratio)
      Row(out, {Fixed(f), Fixed(mag.curve.Points[i]), Fixed(ph.curve.Points[i])});
    return out;
  }
  const std::string u = PhysicalUnit(s.Unit);
  if (mode == 1) {
    Row(out, {"Freq", "Real " + u, "Imag " + u});
    for (int k = 0; k < a.N; ++k)
      Row(out, {Exp(k * fs / a.N), Exp(a.spectrum_re[k]), Exp(a.spectrum_im[k])});
    return out;
  }
  // Mode 2: the time view.
  TMlsArrays work = a;
  // The view is computed into the copy because doc is const. The impulse rows below still read the
  // original arrays.
  ComputeTimeView(work, view.time_view);
  switch (view.time_view) {
    case kViewImpulse:
      Row(out, {"Time [s]", "Real " + u, "Imag " + u});
      for (int k = 0; k < a.N; ++k)
        Row(out, {Exp(k / fs), Exp(a.impulse_re[k]), Exp(a.impulse_im[k])});
      break;
    case kViewStep:
      // A step in volts gets a plain "V" header; any other unit gets "Real" before it.
      Row(out, {"Time [s]", u == "V" ? "V" : "Real " + u});
      for (int k = 0; k < a.N; ++k) Row(out, {Exp(k / fs), Exp(work.time_view[k])});
      break;
    default:
      Row(out, {"Time [s]", "dB"});
      // The dB values use two decimals, where the other time views use exponent form.
      for (int k = 0; k < a.N; ++k) Row(out, {Exp(k / fs), Fixed(work.time_view[k])});
      break;
  }
  return out;
}

std::string MlsExportText(const MlsDocument& doc, int mode, int step, const MlsExportView& view) {
  return PaddedText(MlsExportTable(doc, mode, step, view));
}

void ExportMlsText(const MlsDocument& doc, int mode, int step, const std::filesystem::path& path,
                   const MlsExportView& view) {
  const std::string text = MlsExportText(doc, mode, step, view);
  WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace vorn
