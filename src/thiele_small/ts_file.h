#pragma once
// The T&S file (.sml, 2700 bytes): header, file name, comment, 8 zero bytes, the main
// parameter block and the second one. Files of the older version 4 hold one shorter
// parameter record, which the reader converts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "thiele_small/ts_params.h"

namespace vorn {

inline constexpr std::size_t kSmlFileSize = 2700;
inline constexpr std::size_t kSmlMainOffset = 780;
inline constexpr std::size_t kSmlSecondOffset = 1740;
// A version-4 file: 256-byte old header, 60-byte text block, 214-byte parameter record.
inline constexpr std::size_t kSmlVersion4Size = 530;

// What the T&S window keeps and a file holds.
struct TSDocument {
  std::string name;  // file name without folder
  std::string comment;
  TTSParams main, second;
  // Set by the readers.
  int version = 0;  // hundredths
  std::string version_text;
  bool version4 = false;
};

// The bytes of a .sml file; the stored name is `name` without any folder.
std::vector<std::uint8_t> EncodeSmlFile(const TSDocument& doc, const std::string& name);

// Decodes a file's bytes (`file_name` names a version-4 file, which stores none; `date`
// becomes a version-4 file's DATE). Throws FileError with the reason: "File not
// compatible!" below version 4.00, a newer version, a wrong size, absurd values.
TSDocument DecodeSmlFile(const std::vector<std::uint8_t>& bytes, const std::string& file_name,
                         const std::string& date);

// Writes `doc` atomically; the stored name is the path's file name, which `doc.name`
// takes too. Throws FileError; an existing file then stays as it was.
void SaveSmlFile(const std::filesystem::path& path, TSDocument& doc);

enum class SmlOpenStatus { Loaded, NotCompatible, Refused };
struct SmlOpenResult {
  SmlOpenStatus status = SmlOpenStatus::Refused;
  std::string message;  // the reason when nothing was loaded
};

// Opens a file into `doc` for the window: "VORN Version 4 File!" (INFO) before converting
// an old file, "File not compatible!" (ERROR) for older ones, a plain ERROR message for
// later versions, damaged and unreadable files; on any failure `doc` stays as it was.
SmlOpenResult OpenSmlFile(const std::filesystem::path& path, TSDocument& doc);

// The same without messages, for tools that only inspect a file. Throws FileError.
TSDocument ReadSmlFile(const std::filesystem::path& path);

}  // namespace vorn
