#pragma once
// A binary record described once, as a table of (offset, member) rows: the same table reads
// the record, writes it and is what the layout tests check. Defaults are the member
// initialisers of the record's struct. Bytes no row covers are written as zero, or, when the
// layout names a `gaps` member, kept as they were read so a record survives a round trip
// byte for byte. A new record is a struct plus one table:
//
//   struct TSweepSettings {
//     float StartFreq = 20.0f;             // 0
//     std::uint16_t Rate = 48000;          // 4
//     std::string Title;                   // 8: up to 31 characters
//     std::array<float, 4> Levels{};       // 40
//   };
//   inline constexpr auto kSweepLayout = RecordLayout<TSweepSettings, 64>(
//       Row(0, &TSweepSettings::StartFreq),
//       Row(4, &TSweepSettings::Rate),
//       Text<31>(8, &TSweepSettings::Title),
//       Row(40, &TSweepSettings::Levels));
//
//   kSweepLayout.Write(writer, settings);   // appends 64 bytes
//   TSweepSettings s = kSweepLayout.Read(reader);
//
// Rows must ascend and may not overlap; a table that breaks this does not compile. Numbers
// are little-endian as the host (the record layer requires a little-endian host); bool is
// one byte 0/1 unless stored with Flag<T>; std::array members repeat their element's coding;
// a member that is itself a described record is stored with Nested<kItsLayout>.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "files/record_io.h"

namespace vorn {

namespace record_coding {

// A number or an enumeration, stored as its bytes.
template <typename T>
struct Plain {
  static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
  using Value = T;
  static constexpr std::size_t kSize = sizeof(T);
  static void Put(std::uint8_t* p, const T& v) { std::memcpy(p, &v, sizeof(T)); }
  static void Get(const std::uint8_t* p, T& v) { std::memcpy(&v, p, sizeof(T)); }
};

template <>
struct Plain<bool> {
  using Value = bool;
  static constexpr std::size_t kSize = 1;
  static void Put(std::uint8_t* p, const bool& v) { *p = v ? 1 : 0; }
  static void Get(const std::uint8_t* p, bool& v) { v = *p != 0; }
};

// A bool stored in a wider integer: 1 or 0 written, any non-zero value read as true.
template <typename Stored>
struct Flag {
  using Value = bool;
  static constexpr std::size_t kSize = sizeof(Stored);
  static void Put(std::uint8_t* p, const bool& v) { Plain<Stored>::Put(p, Stored(v ? 1 : 0)); }
  static void Get(const std::uint8_t* p, bool& v) {
    Stored s;
    Plain<Stored>::Get(p, s);
    v = s != 0;
  }
};

// A length byte, up to Capacity characters, zeros to the end of the field. A longer text is
// cut on writing; a length byte above the capacity is clamped on reading.
template <std::size_t Capacity>
struct ShortText {
  static_assert(Capacity <= 255);
  using Value = std::string;
  static constexpr std::size_t kSize = Capacity + 1;
  static void Put(std::uint8_t* p, const std::string& v) {
    const std::size_t n = std::min(v.size(), Capacity);
    p[0] = static_cast<std::uint8_t>(n);
    std::memcpy(p + 1, v.data(), n);
    std::memset(p + 1 + n, 0, Capacity - n);
  }
  static void Get(const std::uint8_t* p, std::string& v) {
    v.assign(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], Capacity));
  }
};

// N elements one after another.
template <typename Elem, std::size_t N>
struct ArrayOf {
  using Value = std::array<typename Elem::Value, N>;
  static constexpr std::size_t kSize = N * Elem::kSize;
  static constexpr bool kFlat = std::is_same_v<Elem, Plain<typename Elem::Value>> &&
                                std::is_arithmetic_v<typename Elem::Value> &&
                                !std::is_same_v<typename Elem::Value, bool>;
  static void Put(std::uint8_t* p, const Value& v) {
    if constexpr (kFlat) {
      std::memcpy(p, v.data(), kSize);
    } else {
      for (std::size_t i = 0; i < N; ++i) Elem::Put(p + i * Elem::kSize, v[i]);
    }
  }
  static void Get(const std::uint8_t* p, Value& v) {
    if constexpr (kFlat) {
      std::memcpy(v.data(), p, kSize);
    } else {
      for (std::size_t i = 0; i < N; ++i) Elem::Get(p + i * Elem::kSize, v[i]);
    }
  }
};

// A member that is a record with a layout of its own.
template <const auto& Layout>
struct Nested {
  using Value = typename std::remove_cvref_t<decltype(Layout)>::Record;
  static constexpr std::size_t kSize = std::remove_cvref_t<decltype(Layout)>::kSize;
  static void Put(std::uint8_t* p, const Value& v) { Layout.Encode(v, p); }
  static void Get(const std::uint8_t* p, Value& v) { Layout.Decode(p, v); }
};

template <typename T>
struct DefaultCodingOf {
  using type = Plain<T>;
};
template <typename T, std::size_t N>
struct DefaultCodingOf<std::array<T, N>> {
  using type = ArrayOf<typename DefaultCodingOf<T>::type, N>;
};

}  // namespace record_coding

