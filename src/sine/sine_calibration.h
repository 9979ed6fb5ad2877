#pragma once
// The sinusoidal calibration: a continuous 1/48-octave sweep of the board's own loop at
// output level 0 dB and input range 0, whose fundamental (times 1.2903) every later sweep
// divides by. "cal/sinpci.cal" holds it; "cal/sins.cal", of the same layout, calibrates the
// harmonics when present. Both are the program's header followed by one result table.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "sine/sine_engine.h"
#include "sine/sine_results.h"

namespace vorn {

inline constexpr const char* kSinCalibrationFile = "cal/sinpci.cal";
inline constexpr const char* kSinHarmonicCalibrationFile = "cal/sins.cal";

std::filesystem::path SinCalibrationPath();
std::filesystem::path SinHarmonicCalibrationPath();

// The file's bytes: header and table.
std::vector<std::uint8_t> EncodeSinCalibration(const TSinTable& table);
// Writes a calibration file atomically; throws FileError.
void WriteSinCalibrationFile(const std::filesystem::path& path, const TSinTable& table);
// A calibration file's table, or nothing when it is missing, of another version, not
// exactly header plus table, or its table does not ascend.
std::optional<TSinTable> ReadSinCalibrationFile(const std::filesystem::path& path);
std::optional<TSinTable> ReadSinCalibration();          // cal/sinpci.cal
std::optional<TSinTable> ReadSinHarmonicCalibration();  // cal/sins.cal

// The texts of the progress window.
inline constexpr const char* kSinCalibrationText =
    "Proceeding with Sinusoidal Calibration .....\n\rThis Step will take about 17 sec.";
inline constexpr const char* kSinCalibrationEndText =
    "Proceeding with Sinusoidal Calibration .....";

// Runs the calibration on the board of the session in force: loops of both channels on,
// output level 0 dB, input range 0, the built-in settings at 1/48 octave, continuous,
// without Hann weighting; writes cal/sinpci.cal and puts the board, the loops and the
// engine's settings back as they were (also when it fails). `progress` sees 10, 90 and
// 100 percent with their texts. Returns the path written.
std::filesystem::path RunSineCalibration(
    TSinEngine& engine, const std::function<void(int, const std::string&)>& progress = {});

}  // namespace vorn
