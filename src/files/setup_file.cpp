/*
 * Reads, checks and writes the fixed-size setup image, and holds the one process-wide SetupRecord.
 * DecodeSetup checks the size, decodes through kSetupLayout and then pulls out-of-range fields
 * back to their defaults. LoadSetup adds file reading to that and falls back to defaults when the
 * file cannot be used. Both load paths end by setting SignalScale to kStartSignalScale, so a
 * stored scale never outlasts loading. The parameterless LoadSetup and SaveSetup work on
 * GeneralSetup() at SetupPath().
 */
#include "files/setup_file.h"

#include <algorithm>
#include <cmath>

#include "files/data_root.h"

namespace vorn {

namespace {

constexpr std::int32_t kMinRange = -4, kMaxRange = 4;
constexpr float kMinOutputLevel = -90.0f, kMaxOutputLevel = 12.0f;

// Returns v unchanged inside the closed range [lo, hi], else fallback; for example, a
// ScreenLineWidth of 7 checked against 1 to 3 becomes the default 1.
std::int32_t InRange(std::int32_t v, std::int32_t lo, std::int32_t hi, std::int32_t fallback) {
  return v >= lo && v <= hi ? v : fallback;
}

bool IsPortName(const std::string& s) {
  return s == "COM1" || s == "COM2" || s == "COM3" || s == "COM4";
}

// Values outside their ranges (a damaged file) get their defaults back.
void RepairGeneral(GeneralSettings& g) {
  // A default-constructed record supplies every fallback, so repaired values match the member
  // initializers.
  const GeneralSettings d;
  if (!IsPortName(g.SerialPort)) g.SerialPort = d.SerialPort;
  g.ActiveScheme = InRange(g.ActiveScheme, 0, kSchemeUser4, d.ActiveScheme);
  g.ScreenLineWidth = InRange(g.ScreenLineWidth, 1, 3, d.ScreenLineWidth);
  g.PrintLineWidth = InRange(g.PrintLineWidth, 1, 3, d.PrintLineWidth);
  g.WindowState = InRange(g.WindowState, 0, 2, d.WindowState);
  // Negative geometry is raised to 0, which the header reads as letting the window system choose.
  g.WindowWidth = std::max(g.WindowWidth, 0);
  g.WindowHeight = std::max(g.WindowHeight, 0);
}

void ApplyMissingFileDefaults(SetupRecord& setup) {
  setup.ColourTable = InitialColourSets();
  setup.General.DataFolder = (InstallDir() / "data").string();
}

}  // namespace

std::vector<std::uint8_t> EncodeSetup(const SetupRecord& s) {
  return kSetupLayout.Encode(s);
}

SetupRecord DecodeSetup(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kSetupFileSize) {
    throw FileError("a setup image is " + std::to_string(kSetupFileSize) + " bytes, not " +
                    std::to_string(bytes.size()));
  }
  const SetupRecord d;
  SetupRecord s = kSetupLayout.Decode(bytes);
  // A stored index of 9 lies outside -4 to 4 and falls back to the default 0.
  s.InputRange = InRange(s.InputRange, kMinRange, kMaxRange, d.InputRange);
  // NaN or infinity takes the default, while a finite 20 dBu is clamped to 12.
  s.OutputLevel = std::isfinite(s.OutputLevel)
                      ? std::clamp(s.OutputLevel, kMinOutputLevel, kMaxOutputLevel)
                      : d.OutputLevel;
  RepairGeneral(s.General);
  return s;
}

bool LoadSetup(SetupRecord& setup, const std::filesystem::path& file) {
  bool used = false;
  try {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file, kSetupFileSize);
    if (bytes.size() == kSetupFileSize) {
      setup = DecodeSetup(bytes);
      used = true;
    }
  } catch (const FileError&) {
    // Missing, unreadable or too large: the defaults below apply, silently.
  }
  // Only an unused file resets the colour table and data folder; the other fields keep what the
  // caller's record held.
  if (!used) ApplyMissingFileDefaults(setup);
  // A file that never had a data folder stored would leave every dialog without a start.
  if (setup.General.DataFolder.empty()) {
    setup.General.DataFolder = (InstallDir() / "data").string();
  }
  setup.SignalScale = kStartSignalScale;
  return used;
}

void SaveSetup(const SetupRecord& setup, const std::filesystem::path& file) {
  WriteFileAtomic(file, EncodeSetup(setup));
}

SetupRecord& GeneralSetup() {
  static SetupRecord setup;
  return setup;
}

std::filesystem::path SetupPath() {
  return DataPath("vornpci.stp");
}

bool LoadSetup() {
  return LoadSetup(GeneralSetup(), SetupPath());
}

void SaveSetup() {
  SaveSetup(GeneralSetup(), SetupPath());
}

}  // namespace vorn
