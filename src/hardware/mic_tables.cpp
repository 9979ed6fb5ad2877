#include "hardware/mic_tables.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "files/data_root.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"

namespace vorn {

namespace {

// A correction file is a short text; anything bigger is not one.
constexpr std::size_t kMaxMicFileBytes = 1u << 20;

MicCorrectionTable g_tables[2]{};

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r';
}

std::optional<float> NextNumber(std::string_view& line) {
  std::size_t i = 0;
  while (i < line.size() && IsSeparator(line[i])) ++i;
  line.remove_prefix(i);
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  // A number must end at a separator or the end of the line ("12abc" is not a number).
  const std::size_t used = static_cast<std::size_t>(end - line.data());
  if (used < line.size() && !IsSeparator(line[used])) return std::nullopt;
  line.remove_prefix(used);
  return v;
}

// Three numbers at the start of the line; whatever follows them is ignored.
std::optional<MicRecord> ParsePoint(std::string_view line) {
  MicRecord r;
  const auto f = NextNumber(line);
  if (!f) return std::nullopt;
  const auto a = NextNumber(line);
  if (!a) return std::nullopt;
  const auto b = NextNumber(line);
  if (!b) return std::nullopt;
  r.frequency = *f;
  r.value1 = *a;
  r.value2 = *b;
  return r;
}

bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (!IsSeparator(c)) return false;
  }
  return true;
}

// Hands out the non-blank lines of a text one by one.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> Next() {
    while (!rest_.empty()) {
      const std::size_t nl = rest_.find('\n');
      const std::string_view line = rest_.substr(0, nl);
      rest_.remove_prefix(nl == std::string_view::npos ? rest_.size() : nl + 1);
      if (!IsBlank(line)) return line;
    }
    return std::nullopt;
  }

 private:
  std::string_view rest_;
};

}  // namespace

MicTableText ParseMicTable(std::string_view text) {
  MicTableText out;
  Lines lines(text);
  MicCorrectionTable& t = out.table;

  // The first line of three numbers is point 1; a heading before it is skipped.
  std::optional<MicRecord> first;
  while (!first) {
    const auto line = lines.Next();
    if (!line) return out;  // no point at all: no correction
    first = ParsePoint(*line);
  }
  t[1] = *first;
  std::size_t k = 1;

  // Point 100 being stored means the file holds more than the table takes.
  constexpr std::size_t kRejectAt = kMicMaxPoints + 1;
  while (k < kRejectAt) {
    const auto line = lines.Next();
    if (!line) break;
    const auto point = ParsePoint(*line);
    if (!point) break;  // the numbers end here; a malformed line is not a point
    t[++k] = *point;
    if (point->frequency == 0.0f || point->frequency > kMicTopFrequency) break;
  }
  if (k == kRejectAt) {
    out.table = MicCorrectionTable{};
    out.too_many_points = true;
    out.points = k;
    return out;
  }
  out.points = k;
  t[k + 1] = MicRecord{24000.0f, t[k].value1, t[k].value2};
  t[0] = MicRecord{1.0f, t[1].value1, t[1].value2};
  return out;
}

const MicCorrectionTable& MicTable(MicInput input) {
  return g_tables[static_cast<int>(input)];
}

std::filesystem::path MicTablePath(MicInput input) {
  return DataPath(input == MicInput::A ? "micA.cal" : "micB.cal");
}

void ClearMicTables() {
  for (MicCorrectionTable& t : g_tables) t = MicCorrectionTable{};
}

void LoadMicTables() {
  for (MicInput input : {MicInput::A, MicInput::B}) {
    std::vector<std::uint8_t> bytes;
    try {
      bytes = ReadFileBytes(MicTablePath(input), kMaxMicFileBytes);
    } catch (const FileError&) {
      continue;  // no file: the table stays as it is
    }
    const MicTableText parsed =
        ParseMicTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    g_tables[static_cast<int>(input)] = parsed.table;
    if (parsed.too_many_points) {
      ShowMessage("Microphone Calibration File is greater than 100 points", "ERROR");
    }
  }
}

std::span<const MicRecord> UsedMicRecords(const MicCorrectionTable& table) {
  std::size_t n = 0;
  while (n < kMicMaxPoints + 2 && table[n].frequency != 0.0f) ++n;
  return std::span<const MicRecord>(table.data(), n);
}

}  // namespace vorn
