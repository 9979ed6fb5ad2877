#pragma once
// A table of text fields, the common form of every text export: the first row names the
// columns. Written as the program's own padded text or as CSV.

#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

struct TextTable {
  std::vector<std::vector<std::string>> rows;  // rows[0]: the column names
  void Add(std::vector<std::string> row) { rows.push_back(std::move(row)); }
};

// Every field but the last of a line padded with blanks to 16 characters.
std::string PaddedText(const TextTable& t);
// Comma-separated, fields holding a comma, quote or line end quoted ("" for a quote).
std::string CsvText(const TextTable& t);
// A file named "*.csv" (in any case) wants CSV rather than the padded text.
bool IsCsvPath(const std::filesystem::path& path);

}  // namespace vorn