// One row of a layout: where a member lies and how it is coded.
template <typename R, typename Coding>
struct RecordRow {
  using Record = R;
  using Member = typename Coding::Value R::*;
  std::size_t offset;
  Member member;
  static constexpr std::size_t kSize = Coding::kSize;
  void Put(std::uint8_t* base, const R& r) const { Coding::Put(base + offset, r.*member); }
  void Get(const std::uint8_t* base, R& r) const { Coding::Get(base + offset, r.*member); }
};

// A member coded by its type: numbers, enumerations, bool (one byte) and arrays of them.
template <typename R, typename T>
constexpr auto Row(std::size_t offset, T R::*member) {
  return RecordRow<R, typename record_coding::DefaultCodingOf<T>::type>{offset, member};
}
// A member with an explicit coding (Flag<T>, ArrayOf<ShortText<N>, M>, Nested<L>...).
template <typename Coding, typename R>
constexpr auto Row(std::size_t offset, typename Coding::Value R::*member) {
  return RecordRow<R, Coding>{offset, member};
}
// A length-prefixed text of up to Capacity characters (Capacity + 1 bytes).
template <std::size_t Capacity, typename R>
constexpr auto Text(std::size_t offset, std::string R::*member) {
  return RecordRow<R, record_coding::ShortText<Capacity>>{offset, member};
}

// Where a row lies, for the layout tests.
struct RowSpan {
  std::size_t offset, size;
};

template <typename R, std::size_t Size, bool KeepsGaps, typename... Rows>
class RecordLayoutOf {
 public:
  using Record = R;
  static constexpr std::size_t kSize = Size;
  using Gaps = std::array<std::uint8_t, Size> R::*;

  constexpr RecordLayoutOf(Gaps gaps, Rows... rows) : gaps_(gaps), rows_(rows...) {
    std::size_t end = 0;
    bool ok = true;
    std::apply(
        [&](const auto&... row) {
          ((ok = ok && row.offset >= end && row.offset + row.kSize <= Size,
            end = row.offset + row.kSize),
           ...);
        },
        rows_);
    if (!ok) throw "record rows overlap, descend or run past the record's size";
  }

  // The rows' places, in order.
  constexpr std::array<RowSpan, sizeof...(Rows)> Spans() const {
    return std::apply(
        [](const auto&... row) {
          return std::array<RowSpan, sizeof...(Rows)>{RowSpan{row.offset, row.kSize}...};
        },
        rows_);
  }
  // True when no row covers byte i.
  constexpr bool IsGap(std::size_t i) const {
    for (const RowSpan& s : Spans())
      if (i >= s.offset && i < s.offset + s.size) return false;
    return true;
  }

  // The Size bytes of r at p.
  void Encode(const R& r, std::uint8_t* p) const {
    if constexpr (KeepsGaps) {
      std::memcpy(p, (r.*gaps_).data(), Size);
    } else {
      std::memset(p, 0, Size);
    }
    std::apply([&](const auto&... row) { (row.Put(p, r), ...); }, rows_);
  }
  // Every row of r from the Size bytes at p; with a gaps member the bytes between rows go
  // there (the bytes under rows are zero in it).
  void Decode(const std::uint8_t* p, R& r) const {
    std::apply([&](const auto&... row) { (row.Get(p, r), ...); }, rows_);
    if constexpr (KeepsGaps) {
      auto& g = r.*gaps_;
      for (std::size_t i = 0; i < Size; ++i) g[i] = IsGap(i) ? p[i] : 0;
    }
  }

  std::vector<std::uint8_t> Encode(const R& r) const {
    std::vector<std::uint8_t> bytes(Size);
    Encode(r, bytes.data());
    return bytes;
  }
  // A record from exactly Size bytes; FileError for any other length.
  R Decode(std::span<const std::uint8_t> bytes) const {
    if (bytes.size() != Size) {
      throw FileError("a record of " + std::to_string(Size) + " bytes cannot be read from " +
                      std::to_string(bytes.size()));
    }
    R r{};
    Decode(bytes.data(), r);
    return r;
  }

  // Appends the record's Size bytes.
  void Write(RecordWriter& w, const R& r) const { Encode(r, w.Extend(Size).data()); }
  // Reads Size bytes at the reader's position; FileError when fewer remain.
  R Read(RecordReader& rd) const {
    R r{};
    Decode(rd.Block(Size).data(), r);
    return r;
  }

 private:
  Gaps gaps_;
  std::tuple<Rows...> rows_;
};

// A layout whose uncovered bytes are written as zero.
template <typename R, std::size_t Size, typename... Rows>
constexpr auto RecordLayout(Rows... rows) {
  return RecordLayoutOf<R, Size, false, Rows...>(nullptr, rows...);
}
// A layout that keeps the uncovered bytes in the member `gaps`.
template <typename R, std::size_t Size, typename... Rows>
constexpr auto RecordLayoutKeepingGaps(std::array<std::uint8_t, Size> R::*gaps, Rows... rows) {
  return RecordLayoutOf<R, Size, true, Rows...>(gaps, rows...);
}

}  // namespace vorn
