#pragma once
// The binary record layer every file of the program goes through: little-endian fields at
// fixed offsets, length-prefixed strings of fixed capacity, and whole-file reads and
// atomic writes. Readers check every length before they trust it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Thrown by RecordReader when a field lies outside the data, and by the file functions
// when the operating system refuses an operation. The text says what failed and where.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds a record in memory. Fields are appended, or placed at a fixed offset with At().
class RecordWriter {
 public:
  RecordWriter() = default;
  explicit RecordWriter(std::size_t reserve) { bytes_.reserve(reserve); }

  void U8(std::uint8_t v);
  void U16(std::uint16_t v);
  void I16(std::int16_t v);
  void I32(std::int32_t v);
  void U32(std::uint32_t v);
  void F32(float v);
  void F64(double v);
  void Bytes(std::span<const std::uint8_t> data);
  void Zeros(std::size_t n);
  // A length byte, the text cut to `capacity` characters, then zeros up to capacity.
  // The field takes capacity + 1 bytes.
  void ShortString(std::string_view text, std::size_t capacity);
  void F32Array(std::span<const float> values);
  void I16Array(std::span<const std::int16_t> values);

  // Appends n zero bytes and returns them for the caller to fill.
  std::span<std::uint8_t> Extend(std::size_t n);

  // Pads with zeros (or checks, when already past it) so the next field starts at offset.
  void PadTo(std::size_t offset);

  std::size_t Size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& Data() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads fields from a byte span with bounds checks; a read past the end throws FileError.
class RecordReader {
 public:
  explicit RecordReader(std::span<const std::uint8_t> data, std::size_t offset = 0)
      : data_(data), pos_(offset) {}

  std::uint8_t U8();
  std::uint16_t U16();
  std::int16_t I16();
  std::int32_t I32();
  std::uint32_t U32();
  float F32();
  double F64();
  void Bytes(std::span<std::uint8_t> out);
  // Reads a length-prefixed field of `capacity` characters (capacity + 1 bytes); a length
  // byte above the capacity is clamped to it.
  std::string ShortString(std::size_t capacity);
  void F32Array(std::span<float> out);
  void I16Array(std::span<std::int16_t> out);

  // The next n bytes as they stand; the position moves past them.
  std::span<const std::uint8_t> Block(std::size_t n) { return {Take(n), n}; }
  void Skip(std::size_t n);
  void Seek(std::size_t offset);
  std::size_t Position() const { return pos_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Remaining() const { return data_.size() - pos_; }
  bool Has(std::size_t n) const { return n <= Remaining(); }

 private:
  const std::uint8_t* Take(std::size_t n);
  std::span<const std::uint8_t> data_;
  std::size_t pos_;
};

// Reads a whole file. Refuses (FileError) a file larger than max_bytes, so a damaged or
// foreign file never causes an unbounded allocation.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path,
                                        std::size_t max_bytes = 64u << 20);

// Writes a file atomically: a temporary file beside the target is written, flushed to disk
// and renamed over the target. On any failure the temporary file is removed, the previous
// file stays byte-for-byte as it was, and FileError says what went wrong.
void WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> data);

// Test hook: when set, WriteFileAtomic fails after writing this many bytes of the
// temporary file, as a full disk would. Negative (the default) disables it.
void SetWriteFailureAfterForTesting(long long bytes);

}  // namespace vorn
