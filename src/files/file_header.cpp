/*
 * Writes and reads the fixed-size file header and the name-and-notes block, and decides whether a
 * header is accepted. Measurement files are judged by their version text, parsed as a decimal and
 * scaled by 100. Setup files need the binary VersionNumber to equal kProgramVersion exactly.
 * OpenSetupFile reads a whole setup file and returns nothing on any mismatch rather than throwing.
 */
#include "files/file_header.h"

#include <cmath>
#include <string_view>

namespace vorn {

namespace {

constexpr std::size_t kMakerCapacity = 11;
constexpr std::size_t kProductCapacity = 8;
constexpr std::size_t kVersionTextCapacity = 4;
constexpr std::size_t kHardwareCapacity = 40;
constexpr std::size_t kRevisionCapacity = 186;
constexpr std::size_t kNameCapacity = 255;

// Parses [sign] digits [ "." digits ] with surrounding blanks, as a decimal number; anything
// else (empty, letters, exponents, two points) is not a number.
std::optional<double> ParsePlainDecimal(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Trailing NUL characters are trimmed as well as blanks; leading ones are not.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\0')) {
    s.remove_suffix(1);
  }
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  double value = 0.0;
  double scale = 1.0;
  bool point = false;
  int digits = 0;
  // Example: "-12.5" builds 12 from the integer digits, adds 5 x 0.1 and returns -12.5. "1.2.3"
  // and "." give nothing.
  for (char c : s) {
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (point) {
        scale /= 10.0;
        value += (c - '0') * scale;
      } else {
        value = value * 10.0 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

void WriteFileHeader(RecordWriter& out) {
  const std::size_t start = out.Size();
  out.ShortString("MERIDANTHOS", kMakerCapacity);
  out.ShortString("VORN", kProductCapacity);
  out.ShortString("6.50", kVersionTextCapacity);
  out.Zeros(2);
  out.I32(kProgramVersion);
  out.ShortString("PCI", kHardwareCapacity);
  out.ShortString("1", kRevisionCapacity);
  // The padding makes the header always end kHeaderSize bytes after it began, whatever the field
  // lengths.
  out.PadTo(start + kHeaderSize);
}

FileHeader ReadFileHeader(RecordReader& in) {
  if (!in.Has(kHeaderSize)) {
    throw FileError("file ends inside its " + std::to_string(kHeaderSize) + "-byte header");
  }
  FileHeader h;
  h.Maker = in.ShortString(kMakerCapacity);
  h.Product = in.ShortString(kProductCapacity);
  h.VersionText = in.ShortString(kVersionTextCapacity);
  in.Skip(2);
  h.VersionNumber = in.I32();
  h.Hardware = in.ShortString(kHardwareCapacity);
  h.Revision = in.ShortString(kRevisionCapacity);
  return h;
}

// Example: version text "6.0" gives 600, the lowest value RequireMeasurementVersion accepts.
// Unparseable text gives kUnreadableVersion.
int HeaderVersion(const FileHeader& header) {
  const std::optional<double> v = ParsePlainDecimal(header.VersionText);
  if (!v) return kUnreadableVersion;
  // At most four characters, so the value is far inside int range.
  return static_cast<int>(std::nearbyint(*v * 100.0));
}

void RequireMeasurementVersion(const FileHeader& header) {
  const int version = HeaderVersion(header);
  if (version < 600) throw FileError("File not compatible!");
  if (version > kProgramVersion)
    throw FileError("This file was written by a newer VORN version (" + header.VersionText + ")");
}

bool AcceptSetupHeader(const FileHeader& header) {
  return header.VersionNumber == kProgramVersion;
}

void WriteNameNotes(RecordWriter& out, const std::string& name, const std::string& notes) {
  // Only the file name part is stored: "/a/b/x.mls" is written as "x.mls".
  const std::string bare = std::filesystem::path(name).filename().string();
  out.ShortString(bare, kNameCapacity);
  out.ShortString(notes, kNameCapacity);
}

NameNotes ReadNameNotes(RecordReader& in) {
  if (!in.Has(kNameNotesSize)) {
    throw FileError("file ends inside its " + std::to_string(kNameNotesSize) +
                    "-byte name-and-notes block");
  }
  NameNotes nn;
  nn.Name = in.ShortString(kNameCapacity);
  nn.Notes = in.ShortString(kNameCapacity);
  return nn;
}

std::optional<SetupFileData> OpenSetupFile(const std::filesystem::path& path,
                                           std::size_t expected_size) {
  std::vector<std::uint8_t> bytes;
  try {
    // With kAnySize the read is capped at 64 MiB. Otherwise the cap is the expected size, and a
    // file of any other length is refused below.
    const std::size_t cap = expected_size == kAnySize ? (64u << 20) : expected_size;
    bytes = ReadFileBytes(path, cap);
  } catch (const FileError&) {
    // A file that cannot be read yields nothing instead of an exception, like every other
    // rejection here.
    return std::nullopt;
  }
  if (bytes.size() < kHeaderSize) return std::nullopt;
  if (expected_size != kAnySize && bytes.size() != expected_size) return std::nullopt;
  RecordReader in(bytes);
  if (!AcceptSetupHeader(ReadFileHeader(in))) return std::nullopt;
  return SetupFileData(std::move(bytes));
}

}  // namespace vorn
