#pragma once
// The waterfall file (.wtf): the common header, name and notes, the working settings record
// and the curve set, M + 1 curve records of 8212 bytes (index 0..M, M from the record):
// 260 + 512 + 1352 + (M + 1) x 8212 bytes.

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_header.h"
#include "graph/model/curve_record.h"
#include "waterfall/wtf_settings.h"

namespace vorn {

inline constexpr std::size_t kWtfCurvesOffset = kHeaderSize + kNameNotesSize + kWtfSettingsSize;
// File size for M spectra.
std::size_t WtfFileSize(int m);

struct WtfDocument {
  NameNotes name_notes;
  TWtfSettings settings;             // the working record
  std::vector<TCurveRecord> curves;  // index 0..M
  int version = 0;                   // of the file read (hundredths)
  std::string version_text;
};

// Writes the document (atomically); the stored name is the file's name without folder.
// Throws FileError when the curves do not number M + 1 of a usable record.
void SaveWtfFile(const std::filesystem::path& path, const WtfDocument& doc);

enum class WtfOpenStatus { Loaded, NotCompatible, NewerVersion, Damaged, Unreadable };
struct WtfOpenResult {
  WtfOpenStatus status = WtfOpenStatus::Unreadable;
  std::string message;
};

// Reads a file into `doc`; on any failure `doc` is left exactly as it was and the reason is
// returned and shown through ShowMessage: "File not compatible!" below version 6.00, a plain error
// for a newer version, damaged sizes or an unreadable file (caption "ERROR").
WtfOpenResult OpenWtfFile(const std::filesystem::path& path, WtfDocument& doc);

// The same checks without messages: for tools that only inspect a file. Throws FileError.
WtfDocument ReadWtfFile(const std::filesystem::path& path);

}  // namespace vorn
