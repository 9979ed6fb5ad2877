#pragma once
// Numbered sets of measurement files shown as a waterfall (mode "File"): names of the form
// "<root> <middle> <number><ext>" or "<root> <number><ext>", the number being the set's
// value times 100 ("box ms 150.mls" is value 1.50 of the set "box", middle part "ms"). Each
// file gives its stored magnitude curve.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "graph/model/curve_record.h"
#include "waterfall/waterfall_compute.h"
#include "waterfall/wtf_settings.h"

namespace vorn {

// A set holds at most this many values.
inline constexpr std::size_t kMaxSetValues = 145;

struct SetName {
  std::string root;    // with the file's folder
  std::string middle;  // empty for a two-part name
  std::string ext;     // the name's last four characters (".mls", ".sin")
  double value = 0.0;  // number / 100
};

// Splits a file name of a set. Nothing when the name (without folder and its last four
// characters) is not two or three parts separated by single blanks, or the last part is
// not a number.
std::optional<SetName> ParseSetName(const std::filesystem::path& file);

// The sorted, distinct values of the files of the set (root with its folder): every file in
// the root's folder whose name parses to the same root, middle part and extension (the
// extension compared without regard to case). At most kMaxSetValues, the smallest kept.
// Nothing when fewer than two values are found: the set is incorrect.
std::optional<std::vector<double>> ScanFileSet(const std::string& root, const std::string& middle,
                                               const std::string& ext);

// The name of the set's file for value v: root + " " + middle + " " + (v x 100 without
// decimals) + ext, the middle and its blank left out when the middle is empty.
std::filesystem::path SetFileName(const std::string& root, const std::string& middle,
                                  const std::string& ext, double v);

// The stored magnitude curve of a set's file: an MLS file (".mls" in any case) through the
// MLS reader, any other file through the sinusoidal reader. Nothing on any failure, and for
// a version-4 sinusoidal file, which stores no curve.
std::optional<TCurveRecord> LoadSetCurve(const std::filesystem::path& file);

// The values a set's dialog check derives: step = second value - first value of the set,
// M = nearest integer to (Z-Stop - Z-Start) / step.
struct SetSpan {
  float step = 0.0f;
  int spectra = 0;
};
SetSpan SetSpanOf(const std::vector<double>& values, float z_start, float z_stop);

// The waterfall of a file set (mode "File") for the edited record: curves M down to 0 from
// the files of values Z-Start + (M - n) x step; referenced to the curve of Z-Ref when that
// text is a number, else normalised to the largest value within f_lo < F < f_hi. The
// working record is the edited one with Z top and date. On a file that cannot be loaded
// `failed_file` names it and the result holds the curves loaded so far, unnormalised.
struct FileSetResult {
  WaterfallResult result;
  std::optional<std::filesystem::path> failed_file;
};
FileSetResult ComputeFileWaterfall(TWtfSettings& edited);

}  // namespace vorn
