// Sinusoidal files: current .sin/.sini files and the version-4 ".FRS" response and ".IMP"
// impedance files, decoded and opened into an engine whose curves are then built; the
// setup file, the dump, the unprocessed copy and the calibration file read the same bytes.
// The first input byte picks the extension; the rest is the file.

#include "sine/sine_file.h"
#include "fuzz_support.h"
#include "sine/sine_analysis.h"
#include "sine/sine_calibration.h"
#include "sine/sine_curves.h"
#include "sine/sine_export.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  if (size < 1) return 0;
  static const char* const kExtensions[] = {".sin", ".sini", ".FRS", ".IMP"};
  const std::string ext = kExtensions[data[0] % 4];
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  try {
    ClassifySinFile(bytes);
    DecodeSinFile(bytes, ext);
  } catch (const FileError&) {
  }
  const auto path = fuzz::Root() / ("in" + ext);
  fuzz::WriteInput(path, bytes);
  TSinEngine e;
  try {
    if (OpenSinFile(e, path, false).loaded) {
      SinCurveOptions o;
      BuildSinCurve(e.results.Fundamental, e.running, o);
      o.phase = true;
      BuildSinCurve(e.results.Harmonics[0], e.running, o);
      SinExportText(e.running, e.results, kSinExportHarmonics);
    }
  } catch (const FileError&) {
  }
  // The other readers of sinusoidal bytes.
  fuzz::WriteInput(SinSetupPath(), bytes);
  LoadSinSetup(e);
  fuzz::WriteInput(SinDumpPath(), bytes);
  ReadSinDump(e);
  fuzz::WriteInput(SinCalibrationPath(), bytes);
  if (const auto cal = ReadSinCalibration()) ApplySinCalibration(e.results.Fundamental, *cal);
  return 0;
}
