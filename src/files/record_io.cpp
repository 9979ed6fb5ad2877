/*
 * RecordWriter appends host-order fields to a growing byte vector. RecordReader reads them back
 * from a span, and every read goes through one bounds-checked Take. ReadFileBytes loads a whole
 * file under a size cap, and WriteFileAtomic replaces a file through a temporary file beside it.
 * The only shared state is g_fail_after, which SetWriteFailureAfterForTesting sets and each
 * WriteFileAtomic call reads.
 */
#include "files/record_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace vorn {

static_assert(std::endian::native == std::endian::little,
              "the record layer writes host-order fields and needs a little-endian host");

namespace {

template <typename T>
void Put(std::vector<std::uint8_t>& out, T v) {
  std::uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.insert(out.end(), b, b + sizeof(T));
}

// Bytes to write before an injected failure; -1 keeps the hook off.
long long g_fail_after = -1;

// Reads errno, so callers must not let any other call change it between the failure and this
// message.
std::string Describe(const std::filesystem::path& path, const char* what) {
  return std::string(what) + " '" + path.string() + "': " + std::strerror(errno);
}

}  // namespace

void RecordWriter::U8(std::uint8_t v) {
  bytes_.push_back(v);
}
void RecordWriter::U16(std::uint16_t v) {
  Put(bytes_, v);
}
void RecordWriter::I16(std::int16_t v) {
  Put(bytes_, v);
}
void RecordWriter::I32(std::int32_t v) {
  Put(bytes_, v);
}
void RecordWriter::U32(std::uint32_t v) {
  Put(bytes_, v);
}
void RecordWriter::F32(float v) {
  Put(bytes_, v);
}
void RecordWriter::F64(double v) {
  Put(bytes_, v);
}

void RecordWriter::Bytes(std::span<const std::uint8_t> data) {
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void RecordWriter::Zeros(std::size_t n) {
  bytes_.insert(bytes_.end(), n, 0);
}

void RecordWriter::ShortString(std::string_view text, std::size_t capacity) {
  // The length prefix is one byte, so 255 caps it: a 300-character text with capacity 300 stores
  // 255 characters and then 45 zeros, still capacity + 1 bytes.
  const std::size_t len = std::min({text.size(), capacity, std::size_t{255}});
  bytes_.push_back(static_cast<std::uint8_t>(len));
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(len));
  Zeros(capacity - len);
}

void RecordWriter::F32Array(std::span<const float> values) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(values.data());
  bytes_.insert(bytes_.end(), p, p + values.size_bytes());
}

void RecordWriter::I16Array(std::span<const std::int16_t> values) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(values.data());
  bytes_.insert(bytes_.end(), p, p + values.size_bytes());
}

std::span<std::uint8_t> RecordWriter::Extend(std::size_t n) {
  const std::size_t at = bytes_.size();
  // The returned span points into bytes_, and the next append that grows the vector invalidates
  // it, so fill it first.
  bytes_.resize(at + n, 0);
  return {bytes_.data() + at, n};
}

void RecordWriter::PadTo(std::size_t offset) {
  // Overrunning means a writer put more fields before this offset than the layout allows, so it is
  // a logic_error, not a FileError.
  if (bytes_.size() > offset) {
    throw std::logic_error("record field overruns offset " + std::to_string(offset) + " (at " +
                           std::to_string(bytes_.size()) + ")");
  }
  bytes_.resize(offset, 0);
}

const std::uint8_t* RecordReader::Take(std::size_t n) {
  // Has compares n with Remaining rather than adding n to pos_, so a huge n cannot wrap past the
  // check.
  if (!Has(n)) {
    throw FileError("record ends at byte " + std::to_string(data_.size()) + ", field of " +
                    std::to_string(n) + " bytes at " + std::to_string(pos_) + " does not fit");
  }
  const std::uint8_t* p = data_.data() + pos_;
  pos_ += n;
  return p;
}

namespace {
template <typename T>
T Get(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}
}  // namespace

