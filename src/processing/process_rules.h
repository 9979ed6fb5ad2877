#pragma once
// The rules of the processing tools' dialog, without the dialog: the toolbar's buttons in
// order with their hints, which edits each operation uses and their labels, what the unit
// Ohm makes unavailable, and how the three values are read. The dialog and vorn-cli share
// them.

#include <array>
#include <optional>
#include <string>

#include "processing/process_record.h"

namespace vorn {

struct ProcessTool {
  std::uint8_t code;
  const char* button;  // component name, e.g. "AddTB"
  const char* hint;
  const char* cli;  // vorn-cli's name of the operation
};
// The 13 operations in toolbar order (code 1 first).
const std::array<ProcessTool, kProcessCodeCount>& ProcessTools();
// The tool of a code 1..13, or nothing.
const ProcessTool* ProcessToolOf(int code);

// Whether a technique has the operation at all (the octave filter is MLS only).
bool TechniqueHasCode(ProcessTechnique t, int code);
// Whether the operation can be chosen for results in `unit`: with Ohm the calculators, the
// dB shift, the sensitivity calculator and the octave filter cannot.
bool CodeAvailable(ProcessTechnique t, int code, std::uint8_t unit);
// The code the dialog opens with: a stored code that is unavailable for the unit becomes 1.
std::uint8_t CodeForUnit(ProcessTechnique t, std::uint8_t code, std::uint8_t unit);

// What the dialog shows for an operation: the page its operand comes from (nothing when
// the operation takes either page) and the labels of the edits it uses (empty: the edit
// is hidden).
struct ProcessEdits {
  std::optional<ProcessSource> page;
  std::string value1, value2;  // the "Value" page
  bool file = false;           // the "File" page's file name and Browse
  std::string value3;          // the "File" page's value
};
ProcessEdits EditsOf(int code);

// The three edits' texts as numbers; nothing when any of them is not a number.
std::optional<std::array<float, 3>> ReadProcessValues(const std::string& v1, const std::string& v2,
                                                      const std::string& v3);
// The characters the numeric edits accept (with backspace): digits, "-" and ".".
bool NumericEditAccepts(char c);

// The dialog's texts for a technique.
struct ProcessDialogTexts {
  const char* object_name;  // "TMlsMathDlg" / "TSinMathDlg"
  const char* caption;
  const char* open_hint;
  const char* save_hint;
  const char* process_filter;  // the process files' filter of the save and load dialogs
  const char* data_filter;     // the reference's filter (unit other than Ohm)
  const char* impedance_filter;
  const char* data_ext;  // without the dot
  int help_context;
};
const ProcessDialogTexts& DialogTextsOf(ProcessTechnique t);

}  // namespace vorn
