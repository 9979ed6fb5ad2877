#pragma once
// The sinusoidal files: the setup file "sinpci.stp", the .sin/.sini measurement file (with
// the reader of the version-4 ".FRS"/".IMP" files), the window's temporary dump and the
// unprocessed copy kept while post-processing is applied.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_header.h"
#include "graph/model/curve_record.h"
#include "sine/sine_engine.h"
#include "sine/sine_results.h"
#include "sine/sine_settings.h"

namespace vorn {

inline constexpr const char* kSinSetupFile = "sinpci.stp";
inline constexpr const char* kSinDumpFile = "TEMP/sindump.dat";
inline constexpr std::size_t kSinSetupSize = kHeaderSize + kSinSettingsSize;  // 444
inline constexpr std::size_t kSinFileSize = 57256;
inline constexpr std::size_t kSinDumpSize =
    kSinSettingsSize + kSinStepTableSize + 5 * kSinResultTableSize;  // 48272

// Everything a .sin file holds.
struct SinMeasurement {
  std::string name;   // file name without folder
  std::string notes;  // the comment
  TSinSettings settings;
  TSinStepTable steps;
  TSinResults results;
  TCurveRecord curve;  // the fundamental, unsmoothed, in the display mode at saving
  // Set by the readers.
  int version = kProgramVersion;
  std::string version_text;
  bool version4 = false;
  bool distortion = true;  // the file holds harmonic tables (a version-4 file may not)
};

// A name ending in ".sin" gets "i" appended when the unit is Ohm; any other name stays.
std::filesystem::path SinFileNameFor(const std::filesystem::path& path, std::uint8_t unit);

// The 57256 bytes of a file (the program's header first).
std::vector<std::uint8_t> EncodeSinFile(const SinMeasurement& m);

enum class SinFileKind { Current, Version4, TooOld, Newer };
// By the header's version: below 400 too old, below 600 version 4, above 650 newer.
// Throws FileError for a file shorter than the header.
SinFileKind ClassifySinFile(const std::vector<std::uint8_t>& bytes);

// Decodes a current file or, by `extension` (with the dot, any case: ".IMP" impedance,
// anything else a response file), a version-4 file. Throws FileError for damaged files
// (wrong size, tables that do not ascend, step tables no sweep makes, counts that disagree),
// "File not compatible!" for files before version 4, and for files of a newer version.
SinMeasurement DecodeSinFile(const std::vector<std::uint8_t>& bytes, const std::string& extension);

// Reads and decodes a file (no messages). Throws FileError.
SinMeasurement ReadSinFile(const std::filesystem::path& path);

// ---- Engine glue ------------------------------------------------------------------------

// The measurement the engine holds, as a file stores it: the running settings with the
// graph's current vertical range, the fundamental curve rebuilt unsmoothed in the display
// mode (`phase`).
SinMeasurement SinMeasurementOf(const TSinEngine& e, bool phase, const std::string& name,
                                const std::string& notes);
// The fundamental curve a file stores: rebuilt unsmoothed, unwrapped, in the display mode.
TCurveRecord SinStoredCurve(const TSinTable& fundamental, const TSinSettings& s, bool phase);
// Writes the measurement under SinFileNameFor(path, unit) (atomically); returns that path.
// Throws FileError.
std::filesystem::path SaveSinFile(const std::filesystem::path& path, SinMeasurement m);

// What loading changes besides the engine.
struct SinOpenResult {
  bool loaded = false;
  std::string notes;
  bool version4 = false;
  bool distortion = true;
};
// Opens a file into the engine: "File not compatible!" (caption "INFO") before version 4,
// "VORN Version 4 File!" (caption "INFO") before converting one, nothing for newer files.
// `keep_ranges`: the application's auto-scale switch is off, the graph ranges in use stay.
// A damaged file throws FileError and leaves the engine exactly as it was.
SinOpenResult OpenSinFile(TSinEngine& e, const std::filesystem::path& path, bool keep_ranges);

// The setup file: read at start (defaults stay when it is missing or of another version),
// written by the settings dialog's OK with "Save Settings".
std::filesystem::path SinSetupPath();
std::vector<std::uint8_t> EncodeSinSetup(const TSinSettings& s);
bool LoadSinSetup(TSinEngine& e);
void SaveSinSetup(const TSinEngine& e);

// The dump: running settings, step table, fundamental and harmonic tables.
std::filesystem::path SinDumpPath();
std::vector<std::uint8_t> EncodeSinDump(const TSinEngine& e);
void WriteSinDump(const TSinEngine& e);
// Reads the dump into the engine (results present); false, and nothing changed, when it
// is missing or damaged.
bool ReadSinDump(TSinEngine& e);

}  // namespace vorn
