/*
 * Builds the report by splicing values into the HTML template. LoadTsReportTemplate picks the
 * template text, and TsReportValues formats the 27 values in kReportOrder. FillTsReport finds
 * every label and placeholder in the template alone and records each as an Edit (position, bytes
 * to erase, new text). It then sorts the edits and applies them in one pass, so inserted text is
 * never searched again.
 */
#include "thiele_small/ts_report.h"

#include <algorithm>
#include <cstdio>

#include "files/data_root.h"
#include "files/record_io.h"
#include "files/stock_files.h"
#include "thiele_small/ts_format.h"

namespace vorn {
namespace {

// The n-th name fills the n-th "0.0000" found in the template, so this order must match the
// template's placeholders.
constexpr const char* kReportOrder[] = {"Fs",    "VAS",  "Re",    "Qms", "Qes",    "Qts",    "BL",
                                        "dBSPL", "SD",   "Cms",   "Mms", "Rms",    "CAS",    "MAS",
                                        "RAS",   "CMES", "LCES",  "RES", "RAT",    "RMT",    "MMD",
                                        "Z Min", "ZMax", "Z AVG", "eta", "L 1kHz", "L 10kHz"};
constexpr const char* kPlaceholder = "0.0000";

// Only &, <, > and " are replaced; single quotes and all other bytes pass through unchanged.
std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&':
        o += "&amp;";
        break;
      case '<':
        o += "&lt;";
        break;
      case '>':
        o += "&gt;";
        break;
      case '"':
        o += "&quot;";
        break;
      default:
        o += c;
    }
  }
  return o;
}

std::string Format(const std::string& name, double v) {
  // Scientific notation is used only for a positive CAS; zero or a negative value is fixed with 2
  // decimals, e.g. 0 gives "0.00".
  if (name == "CAS") return v > 0.0 ? TsScientific(v, 3) : TsFixed(v, 2);
  if (name == "MAS") return TsFixed(v, 2);
  if (name == "RAS") return TsFixed(v, 0);
  // A positive RAT is rounded to whole ohms, e.g. 1234.6 gives "1235"; zero gives "0.0000".
  if (name == "RAT") return TsFixed(v, v > 0.0 ? 0 : 4);
  return TsFixed(v, 4);
}

struct Edit {
  std::size_t pos, erase;
  std::string text;
};

}  // namespace

std::string LoadTsReportTemplate() {
  try {
    // A FileError from reading is swallowed, and the built-in copy among the StockFiles is tried
    // instead.
    const std::vector<std::uint8_t> b = ReadFileBytes(DataPath(kTsReportTemplate), 1u << 20);
    return std::string(b.begin(), b.end());
  } catch (const FileError&) {
  }
  for (const StockFile& f : StockFiles())
    if (f.path == kTsReportTemplate) return std::string(f.data.begin(), f.data.end());
  return {};
}

std::vector<TsReportValue> TsReportValues(const TTSParams& p) {
  std::vector<TsReportValue> out;
  for (const char* name : kReportOrder)
    out.push_back({name, Format(name, p.*FindTsField(name)->member)});
  return out;
}

std::string TsFitText(const TSFitQuality& q) {
  if (!q.Valid) return "not available";
  // 200 bytes leave room for the five figures; snprintf cuts the text to the buffer rather than
  // writing past it.
  char buf[200];
  std::snprintf(
      buf, sizeof buf, "RMS difference %s ohm (%s %% of the mean impedance) over %s ... %s Hz, %s",
      TsFixed(q.RmsOhm, 4).c_str(), TsFixed(q.RmsPercent, 2).c_str(), TsFixed(q.FromHz, 1).c_str(),
      TsFixed(q.ToHz, 1).c_str(), q.Refined ? "least-squares circuit" : "geometric circuit");
  return buf;
}

std::string FillTsReport(const std::string& templ, const TTSParams& p, bool present) {
  if (!present) return templ;
  // Every position is found in the template itself, so a manufacturer that looks like a
  // label or a placeholder cannot move the values.
  std::vector<Edit> edits;
  // Inserts `value` `after` bytes past the start of the first match, clamped to the template's
  // end; a label that is not found adds no edit. For example, "TURER:" has 6 characters, so 7
  // places the text one byte past the colon.
  auto label = [&](const char* text, std::size_t after, const std::string& value) {
    const std::size_t at = templ.find(text);
    if (at != std::string::npos)
      edits.push_back({std::min(at + after, templ.size()), 0, Escape(value)});
  };
  // Only the ending "TURER:" is searched, so the first label that ends with it takes the
  // manufacturer.
  label("TURER:", 7, p.Manufacturer);
  label("MODEL:", 7, p.Model);
  label("DATE:", 6, p.Date);
  label("CIRCUIT FIT:", 13, TsFitText(p.Fit));
  std::size_t from = 0;
  for (const TsReportValue& v : TsReportValues(p)) {
    // Each search starts after the previous placeholder, so values fill placeholders left to
    // right. Values left over when the placeholders run out are dropped, and extra placeholders
    // stay "0.0000".
    const std::size_t at = templ.find(kPlaceholder, from);
    if (at == std::string::npos) break;
    edits.push_back({at, std::char_traits<char>::length(kPlaceholder), v.text});
    from = at + std::char_traits<char>::length(kPlaceholder);
  }
  // stable_sort keeps edits at the same position in the order they were added, labels before
  // placeholders.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
  std::string out;
  std::size_t pos = 0;
  for (const Edit& e : edits) {
    // For example, a label insertion that falls inside a placeholder's 6 bytes is skipped, because
    // pos already lies past it.
    if (e.pos < pos) continue;  // overlaps an edit before it
    out.append(templ, pos, e.pos - pos);
    out += e.text;
    pos = e.pos + e.erase;
  }
  // Copies the rest of the template after the last applied edit.
  out.append(templ, pos, std::string::npos);
  return out;
}

}  // namespace vorn
