#pragma once
// Damaged copies of a good measurement file: the one table that the tests of every file
// reader use. A copy is cut at the places that matter, carries a size field that no file of
// its length may carry, or names another program generation in its header.

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vorn::test {

// Writes the version text of a header in place ("6.05" ...): its length byte at 21 and at
// most four characters from 22.
inline void SetVersionText(std::vector<std::uint8_t>& b, const std::string& text) {
  b[21] = static_cast<std::uint8_t>(text.size());
  std::memset(&b[22], 0, 4);
  std::memcpy(&b[22], text.data(), text.size());
}

enum class Damage {
  Damaged,       // cut, or a size field its length does not match
  TooOld,        // before version 4.00, or no version at all
  Version4,      // a version 4.xx or 5.xx header over today's layout
  NewerVersion,  // written by a newer program
};

struct DamagedFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
  Damage damage;
};

// Where a file keeps the fields that the copies damage.
struct FileLayout {
  std::size_t size_field;  // the 32-bit size N in the settings record
  std::size_t arrays_at;   // the first byte of the data arrays
  std::uint32_t n;         // the good file's N
};

inline std::vector<DamagedFile> DamagedCopies(const std::vector<std::uint8_t>& good,
                                              const FileLayout& at) {
  std::vector<DamagedFile> out;
  auto cut = [&](const std::string& name, std::size_t keep) {
    if (keep >= good.size()) return;  // a file shorter than the cut has nothing to lose there
    out.push_back({name, {good.begin(), good.begin() + static_cast<long>(keep)}, Damage::Damaged});
  };
  cut("empty", 0);
  cut("100 bytes", 100);
  cut("header cut", 259);
  cut("header only", 300);
  cut("name and notes cut", 700);
  cut("settings cut", 800);
  cut("1000 bytes", 1000);
  cut("arrays cut in the middle", at.arrays_at + 8 * std::size_t{at.n});
  cut("half the file", good.size() / 2);
  cut("last byte missing", good.size() - 1);
  // Size fields no file of this length may carry: sizes outside every range, sizes of the
  // right form but another length (a valid N elsewhere), negative and huge ones.
  for (const std::int64_t v : std::vector<std::int64_t>{
           0, 1, 100, 2048, 4095, 12345, 131073, 262144, 1 << 30, INT_MAX, INT_MIN, -1, at.n / 2,
           std::int64_t{at.n} * 2, at.n - 1, std::int64_t{at.n} + 1}) {
    if (v == at.n) continue;
    auto b = good;
    const auto field = static_cast<std::uint32_t>(v);
    std::memcpy(b.data() + at.size_field, &field, 4);
    out.push_back({"size " + std::to_string(v), b, Damage::Damaged});
  }
  auto version = [&](const std::string& text, Damage d) {
    auto b = good;
    SetVersionText(b, text);
    out.push_back({"version '" + text + "'", b, d});
  };
  version("", Damage::TooOld);
  version("abc", Damage::TooOld);
  version("3.99", Damage::TooOld);
  version("5.00", Damage::Version4);
  version("6.51", Damage::NewerVersion);
  version("7.00", Damage::NewerVersion);
  version("9.99", Damage::NewerVersion);
  return out;
}

}  // namespace vorn::test
