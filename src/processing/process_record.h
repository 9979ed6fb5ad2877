#pragma once
// The process: one arithmetic operation on a measured response, with its operands. The
// 272-byte record is also the whole content of a process file (.mpro for MLS results, .spro
// for stepped-sine results), and the hosting windows keep their history in it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "files/record_layout.h"

namespace vorn {

inline constexpr std::size_t kProcessRecordSize = 272;

// Operation codes, in the order of the tools' toolbar.
enum ProcessCode : std::uint8_t {
  kProcNone = 0,
  kProcAdd = 1,
  kProcSub = 2,
  kProcMul = 3,
  kProcDiv = 4,
  kProcDbShift = 5,
  kProcDivJw = 6,
  kProcMulJw = 7,
  kProcSpl = 8,
  kProcFilter = 9,
  kProcTimeShift = 10,
  kProcMerge = 11,
  kProcCi = 12,
  kProcCv = 13,
};
inline constexpr int kProcessCodeCount = 13;

// Where codes 1..4 take their operand.
enum ProcessSource : std::uint8_t { kSourceValue = 0, kSourceFile = 1 };

struct TProcessRecord {
  std::uint8_t Code = kProcNone;
  std::uint8_t Source = kSourceValue;
  float Value1 = 0.0f;   // first value of the "Value" page
  float Value2 = 0.0f;   // second value of the "Value" page
  float Value3 = 0.0f;   // the value of the "File" page
  std::string FileName;  // the reference file, up to 255 characters
  // The two bytes after the source, kept as found.
  std::array<std::uint8_t, kProcessRecordSize> Gaps{};

  friend bool operator==(const TProcessRecord&, const TProcessRecord&) = default;
};

// clang-format off
inline constexpr auto kProcessRecordLayout = RecordLayoutKeepingGaps<TProcessRecord, kProcessRecordSize>(
    &TProcessRecord::Gaps,
    Row(0, &TProcessRecord::Code),
    Row(1, &TProcessRecord::Source),
    Row(4, &TProcessRecord::Value1),
    Row(8, &TProcessRecord::Value2),
    Row(12, &TProcessRecord::Value3),
    Text<255>(16, &TProcessRecord::FileName));
// clang-format on

// The technique a process serves: MLS bins or the stepped-sine point table.
enum class ProcessTechnique { Mls, Sin };

// True for the codes that read a reference file: 8, 11, 12, 13 always, 1..4 from the file
// page.
bool UsesReference(const TProcessRecord& r);

// ".mpro" or ".spro".
const char* ProcessExtension(ProcessTechnique t);
// A name ending in ".mpr" (".spr") gets "o" appended; any other name stays as it is.
std::filesystem::path ProcessFileNameFor(const std::filesystem::path& path, ProcessTechnique t);

// Writes the 272 bytes (atomically) under ProcessFileNameFor(path); returns the path written.
// Throws FileError.
std::filesystem::path SaveProcessFile(const std::filesystem::path& path, ProcessTechnique t,
                                      const TProcessRecord& r);

// The record of a process file, or the reason it is refused: a file that cannot be read,
// is not exactly 272 bytes, names a code the technique does not have, a source other than
// the two pages, or a value that is not a finite number.
struct ProcessFileRead {
  std::optional<TProcessRecord> record;
  std::string error;
};
ProcessFileRead ReadProcessFile(const std::filesystem::path& path, ProcessTechnique t);

// The message a refused process file shows.
inline constexpr const char* kInvalidProcessFileText = "Invalid Process File";

}  // namespace vorn
