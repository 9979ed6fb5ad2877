#pragma once
// The stock files the program ships (generator signals and the like), compiled into the
// program from resources/ at build time and copied into a fresh data root.

#include <cstdint>
#include <span>
#include <string_view>

namespace vorn {

struct StockFile {
  std::string_view path;  // below the data root, "/"-separated, e.g. "signal/WHITE.SIG"
  std::span<const std::uint8_t> data;
};

// Every stock file, sorted by path.
std::span<const StockFile> StockFiles();

}  // namespace vorn
