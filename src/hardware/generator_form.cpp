/*
 * Holds the rules of the generator input form. It chooses each signal kind's field labels, fills
 * the initial texts from the settings with two decimals, and checks the typed texts on OK. Any
 * warning or error is shown here through ShowMessage. All checks run on a copy of the settings,
 * which is written back only when the input is accepted.
 */
#include "hardware/generator_form.h"

#include "files/data_root.h"
#include "hardware/field_number.h"
#include "hardware/generator_signals.h"

namespace vorn {

std::vector<std::string> GenInputLabels(SignalKind kind) {
  switch (kind) {
    case SignalKind::File:
      return {"File Name"};
    case SignalKind::Sine:
      return {"Frequency [Hz]", "Time On [ms]", "Time Off [ms]"};
    case SignalKind::TwoTone:
      return {"Freq 1 [Hz]", "Freq 2 [Hz]", "Level 1 [%]", "Level 2 [%]"};
    case SignalKind::Mls:
      return {"MLS Size"};
  }
  return {};
}

GenInputTexts GenInputInitialTexts(const GeneratorState& state) {
  GenInputTexts t;
  t.frequency = FormatTwoDecimals(state.frequency);
  t.time_on = FormatTwoDecimals(state.time_on);
  t.time_off = FormatTwoDecimals(state.time_off);
  // The two-tone form reuses the sine frequency as its first frequency, so both layouts open with
  // the same value.
  t.freq1 = FormatTwoDecimals(state.frequency);
  t.freq2 = FormatTwoDecimals(state.frequency2);
  t.level1 = FormatTwoDecimals(state.level1);
  t.level2 = FormatTwoDecimals(state.level2);
  // The MLS choice always opens at "32k", whatever size is stored.
  t.mls_choice = kGenMlsInitialChoice;
  t.file_name = state.file_path;
  return t;
}

namespace {

bool Invalid() {
  ShowMessage("Invalid Input Values", "WARNING");
  return false;
}

}  // namespace

bool ApplyGenInput(SignalKind kind, const GenInputTexts& texts, GeneratorState& state) {
  // Working on a copy means every refusal leaves `state` exactly as it was.
  GeneratorState next = state;
  next.kind = kind;
  switch (kind) {
    case SignalKind::File:
      next.file_path = texts.file_name;
      break;
    case SignalKind::Mls:
      // The index is checked against the table, so a choice outside 0..3 is refused.
      if (texts.mls_choice < 0 || texts.mls_choice >= static_cast<int>(kGenMlsSizes.size())) {
        return Invalid();
      }
      next.mls_size = kGenMlsSizes[static_cast<std::size_t>(texts.mls_choice)];
      break;
    case SignalKind::Sine: {
      const auto f = ParseFieldNumber(texts.frequency);
      const auto on = ParseFieldNumber(texts.time_on);
      const auto off = ParseFieldNumber(texts.time_off);
      // A frequency of 0 has no period and negative times no meaning; both are refused
      // like text that is not a number.
      if (!f || !on || !off || *f <= 0.0f || *on < 0.0f || *off < 0.0f) return Invalid();
      next.frequency = *f;
      next.time_on = *on;
      next.time_off = *off;
      // The value is too long for a burst but is still accepted: the message is shown, both times
      // become 0 (a continuous sine), and the result stays true.
      if (*on + *off > kMaxBurstMs) {
        ShowMessage("Ton+Toff time too large", "ERROR");
        next.time_on = 0.0f;
        next.time_off = 0.0f;
      }
      break;
    }
    case SignalKind::TwoTone: {
      const auto f1 = ParseFieldNumber(texts.freq1);
      const auto f2 = ParseFieldNumber(texts.freq2);
      const auto l1 = ParseFieldNumber(texts.level1);
      const auto l2 = ParseFieldNumber(texts.level2);
      // Levels may be 0, but frequencies must be above 0.
      if (!f1 || !f2 || !l1 || !l2 || *f1 <= 0.0f || *f2 <= 0.0f || *l1 < 0.0f || *l2 < 0.0f) {
        return Invalid();
      }
      next.frequency = *f1;
      next.frequency2 = *f2;
      next.level1 = *l1;
      next.level2 = *l2;
      break;
    }
    default:
      // A kind outside the four layouts is refused like bad input.
      return Invalid();
  }
  state = next;
  return true;
}

FileDialogRequest SignalFileDialogRequest() {
  FileDialogRequest r;
  r.save = false;
  r.title = "Select a Signal File";
  r.filter = "Signal files (*.sig *.SIG)";  // stock files are named in capitals
  // The start folder is the data root's signal folder.
  r.directory = DataPath("signal").string();
  r.default_ext = "sig";
  return r;
}

std::optional<std::string> BrowseSignalFile() {
  return Dialogs().FileName(SignalFileDialogRequest());
}

}  // namespace vorn
