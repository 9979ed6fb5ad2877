#pragma once
// The MLS measurement file (.mls, .mlsi for impedance): header, name and notes, the
// settings the data were measured with, impulse and gated spectrum (N float32 each, real
// then imaginary) and the unsmoothed magnitude curve.

#include <filesystem>
#include <optional>
#include <string>

#include "files/file_header.h"
#include "graph/model/curve_record.h"
#include "mls/mls_arrays.h"
#include "mls/mls_settings.h"

namespace vorn {

inline constexpr std::size_t kMlsDataOffset = 956;
// File size for size N: 956 + 16 N + 8212.
std::size_t MlsFileSize(int n);

// Everything a file holds.
struct MlsDocument {
  NameNotes name_notes;
  TMlsSettings settings;
  TMlsArrays arrays;
  TCurveRecord curve;  // magnitude, unsmoothed
  int version = 0;     // of the file read (hundredths)
  std::string version_text;
  std::string hardware;
};

// A name ending in ".mls" gets "i" appended when the unit is Ohm; any other name stays.
std::filesystem::path MlsFileNameFor(const std::filesystem::path& path, std::uint8_t unit);

// Writes the document (atomically) under MlsFileNameFor(path, unit); the stored name is
// that file's name without folder. Returns the path written. Throws FileError.
std::filesystem::path SaveMlsFile(const std::filesystem::path& path, const MlsDocument& doc);

// What the reader needs to know of the window it loads into.
struct MlsOpenContext {
  std::uint16_t current_fs = 48000;  // taken by files of the older "ISA" board
  // With the main window's "Autoscale" off: the settings in force, whose displayed scales
  // and ranges the loaded file keeps (magnitude scale if unit and fs agree, the time
  // scale, the frequency range, the time range if N agrees).
  std::optional<TMlsSettings> keep_scales_of;
};

enum class MlsOpenStatus { Loaded, NotCompatible, NewerVersion, Damaged, Unreadable };
struct MlsOpenResult {
  MlsOpenStatus status = MlsOpenStatus::Unreadable;
  std::string message;  // for everything but Loaded
};

// Reads a file into `doc`. On any failure `doc` is left exactly as it was, the reason is
// returned and shown through ShowMessage: "File not compatible!" below version 6.00, a
// plain error for later versions, damaged sizes and unreadable files.
MlsOpenResult OpenMlsFile(const std::filesystem::path& path, MlsDocument& doc,
                          const MlsOpenContext& ctx = {});

// The same checks without messages and without the window's adjustments: for tools that
// only inspect a file. Throws FileError with the reason.
MlsDocument ReadMlsFile(const std::filesystem::path& path);

}  // namespace vorn
