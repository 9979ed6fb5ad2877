/*
 * Holds what the MLS commands share: option parsers that turn command-line text into setting codes
 * or throw UsageError, name lookups for units and channels, hardware start-up, one measurement,
 * and a terminal summary. StartCliHardware opens the hardware session, prints the backend banner
 * and loads the microphone tables, the level calibration and the external hardware setup.
 * MeasureMls then runs one measurement with its own engine and returns a document holding the
 * settings, arrays and magnitude curve, which PrintMlsSummary reads to list magnitude and phase at
 * fixed frequencies.
 */
#include "cli/mls_cli.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/commands.h"
#include "cli/hardware_session.h"
#include "core/measurement_date.h"
#include "core/mls_sequence.h"
#include "files/data_root.h"
#include "files/setup_file.h"
#include "hardware/board.h"
#include "hardware/level_calibration_file.h"
#include "hardware/microphone.h"
#include "hardware/parallel_port.h"
#include "mls/mls_engine.h"
#include "mls/mls_views.h"

namespace vorn::cli {
namespace {

// ok is true only for a non-empty text that strtol consumes to its end: "4096" passes, while "",
// "12k" and "4096 " fail; leading spaces pass because strtol skips them.
long ParseLong(const std::string& text, bool& ok) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  ok = !text.empty() && end && *end == '\0';
  return v;
}

}  // namespace

std::int32_t ParseMlsSizeOption(const std::string& text) {
  static const char* kNames[] = {"4k", "8k", "16k", "32k", "64k", "128k"};
  // The names map to sizes by shifting: "4k" is index 0 and gives 4096, "128k" is index 5 and
  // gives 4096 << 5 = 131072.
  for (int i = 0; i < 6; ++i)
    if (text == kNames[i]) return 4096 << i;
  bool ok = false;
  const long n = ParseLong(text, ok);
  // Otherwise a plain sample count such as "16384" is taken if IsMlsSize accepts it.
  if (ok && IsMlsSize(n)) return static_cast<std::int32_t>(n);
  throw UsageError{"--size wants 4k, 8k, 16k, 32k, 64k or 128k, not '" + text + "'"};
}

std::uint16_t ParseMlsRateOption(const std::string& text) {
  bool ok = false;
  const long fs = ParseLong(text, ok);
  // The rate is narrowed to 16 bits only after IsSampleRate accepts it; 48000 fits below the
  // uint16_t limit of 65535.
  if (ok && IsSampleRate(fs)) return static_cast<std::uint16_t>(fs);
  throw UsageError{"--rate wants 48000, 24000, 12000 or 8000, not '" + text + "'"};
}

std::uint8_t ParseMlsChannelOption(const std::string& text) {
  // Channel codes are A = 0, B = 1 and BAL = 2, the same indices MlsChannelName reads.
  if (text == "A") return 0;
  if (text == "B") return 1;
  if (text == "BAL") return 2;
  throw UsageError{"--channel wants A, B or BAL, not '" + text + "'"};
}

std::uint8_t ParseMlsUnitOption(const std::string& text) {
  // Units are matched against the names MlsUnitName gives for each code from kMlsDbv to kMlsOhm,
  // so parsing and printing share one table; the match is case-sensitive.
  for (std::uint8_t u = kMlsDbv; u <= kMlsOhm; ++u)
    if (text == MlsUnitName(u)) return u;
  throw UsageError{"--unit wants dBV, dBu, dBSPL, dBRel or Ohm, not '" + text + "'"};
}

const char* MlsUnitName(std::uint8_t unit) {
  // Codes above kMlsOhm give "?" instead of reaching UnitName.
  return unit <= kMlsOhm ? UnitName(unit) : "?";
}

const char* MlsChannelName(std::uint8_t channel) {
  static const char* kNames[] = {"CH A", "CH B", "CH BAL"};
  // Any code above 2 gives "?", which keeps the array index in bounds.
  return channel <= 2 ? kNames[channel] : "?";
}

std::unique_ptr<HardwareSession> StartCliHardware(const GlobalOptions& global,
                                                  const std::string& fallback) {
  // The data root is made ready first because CliHardwareOptions loads the general setup from it.
  EnsureDataRoot();
  HardwareOptions options = CliHardwareOptions(global);
  // The fallback applies only when the options name no backend; an empty fallback leaves the
  // automatic choice.
  if (options.backend.empty()) options.backend = fallback;
  auto session = std::make_unique<HardwareSession>(options);
  std::printf("%s\n", BackendBanner(options.dut).c_str());
  LoadMicTables();
  LoadCliCalibration();
  // The QC box and sense resistance the window program keeps for impedance measurements.
  if (LoadSetup()) TakeExternalHardwareSetup(GeneralSetup().General);
  return session;
}

MlsDocument MeasureMls(const TMlsSettings& settings, bool autorange) {
  MlsDocument doc;
  doc.settings = settings;
  // Only the copy in the document is stamped with the measurement time; the caller's settings stay
  // unchanged.
  doc.settings.Date = MeasurementDateNow();
  TMlsEngine engine;
  engine.autorange = autorange;
  engine.Measure(doc.settings);
  doc.arrays = engine.arrays;
  doc.curve = StoredMagnitudeCurve(doc.arrays, doc.settings);
  // An overload is reported on standard output, while a missing impedance calibration goes to
  // standard error together with the command that makes one.
  if (engine.overload) std::printf("overload: the capture reached full scale\n");
  if (engine.uncalibrated_impedance)
    std::fprintf(stderr, "warning: %s (vorn-cli calibrate mls)\n", kUncalibratedImpedanceText);
  return doc;
}

void PrintMlsSummary(const MlsDocument& doc, const std::string& path) {
  const TMlsSettings& s = doc.settings;
  std::printf("saved: %s\n", path.c_str());
  std::printf("MLS %dK at %g kHz, %s, %s, %s, window %d..%d, %s\n", s.Size / 1024, s.Rate / 1000.0,
              MlsChannelName(s.Channel), MlsUnitName(s.Unit),
              s.Stimulus == 1 ? "impulse stimulus" : "MLS stimulus", s.WindowStart, s.WindowStop,
              doc.arrays.calibrated ? "calibrated" : "uncalibrated (no calibration file)");
  std::printf("peak impulse: %.6g %s\n", doc.arrays.peak_impulse, TimeYLabel(s.Unit).c_str());
  const MlsViewContext c = ViewContextFor(s);
  const MlsCurve ph = PhaseCurve(doc.arrays.spectrum_re, doc.arrays.spectrum_im, c, true);
  std::printf("%10s  %12s  %10s\n", "Hz", MlsUnitName(s.Unit), "deg");
  for (double f : {20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
    // Only the fixed frequencies inside [StartFreq, StopFreq) are listed, so a narrow range can
    // print no rows at all.
    if (f < s.StartFreq || f >= s.StopFreq) continue;
    // Each frequency is mapped onto the 2048-point log axis from StartFreq to StopFreq. For
    // example, with StartFreq 10 and StopFreq 20000, 1000 Hz gives x = 2048 · ln(100) / ln(2000) ≈
    // 1240.8, which is index 1241.
    const double x =
        2048.0 * std::log(f / s.StartFreq) / std::log(double(s.StopFreq) / s.StartFreq);
    // Since f < StopFreq, x stays below 2048 but can round up to 2048; the clamp keeps it on the
    // last point.
    const int i = std::min(2047, static_cast<int>(std::lround(x)));
    std::printf("%10.0f  %12.2f  %10.1f\n", f, doc.curve.Points[i], ph.curve.Points[i]);
  }
}

}  // namespace vorn::cli
