#pragma once
// The measurement files vorn-cli's `info` and `export` read: one row per kind of file, with
// the extensions that choose it (in any case, as the window program's file dispatch
// matches them), the JSON description and the text export. Every row reads through the
// same reader as the technique's window, so a damaged file is refused by the same checks.
// A technique adds its kind as one row of the table in file_kinds.cpp; a kind that holds an
// impulse response names its reader in the row, and `vorn-cli room` takes its files.

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "room/room_parameters.h"

namespace vorn::cli {

struct FileKind {
  const char* technique;                // "MLS", "FFT", "T&S", "Process"
  std::vector<std::string> extensions;  // lower case, with the dot
  // One JSON object: kind, version number and text, name, notes, the settings record's
  // fields by name and the array sizes. Throws on a file the reader refuses.
  std::string (*info)(const std::filesystem::path& file);
  // Writes the text export to `out` with the options of `args` (--mode, ...). Throws
  // UsageError for options the kind does not take, else on a refused file.
  void (*export_text)(const std::filesystem::path& file, const std::string& out,
                      const CommandArgs& args);
  const char* export_options;  // for the usage text
  // The impulse response the file holds, for `vorn-cli room`; null for kinds without one.
  // Throws on a file the reader refuses or whose data is no acoustic impulse response.
  RoomImpulse (*impulse)(const std::filesystem::path& file) = nullptr;
};

const std::vector<FileKind>& FileKinds();
// The extensions of every row, e.g. ".mls, .mlsi, .fft, .rta".
std::string KnownExtensions();
// One usage line per row: its extensions and `what` of the row, e.g. the export options.
std::string UsageByKind(const char* FileKind::*what);
// The extension of `file` in lower case, with the dot ("" when it has none).
std::string LowerExtension(const std::filesystem::path& file);
// The row for `file`'s extension; throws std::runtime_error (naming the extensions read)
// when no row takes it. `command` names the asking command in that message.
const FileKind& FileKindOf(const std::filesystem::path& file, const std::string& command);

// The rows' functions, one pair per technique (<technique>_file_kind.cpp).
std::string MlsFileInfo(const std::filesystem::path& file);
void MlsFileExport(const std::filesystem::path& file, const std::string& out,
                   const CommandArgs& args);
RoomImpulse MlsFileImpulse(const std::filesystem::path& file);
std::string FftFileInfo(const std::filesystem::path& file);
void FftFileExport(const std::filesystem::path& file, const std::string& out,
                   const CommandArgs& args);
std::string TsFileInfo(const std::filesystem::path& file);
void TsFileExport(const std::filesystem::path& file, const std::string& out,
                  const CommandArgs& args);
std::string SinFileInfo(const std::filesystem::path& file);
void SinFileExport(const std::filesystem::path& file, const std::string& out,
                   const CommandArgs& args);
std::string WtfFileInfo(const std::filesystem::path& file);
void WtfFileExport(const std::filesystem::path& file, const std::string& out,
                   const CommandArgs& args);
std::string MeterFileInfo(const std::filesystem::path& file);
void MeterFileExport(const std::filesystem::path& file, const std::string& out,
                     const CommandArgs& args);
std::string ProcessFileInfo(const std::filesystem::path& file);
void ProcessFileExport(const std::filesystem::path& file, const std::string& out,
                       const CommandArgs& args);

}  // namespace vorn::cli
