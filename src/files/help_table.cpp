/*
 * Builds, parses and loads a fixed 501-entry table of key and page pairs, and looks up a manual
 * page for a help context. Encoding fills the slots after the given entries with zeros, so the
 * first zero key marks the end, and both scans in HelpPage stop there.
 */
#include "files/help_table.h"

#include <cstring>
#include <string>

#include "files/record_io.h"

namespace vorn {

std::vector<std::uint8_t> EncodeHelpTable(std::span<const HelpEntry> entries) {
  // At least one slot must stay zero to end the table, so the 501 slots hold at most 500 entries.
  if (entries.size() >= kHelpEntries) {
    throw FileError("a help table holds at most " + std::to_string(kHelpEntries - 1) +
                    " entries, not " + std::to_string(entries.size()));
  }
  RecordWriter w(kHelpTableSize);
  for (const HelpEntry& e : entries) {
    w.I32(e.key);
    w.I32(e.page);
  }
  w.PadTo(kHelpTableSize);
  return w.Take();
}

std::optional<HelpTable> DecodeHelpTable(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kHelpTableSize) return std::nullopt;
  HelpTable t{};
  RecordReader r(bytes);
  for (HelpEntry& e : t) {
    e.key = r.I32();
    e.page = r.I32();
  }
  return t;
}

std::optional<HelpTable> ReadHelpTable(const std::filesystem::path& file) {
  try {
    return DecodeHelpTable(ReadFileBytes(file, kHelpTableSize + 1));
  } catch (const FileError&) {
    return std::nullopt;
  }
}

namespace {

std::optional<int> Find(const HelpTable& table, int key) {
  for (const HelpEntry& e : table) {
    if (e.key == 0) return std::nullopt;
    if (e.key == key) return e.page;
  }
  return std::nullopt;
}

}  // namespace

int HelpPage(const HelpTable& table, int key) {
  if (auto page = Find(table, key)) return *page;
  // Falls back to the context's thousand: key 2345 tries 2000.
  if (auto page = Find(table, key / 1000 * 1000)) return *page;
  return 1;
}

}  // namespace vorn
