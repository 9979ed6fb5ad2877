/*
 * Finds, names and loads the numbered files of a waterfall file set, and builds the waterfall from
 * them. ParseSetName splits a file name into root, middle part, value and extension. ScanFileSet
 * uses it to collect a folder's values, and SetSpanOf derives the step and spectrum count from
 * those values. ComputeFileWaterfall rebuilds each file's name through SetFileName, loads it
 * through LoadSetCurve, and then references or normalises the curves before writing Z top and date
 * into the edited settings.
 */
#include "waterfall/file_set.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/measurement_date.h"
#include "files/record_io.h"
#include "hardware/field_number.h"
#include "mls/mls_file.h"
#include "mls/mls_views.h"
#include "sine/sine_file.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_views.h"

namespace vorn {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> SplitAtBlanks(const std::string& s) {
  // Splits at every blank, so two blanks in a row or a leading blank give an empty part: "a  b"
  // gives {"a", "", "b"}, which ParseSetName then rejects.
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == ' ')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

std::optional<double> Number(const std::string& s) {
  if (s.empty() || s.find(' ') != std::string::npos) return std::nullopt;
  if (const std::optional<float> v = ParseFieldNumber(s)) return *v;
  return std::nullopt;
}

// The largest value of the points with f_lo < F < f_hi over all curves; -inf when none.
float LargestInRange(const std::vector<TCurveRecord>& curves, const TWtfSettings& w) {
  float v = -std::numeric_limits<float>::infinity();
  for (const TCurveRecord& c : curves) {
    const GridIndexRange in = GridIndicesBetween(c, w.StartFreq, w.StopFreq);
    for (int i = in.first; i <= in.last; ++i) v = std::max(v, c.Points[i]);
  }
  return v;
}

constexpr SetFileKind kSetFileKinds[] = {
    {".mls", "MLS files (*.mls)"},
    {".sin", "Sin files (*.sin)"},
    {".lsw", "Log Sweep files (*.lsw)"},
};

}  // namespace

std::span<const SetFileKind> SetFileKinds() {
  return kSetFileKinds;
}

const SetFileKind* SetFileKindOf(const std::string& ext) {
  for (const SetFileKind& k : kSetFileKinds)
    if (Upper(ext) == Upper(k.ext)) return &k;
  return nullptr;
}

// Example: ".sin" gives "Sin files (*.sin);;MLS files (*.mls);;Log Sweep files (*.lsw)", with ";;"
// between the dialog's items.
std::string SetFileFilter(const std::string& ext) {
  const SetFileKind* first = SetFileKindOf(ext);
  if (!first) first = &kSetFileKinds[0];
  std::string filter = first->filter;
  for (const SetFileKind& k : kSetFileKinds)
    if (&k != first) filter += std::string(";;") + k.filter;
  return filter;
}

std::string SetFileExtensions() {
  std::string out;
  const std::size_t n = std::size(kSetFileKinds);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += i + 1 == n ? " or " : ", ";
    out += kSetFileKinds[i].ext;
  }
  return out;
}

std::optional<SetName> ParseSetName(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  // The name must be longer than its four-character extension. Example: "box ms 150.mls" gives the
  // parts {box, ms, 150}, so root is the folder plus "box", middle "ms", ext ".mls" and value 1.5.
  // The extension is not checked against the known kinds.
  if (name.size() <= 4) return std::nullopt;
  const std::vector<std::string> parts = SplitAtBlanks(name.substr(0, name.size() - 4));
  if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
  const std::optional<double> number = Number(parts.back());
  if (!number || parts.front().empty()) return std::nullopt;
  SetName out;
  out.root = (file.parent_path() / parts.front()).string();
  if (parts.size() == 3) {
    if (parts[1].empty()) return std::nullopt;
    out.middle = parts[1];
  }
  out.ext = name.substr(name.size() - 4);
  out.value = *number / 100.0;
  return out;
}

std::optional<std::vector<double>> ScanFileSet(const std::string& root, const std::string& middle,
                                               const std::string& ext) {
  const std::filesystem::path r(root);
  std::filesystem::path folder = r.parent_path();
  if (folder.empty()) folder = ".";
  const std::string want_root = r.filename().string();
  std::vector<double> values;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    // Only the file name is parsed, so p->root carries no folder and is compared with the root's
    // own file name.
    const std::optional<SetName> p = ParseSetName(it->path().filename());
    if (!p || p->root != want_root || p->middle != middle || Upper(p->ext) != Upper(ext)) continue;
    std::error_code fec;
    // A directory with a set-like name is skipped, and an error while testing an entry counts as
    // not a regular file.
    if (!it->is_regular_file(fec)) continue;
    values.push_back(p->value);
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  // The values are already sorted, so cutting the list keeps the smallest ones.
  if (values.size() > kMaxSetValues) values.resize(kMaxSetValues);
  if (values.size() < 2) return std::nullopt;
  return values;
}

