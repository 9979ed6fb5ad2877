/*
 * Locates, encodes, writes and reads the sinusoidal calibration tables, and runs the sweep that
 * produces the fundamental one. Reading goes through OpenSetupFile with the size of a header plus
 * one table, and the table it yields is still dropped unless SinTableValid accepts it.
 * RunSineCalibration first captures the engine's settings and flags, the board's level and input
 * range and the loop state. It then forces a fixed configuration and runs a calibration-kind
 * SinSweep to its end. It scales that sweep's raw fundamental and writes it, and puts the captured
 * state back on both the normal and the exception path.
 */
#include "sine/sine_calibration.h"

#include "files/data_root.h"
#include "files/file_header.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/box.h"
#include "sine/sine_analysis.h"

namespace vorn {

std::filesystem::path SinCalibrationPath() {
  return DataPath(kSinCalibrationFile);
}

std::filesystem::path SinHarmonicCalibrationPath() {
  return DataPath(kSinHarmonicCalibrationFile);
}

std::vector<std::uint8_t> EncodeSinCalibration(const TSinTable& table) {
  RecordWriter w(kHeaderSize + kSinResultTableSize);
  WriteFileHeader(w);
  WriteSinTable(w, table);
  return w.Take();
}

void WriteSinCalibrationFile(const std::filesystem::path& path, const TSinTable& table) {
  // Creates the parent directory first, so the first write into a fresh data root does not fail on
  // a missing directory.
  std::filesystem::create_directories(path.parent_path());
  WriteFileAtomic(path, EncodeSinCalibration(table));
}

std::optional<TSinTable> ReadSinCalibrationFile(const std::filesystem::path& path) {
  auto file = OpenSetupFile(path, kHeaderSize + kSinResultTableSize);
  if (!file) return std::nullopt;
  RecordReader r = file->Body();
  TSinTable t = ReadSinTable(r);
  if (!SinTableValid(t)) return std::nullopt;
  return t;
}

std::optional<TSinTable> ReadSinCalibration() {
  return ReadSinCalibrationFile(SinCalibrationPath());
}

std::optional<TSinTable> ReadSinHarmonicCalibration() {
  return ReadSinCalibrationFile(SinHarmonicCalibrationPath());
}

std::filesystem::path RunSineCalibration(
    TSinEngine& engine, const std::function<void(int, const std::string&)>& progress) {
  auto say = [&](int pct, const std::string& text) {
    if (progress) progress(pct, text);
  };
  // Everything the procedure overrides is captured by value before the first change; restore
  // writes both the board field and its setter, so the stored value and the device agree again.
  const TSinSettings running = engine.running, edited = engine.edited;
  const bool autorange = engine.autorange, use_cal = engine.use_calibration;
  const int range = Board().InputRange;
  const float level = Board().OutputLevel;
  const bool loop_a = Box().loop_a, loop_b = Box().loop_b;
  auto restore = [&] {
    engine.running = running;
    engine.edited = edited;
    engine.autorange = autorange;
    engine.use_calibration = use_cal;
    SetLoops(loop_a, loop_b);
    Board().InputRange = range;
    SetInputRange(range);
    Board().OutputLevel = level;
    SetOutputLevel(level);
  };

  SetLoops(true, true);
  Board().OutputLevel = 0.0f;
  SetOutputLevel(0.0f);
  Board().InputRange = 0;
  SetInputRange(0);
  const std::filesystem::path path = SinCalibrationPath();
  try {
    TSinSettings s;
    s.Resolution = 4;
    s.Stepped = 0;
    s.Hann = 0;
    s.Gated = 0;
    s.AutoDelay = 0;
    s.Delay = 0.0f;
    s.Unit = kSinDbv;
    engine.edited = s;
    engine.autorange = false;
    // Waits 100 ms after the loop, level and range changes before the sweep starts playing.
    HardwareSleepMs(100);
    say(10, kSinCalibrationText);
    TSinTable table;
    {
      // The sweep's constructor copies the edited settings set above into engine.running. Its
      // calibration kind makes Commit leave the engine's results untouched, and because it ran to
      // the end, its destructor at the block's close does not call Stop.
      SinSweep sweep(engine, SinSweepKind::Calibration);
      sweep.RunToEnd();
      say(90, kSinCalibrationEndText);
      table = sweep.RawTables().Fundamental;
    }
    // Every entry of the table, including unused ones, is multiplied by kSinCalibrationScale
    // before it is stored.
    for (TSinPoint& p : table) {
      p.Re *= kSinCalibrationScale;
      p.Im *= kSinCalibrationScale;
    }
    WriteSinCalibrationFile(path, table);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  say(100, kSinCalibrationEndText);
  return path;
}

}  // namespace vorn
