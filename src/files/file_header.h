#pragma once
// The 260-byte header at the start of every setup, calibration and measurement file, the
// 512-byte name-and-notes block that follows it in measurement files, and the two rules by
// which readers accept a header.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/record_io.h"

namespace vorn {

inline constexpr std::size_t kHeaderSize = 260;
inline constexpr std::size_t kNameNotesSize = 512;
// The version number this program writes at offset 28 and requires of setup and
// calibration files.
inline constexpr std::int32_t kProgramVersion = 650;
// The version a measurement file counts as when its version text is not a number.
inline constexpr int kUnreadableVersion = 300;

struct FileHeader {
  std::string Maker;        // "MERIDANTHOS"
  std::string Product;      // "VORN"
  std::string VersionText;  // "6.50"
  std::int32_t VersionNumber = 0;
  std::string Hardware;  // "PCI"; "ISA" in files of the older board
  std::string Revision;  // "1"
};

// Appends the program's own header (260 bytes); nothing in it depends on the file.
void WriteFileHeader(RecordWriter& out);
// Reads 260 bytes. Throws FileError when fewer remain, which callers treat as a missing file.
FileHeader ReadFileHeader(RecordReader& in);

// The version text in hundredths ("6.50" -> 650, "6.0" -> 600), rounded to the nearest
// integer; text that is not a plain decimal number counts as kUnreadableVersion.
int HeaderVersion(const FileHeader& header);
// Measurement files of today's layouts: FileError "File not compatible!" for a version
// before 6.00, and one naming the version for a file written by a newer program.
void RequireMeasurementVersion(const FileHeader& header);
// Setup and calibration files: accepted only when the version number is the program's own.
bool AcceptSetupHeader(const FileHeader& header);

struct NameNotes {
  std::string Name;   // file name without folder
  std::string Notes;  // the measurement's notes text
};

// Appends the 512-byte block: the file name (any folder part is dropped) and the notes,
// each cut to 255 characters.
void WriteNameNotes(RecordWriter& out, const std::string& name, const std::string& notes);
// Reads 512 bytes; throws FileError when fewer remain.
NameNotes ReadNameNotes(RecordReader& in);

// A setup or calibration file whose header passed the version-number rule.
class SetupFileData {
 public:
  explicit SetupFileData(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // A reader over the whole file, placed just after the header.
  RecordReader Body() const { return RecordReader(bytes_, kHeaderSize); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Pass as expected_size to accept a file of any size from the header up (read with a cap).
inline constexpr std::size_t kAnySize = 0;

// Reads a setup or calibration file and applies the version-number rule. Returns nothing,
// silently, when the file is missing or unreadable, shorter than a header, not exactly
// expected_size bytes (unless kAnySize), or written by another version: the caller then
// keeps its defaults.
std::optional<SetupFileData> OpenSetupFile(const std::filesystem::path& path,
                                           std::size_t expected_size);

}  // namespace vorn