std::filesystem::path SetFileName(const std::string& root, const std::string& middle,
                                  const std::string& ext, double v) {
  char number[64];
  // Rounds v x 100 to a whole number: both 1.5 and 1.4999999 give "150", so small float errors in
  // Z-Start + k x step still reach the file.
  std::snprintf(number, sizeof number, "%.0f", v * 100.0);
  std::string name = root + " ";
  if (!middle.empty()) name += middle + " ";
  return name + number + ext;
}

std::optional<TCurveRecord> LoadSetCurve(const std::filesystem::path& file) {
  try {
    const std::string ext = Upper(file.extension().string());
    if (ext == ".MLS") return ReadMlsFile(file).curve;
    if (ext == ".LSW") return SweepLinearDocument(ReadSweepFile(file)).curve;
    // Any extension other than .mls or .lsw goes to the sinusoidal reader; only FileError is
    // caught, and other exceptions pass through.
    SinMeasurement m = ReadSinFile(file);
    if (m.version4) return std::nullopt;
    return m.curve;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

SetSpan SetSpanOf(const std::vector<double>& values, float z_start, float z_stop) {
  SetSpan s;
  if (values.size() < 2) return s;
  // Only the first two values set the step. Example: values {1.0, 1.5, 2.0} with Z from 1.0 to 2.0
  // give step 0.5 and M = round(1.0 / 0.5) = 2; the clamp keeps a huge ratio within int.
  s.step = static_cast<float>(values[1] - values[0]);
  if (s.step > 0.0f) {
    const double m = std::nearbyint((static_cast<double>(z_stop) - z_start) / s.step);
    s.spectra = static_cast<int>(std::clamp(m, -1.0e6, 1.0e6));
  }
  return s;
}

FileSetResult ComputeFileWaterfall(TWtfSettings& edited) {
  FileSetResult out;
  WaterfallResult& res = out.result;
  const int m = std::clamp(edited.Spectra, 0, kWtfMaxSpectra);
  res.curves.resize(static_cast<std::size_t>(m) + 1);
  // Counting down puts Z-Start in curve M: with M = 2, Z-Start 1.0 and step 0.5, curve 2 is value
  // 1.0, curve 1 is 1.5 and curve 0 is 2.0.
  for (int n = m; n >= 0; --n) {
    const double v =
        static_cast<double>(edited.ZStart) + (m - n) * static_cast<double>(edited.ZStep);
    const std::filesystem::path file =
        SetFileName(edited.SetRoot, edited.SetMiddle, edited.SetExt, v);
    std::optional<TCurveRecord> c = LoadSetCurve(file);
    if (!c) {
      // The curves below the failed one stay default, and Z top and date are not set.
      out.failed_file = file;
      res.working = edited;
      return out;
    }
    res.curves[n] = *c;
  }
  // The reference curve, when Z-Ref names a value of the set.
  std::optional<int> k;
  if (!edited.ZRef.empty() && edited.ZStep > 0.0f) {
    if (const std::optional<double> r = Number(edited.ZRef)) {
      // Inverts the value formula: Z-Ref 1.5 with Z-Start 1.0, step 0.5 and M = 2 gives 2 - 1 = 1.
      // An index outside 0..M names no curve, so the set is normalised instead.
      const double idx = m - std::nearbyint((*r - edited.ZStart) / edited.ZStep);
      if (idx >= 0 && idx <= m) k = static_cast<int>(idx);
    }
  }
  if (k) {
    // Copied because the loop also subtracts from the reference curve itself, which ends at zero;
    // through a reference, the curves after it in the vector would be left unchanged.
    const TCurveRecord ref = res.curves[*k];
    for (TCurveRecord& c : res.curves)
      for (int i = 0; i < kCurvePoints; ++i) c.Points[i] -= ref.Points[i];
    const float v = LargestInRange(res.curves, edited);
    edited.ZTop = std::isfinite(v) ? TopPlaneFor(v) : 0.0f;
  } else {
    const float v = LargestInRange(res.curves, edited);
    // Every point of every curve shifts, so the largest in-range value becomes 0; with no point in
    // range the curves stay as loaded.
    if (std::isfinite(v))
      for (TCurveRecord& c : res.curves)
        for (float& p : c.Points) p -= v;
    edited.ZTop = 0.0f;
  }
  res.working = edited;
  res.working.Date = MeasurementDateNow();
  return out;
}

}  // namespace vorn
