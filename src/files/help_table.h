#pragma once
// The help table "help/helppci.tab": 501 entries of two little-endian int32 values, a help
// context and the page of the user manual ("help/vornmanpci.pdf") that describes it; a
// context of 0 ends the table (4008 bytes).

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorn {

inline constexpr std::size_t kHelpEntries = 501;
inline constexpr std::size_t kHelpTableSize = kHelpEntries * 8;

struct HelpEntry {
  std::int32_t key = 0;
  std::int32_t page = 0;
};
using HelpTable = std::array<HelpEntry, kHelpEntries>;

// The 4008 bytes of a table of `entries` (at most 500; FileError for more), zero after.
std::vector<std::uint8_t> EncodeHelpTable(std::span<const HelpEntry> entries);
// A table from the bytes of a file; a file of another size gives nothing.
std::optional<HelpTable> DecodeHelpTable(std::span<const std::uint8_t> bytes);
// Reads the file; nothing when it is missing or not a table.
std::optional<HelpTable> ReadHelpTable(const std::filesystem::path& file);

// The manual's page for a help context: the first entry with that key; else the first
// entry with the key rounded down to a multiple of 1000; else page 1. A key of 0 ends
// each scan.
int HelpPage(const HelpTable& table, int key);

}  // namespace vorn
