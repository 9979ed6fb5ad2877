#pragma once
// An MLS measurement written in another tool's format: the one path that vorn-cli export and
// the MLS window's Export Data share.

#include <filesystem>
#include <optional>
#include <string>

#include "mls/mls_export.h"
#include "mls/mls_file.h"

namespace vorn {

enum class MlsFileFormat { Frd, Zma, Wav, Csv };

// "frd", "zma", "wav" or "csv"; nothing for another name.
std::optional<MlsFileFormat> MlsFileFormatNamed(const std::string& name);

struct MlsFileExportOptions {
  int per_octave = 48;        // FRD/ZMA: points per octave, 48 ... 384
  bool as_displayed = false;  // FRD/ZMA: with the measurement's smoothing
  bool gated = false;         // WAV: the gated, windowed part instead of the whole impulse
  int csv_mode = 0;           // CSV: the text export's mode and row step
  int csv_step = 0;
  MlsExportView view;
};

// Writes `doc` to `out` atomically. Throws InterchangeError when the format does not hold
// this measurement (a ZMA of a response, an FRD of an impedance) or an option is out of
// range, FileError when the file cannot be written.
void WriteMlsFile(const MlsDocument& doc, MlsFileFormat format, const std::filesystem::path& out,
                  const MlsFileExportOptions& options);

}  // namespace vorn