std::uint8_t RecordReader::U8() {
  return *Take(1);
}
std::uint16_t RecordReader::U16() {
  return Get<std::uint16_t>(Take(2));
}
std::int16_t RecordReader::I16() {
  return Get<std::int16_t>(Take(2));
}
std::int32_t RecordReader::I32() {
  return Get<std::int32_t>(Take(4));
}
std::uint32_t RecordReader::U32() {
  return Get<std::uint32_t>(Take(4));
}
float RecordReader::F32() {
  return Get<float>(Take(4));
}
double RecordReader::F64() {
  return Get<double>(Take(8));
}

void RecordReader::Bytes(std::span<std::uint8_t> out) {
  const std::uint8_t* p = Take(out.size());
  // memcpy wants valid pointers even for no bytes; an empty span may hold none.
  if (!out.empty()) std::memcpy(out.data(), p, out.size());
}

std::string RecordReader::ShortString(std::size_t capacity) {
  // All capacity + 1 bytes are consumed, whatever the length byte says; a length byte of 200 with
  // capacity 31 yields 31 characters.
  const std::uint8_t* p = Take(capacity + 1);
  const std::size_t len = std::min<std::size_t>(p[0], capacity);
  return std::string(reinterpret_cast<const char*>(p + 1), len);
}

void RecordReader::F32Array(std::span<float> out) {
  const std::uint8_t* p = Take(out.size_bytes());
  if (!out.empty()) std::memcpy(out.data(), p, out.size_bytes());
}

void RecordReader::I16Array(std::span<std::int16_t> out) {
  const std::uint8_t* p = Take(out.size_bytes());
  if (!out.empty()) std::memcpy(out.data(), p, out.size_bytes());
}

void RecordReader::Skip(std::size_t n) {
  Take(n);
}

void RecordReader::Seek(std::size_t offset) {
  if (offset > data_.size()) {
    throw FileError("offset " + std::to_string(offset) + " lies beyond the record end " +
                    std::to_string(data_.size()));
  }
  pos_ = offset;
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path, std::size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError(Describe(path, "cannot open"));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw FileError(Describe(path, "cannot read"));
  // The size is checked before the vector is allocated; the help table, for example, passes
  // kHelpTableSize + 1 as the cap.
  if (static_cast<unsigned long long>(size) > max_bytes) {
    throw FileError("'" + path.string() + "' is " + std::to_string(size) +
                    " bytes, more than the " + std::to_string(max_bytes) +
                    " this kind of file can hold");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    throw FileError(Describe(path, "cannot read"));
  }
  return bytes;
}

void SetWriteFailureAfterForTesting(long long bytes) {
  g_fail_after = bytes;
}

void WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
  std::filesystem::path tmp = path;
  // The temporary sits beside the target so the rename stays within one directory; the process id
  // keeps two processes from using the same temporary name.
  tmp += ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError(Describe(tmp, "cannot create"));
  auto fail = [&](const char* what) {
    // close and unlink may change errno, so it is saved and then restored for Describe.
    const int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    throw FileError(Describe(path, what));
  };
  // With the test hook set, only that many bytes reach the disk before the write fails.
  const bool inject =
      g_fail_after >= 0 && static_cast<unsigned long long>(g_fail_after) < data.size();
  const std::size_t limit = inject ? static_cast<std::size_t>(g_fail_after) : data.size();
  std::size_t done = 0;
  while (done < limit) {
    // write may store fewer bytes than asked; the loop resumes at done, and EINTR retries the same
    // call.
    const ssize_t n = ::write(fd, data.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (inject) {
    errno = ENOSPC;
    fail("cannot write");
  }
  // Flushes before the rename, so the target name never points at data not yet on disk.
  if (::fsync(fd) != 0) fail("cannot flush");
  // The descriptor is already released here, so the fail lambda, which would close it again, is
  // not used.
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    throw FileError(Describe(path, "cannot close"));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    throw FileError(Describe(path, "cannot replace"));
  }
}

}  // namespace vorn
