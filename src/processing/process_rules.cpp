/*
 * Holds the fixed tables and checks behind the processing tools: the toolbar entry of each code,
 * which codes a technique and a data unit allow, which edits and page each code shows, and the
 * parsing of the three value fields. ProcessTools is ordered by code, so ProcessToolOf finds a
 * code at index code - 1. CodeAvailable and CodeForUnit keep a chosen code valid when the unit is
 * Ohm, falling back to Add. DialogTextsOf returns one of two static text sets by technique.
 */
#include "processing/process_rules.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vorn {

namespace {
// The unit value for which CodeAvailable withholds the dB, sensitivity, filter and calculator
// codes.
constexpr std::uint8_t kOhm = 5;
}  // namespace

const std::array<ProcessTool, kProcessCodeCount>& ProcessTools() {
  // Entries must stay in code order, as ProcessToolOf indexes by code - 1.
  static const std::array<ProcessTool, kProcessCodeCount> tools = {{
      {kProcAdd, "AddTB", "Add a value or compatible file", "add"},
      {kProcSub, "SubTB", "Subtract a value or compatible file", "sub"},
      {kProcMul, "MulTB", "Multiply by a value or compatible file", "mul"},
      {kProcDiv, "DivTB", "Divide by a value or compatible file", "div"},
      {kProcDbShift, "dBShiftTB", "dB Shift", "db"},
      {kProcDivJw, "DivJWTB", "Divide by complex frequency", "divjw"},
      {kProcMulJw, "MulJWTB", "Multiply by complex frequency", "muljw"},
      {kProcSpl, "SplTB", "Sensitivity Calculator", "spl"},
      {kProcFilter, "FilterTB", "Octave Filter", "filter"},
      {kProcTimeShift, "TimeShiftTB", "Time Shift", "shift"},
      {kProcMerge, "MergeTB", "Merge", "merge"},
      {kProcCi, "CiTB", "Constant Current Impedance Calculator", "ci"},
      {kProcCv, "CvTB", "Constant Voltage Impedance Calculator", "cv"},
  }};
  return tools;
}

const ProcessTool* ProcessToolOf(int code) {
  // Code 0 and anything above 13 have no tool and give nullptr.
  if (code < 1 || code > kProcessCodeCount) return nullptr;
  return &ProcessTools()[static_cast<std::size_t>(code - 1)];
}

bool TechniqueHasCode(ProcessTechnique t, int code) {
  if (code < 1 || code > kProcessCodeCount) return false;
  // The stepped-sine technique has every code except the octave filter.
  return !(t == ProcessTechnique::Sin && code == kProcFilter);
}

bool CodeAvailable(ProcessTechnique t, int code, std::uint8_t unit) {
  if (!TechniqueHasCode(t, code)) return false;
  // Any unit but Ohm allows every code of the technique.
  if (unit != kOhm) return true;
  switch (code) {
    case kProcDbShift:
    case kProcSpl:
    case kProcFilter:
    case kProcCi:
    case kProcCv:
      return false;
    default:
      return true;
  }
}

std::uint8_t CodeForUnit(ProcessTechnique t, std::uint8_t code, std::uint8_t unit) {
  // "No process" is kept whatever the unit.
  if (code == kProcNone) return code;
  // Example: dB shift on data in Ohm falls back to Add; on data in a voltage unit it stays.
  return CodeAvailable(t, code, unit) ? code : static_cast<std::uint8_t>(kProcAdd);
}

ProcessEdits EditsOf(int code) {
  // Codes 1..4 leave page at its default and show both value fields and the file; the other codes
  // fix their page.
  ProcessEdits e;
  switch (code) {
    case kProcAdd:
    case kProcSub:
    case kProcMul:
    case kProcDiv:
      e.value1 = "Real";
      e.value2 = "Imag";
      e.file = true;
      break;
    case kProcDbShift:
      e.page = kSourceValue;
      e.value1 = "Val [dB]";
      break;
    case kProcDivJw:
    case kProcMulJw:
      e.page = kSourceValue;
      e.value1 = "Ref [Hz]";
      break;
    case kProcSpl:
      e.page = kSourceFile;
      e.file = true;
      e.value3 = "Impedance";
      break;
    case kProcFilter:
      e.page = kSourceValue;
      e.value1 = "Freq [Hz]";
      e.value2 = "BW [Oct]";
      break;
    case kProcTimeShift:
      e.page = kSourceValue;
      e.value1 = "Time [ms]";
      break;
    case kProcMerge:
      e.page = kSourceFile;
      e.file = true;
      e.value3 = "Trans Freq [Hz]";
      break;
    case kProcCi:
    case kProcCv:
      e.page = kSourceFile;
      e.file = true;
      e.value3 = "R [Ohm]";
      break;
    default:
      break;
  }
  return e;
}

namespace {

// Example: " 1.5 " gives 1.5, while "1.5x", a blank text and "1e39" give nothing.
std::optional<float> Number(const std::string& text) {
  // Surrounding blanks are forgiven; anything else that is not part of the number is not.
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  if (a == b) return std::nullopt;
  const std::string t = text.substr(a, b - a);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole trimmed text must be consumed, and values beyond about ±3.4e38 are refused so the
  // cast to float stays finite.
  if (end != t.c_str() + t.size() || !std::isfinite(v) || std::abs(v) > 3.4e38) return std::nullopt;
  return static_cast<float>(v);
}

}  // namespace

std::optional<std::array<float, 3>> ReadProcessValues(const std::string& v1, const std::string& v2,
                                                      const std::string& v3) {
  const auto a = Number(v1), b = Number(v2), c = Number(v3);
  // One bad field refuses all three, so a blank unused field also refuses the record.
  if (!a || !b || !c) return std::nullopt;
  return std::array<float, 3>{*a, *b, *c};
}

bool NumericEditAccepts(char c) {
  // Only digits, minus, point and backspace are typed; no exponent letter, plus sign or comma gets
  // in.
  return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '\b';
}

const ProcessDialogTexts& DialogTextsOf(ProcessTechnique t) {
  // Fields in order: the dialog's class name, caption, load and save titles, the process filter,
  // the two file filters, a short name and a number.
  static const ProcessDialogTexts mls = {"TMlsMathDlg",
                                         "MLS Processing Tools",
                                         "Load a MLS Process file",
                                         "Save a MLS Process file",
                                         "Process files (*.mpro)",
                                         "MLS files (*.mls)",
                                         "MLS files (*.mlsi)",
                                         "mls",
                                         10200};
  static const ProcessDialogTexts sin = {"TSinMathDlg",
                                         "Sinusoidal Processing Tools",
                                         "Load a Sinusoidal Process file",
                                         "Save a Sinusoidal Process file",
                                         "Process files (*.spro)",
                                         "Sin files (*.sin)",
                                         "Sin files (*.sini)",
                                         "sin",
                                         11200};
  // Anything but Mls gets the stepped-sine texts.
  return t == ProcessTechnique::Mls ? mls : sin;
}

}  // namespace vorn
