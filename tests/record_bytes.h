#pragma once
// A value read from, or written into, the bytes of a record or a file at a byte offset
// (little-endian, as the files keep them): how the tests check what a writer put where, and
// change one field of a good file. A field beyond the end throws, so a record written too
// short fails its test instead of reading past it.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace vorn::test {

inline void CheckField(std::size_t bytes, std::size_t offset, std::size_t size) {
  if (offset > bytes || size > bytes - offset)
    throw std::out_of_range("field at " + std::to_string(offset) + " beyond " +
                            std::to_string(bytes) + " bytes");
}

// `b` is a std::vector<std::uint8_t> or a std::string of the bytes.
template <typename T, typename Bytes>
T At(const Bytes& b, std::size_t offset) {
  static_assert(std::is_trivially_copyable_v<T>);
  CheckField(b.size(), offset, sizeof(T));
  T v;
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

template <typename T, typename Bytes>
void Put(Bytes& b, std::size_t offset, T v) {
  static_assert(std::is_trivially_copyable_v<T>);
  CheckField(b.size(), offset, sizeof(T));
  std::memcpy(b.data() + offset, &v, sizeof v);
}

}  // namespace vorn::test
