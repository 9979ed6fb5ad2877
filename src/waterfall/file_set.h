#pragma once
// Numbered sets of measurement files shown as a waterfall (mode "File"): names of the form
// "<root> <middle> <number><ext>" or "<root> <number><ext>", the number being the set's
// value times 100 ("box ms 150.mls" is value 1.50 of the set "box", middle part "ms"). Each
// file gives its magnitude curve: the one an MLS or sinusoidal file stores, the linear
// response's of a log-sweep file.

#include <filesystem>
#include <optional>
#include <span>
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
  std::string ext;     // the name's last four characters (".mls", ".sin", ".lsw")
  double value = 0.0;  // number / 100
};

// The kinds of file a set is made of: the extension (lower case, with the dot) and the
// open dialog's filter item.
struct SetFileKind {
  const char* ext;
  const char* filter;
};
std::span<const SetFileKind> SetFileKinds();
// The kind of extension `ext` (compared without regard to case), or nullptr.
const SetFileKind* SetFileKindOf(const std::string& ext);
// The filter of the dialog that chooses a set's file: every kind, `ext`'s first (the
// first of the table when `ext` is none of them).
std::string SetFileFilter(const std::string& ext);
// The extensions of the kinds, e.g. ".mls, .sin or .lsw".
std::string SetFileExtensions();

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

// The magnitude curve of a set's file: the stored one of an MLS file (".mls" in any case)
// through the MLS reader; of a log-sweep file (".lsw") the unsmoothed magnitude of its
// linear response as the sweep's response views compute it; of any other file the stored
// one through the sinusoidal reader. Nothing on any failure, and for a version-4
// sinusoidal file, which stores no curve.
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
