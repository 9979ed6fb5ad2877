#pragma once
// The T&S report: the template TABLES/ts.tab (rich text, HTML) filled with a parameter
// block. The labels ending in "TURER:", "MODEL:" and "DATE:" receive the manufacturer,
// model and date; the 27 placeholders "0.0000" the values in report order; the label
// "CIRCUIT FIT:" how well the equivalent circuit matches the measured curve.

#include <string>
#include <vector>

#include "thiele_small/ts_params.h"

namespace vorn {

inline constexpr const char* kTsReportTemplate = "TABLES/ts.tab";

// The template from the data root; the program's own copy when the file is missing or
// unreadable there.
std::string LoadTsReportTemplate();

// The 27 values of the report in placeholder order, formatted: fixed with 4 decimals,
// except CAS (3 significant digits, 4-digit exponent, when positive; else fixed with 2
// decimals), MAS (fixed, 2), RAS (fixed, 0) and RAT (fixed, 0 when positive, else 4).
struct TsReportValue {
  const char* name;
  std::string text;
};
std::vector<TsReportValue> TsReportValues(const TTSParams& p);

// One sentence on the circuit fit, e.g. "RMS difference 0.0412 ohm (0.31 % of the mean
// impedance) over 15.6 ... 208.4 Hz, least-squares circuit"; "not available" without one.
std::string TsFitText(const TSFitQuality& q);

// The filled report. Without results (`present` false) the template comes back as it is.
// Texts are inserted with HTML's special characters escaped.
std::string FillTsReport(const std::string& templ, const TTSParams& p, bool present);

}  // namespace vorn
