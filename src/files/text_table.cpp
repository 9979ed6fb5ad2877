/*
 * Renders a TextTable as padded text or as CSV, and chooses the CSV form from the file extension.
 */
#include "files/text_table.h"

#include <cctype>

namespace vorn {

std::string PaddedText(const TextTable& t) {
  std::string out;
  for (const auto& row : t.rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      out += row[i];
      // A field of 16 or more characters gets no blanks and runs straight into the next; "abc"
      // gets 13.
      if (i + 1 < row.size() && row[i].size() < 16) out.append(16 - row[i].size(), ' ');
    }
    out += '\n';
  }
  return out;
}

std::string CsvText(const TextTable& t) {
  std::string out;
  for (const auto& row : t.rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) out += ',';
      const std::string& f = row[i];
      if (f.find_first_of(",\"\r\n") == std::string::npos) {
        out += f;
        continue;
      }
      out += '"';
      for (char c : f) {
        // Quotes are doubled inside a quoted field, so a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

bool IsCsvPath(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".csv";
}

}  // namespace vorn
