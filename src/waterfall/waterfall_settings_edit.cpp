/*
 * Validates and applies the waterfall settings dialog. WtfSettingsEdit holds references to the
 * working record, the edited record and the requested shift, and snapshots all three at
 * construction. Cancel restores all three from those snapshots, while Default replaces only the
 * edited record. Ok sanitises the mode and checks the dialog's texts with OkFileSet or OkSlices.
 * Each refusal shows a warning and returns the control to focus, and some fields may already be
 * written by then. DialogTexts formats a record back into field texts.
 */
#include "waterfall/waterfall_settings_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "hardware/field_number.h"
#include "waterfall/file_set.h"

namespace vorn {
namespace {

// Values of a set are hundredths; a typed value within half of one matches.
constexpr double kValueTolerance = 0.005;

std::string Decimals(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Returning the focus control lets each check return this call directly as its refusal.
std::optional<WtfControl> Refuse(const char* text, WtfControl focus) {
  ShowMessage(text, "WARNING");
  return focus;
}

// A whole number typed into the list (spaces around it aside).
std::optional<long> Integer(const std::string& text) {
  const std::optional<float> v = ParseFieldNumber(text);
  if (!v || *v != std::trunc(*v) || text.find('.') != std::string::npos) return std::nullopt;
  return static_cast<long>(std::clamp(*v, -1.0e9f, 1.0e9f));
}

}  // namespace

// Example: 1 becomes 3, and any value above the maximum becomes kWtfMaxSpectra.
int ClampSpectra(long typed) {
  return static_cast<int>(std::clamp<long>(typed, 3, kWtfMaxSpectra));
}

std::string SetRootText(const TWtfSettings& s) {
  return s.SetRoot + " " + s.SetMiddle;
}

// Example: shift 1.5 shows "1.50" and a start frequency of 20 shows "20".
WtfDialogInput DialogTexts(const TWtfSettings& e, double shift) {
  WtfDialogInput in;
  in.mode = e.Mode;
  in.spectra = std::to_string(e.Spectra);
  in.shift = Decimals(shift, 2);
  in.reference = e.Reference;
  in.rise = Decimals(e.Rise, 2);
  in.z_start = Decimals(e.ZStart, 1);
  in.z_stop = Decimals(e.ZStop, 1);
  in.z_ref = e.ZRef;
  in.start_freq = Decimals(e.StartFreq, 0);
  in.stop_freq = Decimals(e.StopFreq, 0);
  return in;
}

// The snapshots are copies taken here and are what Cancel restores.
WtfSettingsEdit::WtfSettingsEdit(TWtfSettings& working, TWtfSettings& edited, double& shift)
    : working_(working),
      edited_(edited),
      shift_(shift),
      working_at_open_(working),
      edited_at_open_(edited),
      shift_at_open_(shift) {}

// Working record and shift are untouched.
void WtfSettingsEdit::Default() {
  edited_ = DefaultWtfSettings();
}

void WtfSettingsEdit::Cancel() {
  working_ = working_at_open_;
  edited_ = edited_at_open_;
  shift_ = shift_at_open_;
}

bool WtfSettingsEdit::ChooseSetFile(const std::filesystem::path& file, std::string& start_freq,
                                    std::string& stop_freq) {
  // The data folder is set before the name is checked, so it changes even when the name is
  // refused.
  GeneralSetup().General.DataFolder = file.parent_path().string();
  const std::optional<SetName> name = ParseSetName(file);
  if (!name) {
    ShowMessage("Invalid File Name!", "WARNING");
    return false;
  }
  edited_.SetExt = name->ext;
  edited_.SetRoot = name->root;
  edited_.SetMiddle = name->middle;
  // Frequencies are filled in only when either field is empty, and then both are overwritten; if
  // the curve cannot be loaded, the fields stay as they were.
  if (start_freq.empty() || stop_freq.empty()) {
    if (const std::optional<TCurveRecord> c = LoadSetCurve(file)) {
      start_freq = Decimals(c->FirstX, 0);
      stop_freq = Decimals(c->LastX, 0);
    }
  }
  return true;
}

std::optional<WtfControl> WtfSettingsEdit::Ok(const WtfDialogInput& in) {
  // A mode value above kWtfFile becomes CSD.
  edited_.Mode = in.mode <= kWtfFile ? in.mode : std::uint8_t{kWtfCsd};
  std::optional<WtfControl> refused = edited_.Mode == kWtfFile ? OkFileSet(in) : OkSlices(in);
  if (refused) return refused;
  // The setup is saved only after every check has passed.
  if (in.save_settings) SaveWtfSetup(edited_);
  return std::nullopt;
}

std::optional<WtfControl> WtfSettingsEdit::OkFileSet(const WtfDialogInput& in) {
  const std::optional<float> z_start = ParseFieldNumber(in.z_start);
  if (!z_start) return Refuse("Invalid Z-Start", WtfControl::ZStart);
  const std::optional<float> z_stop = ParseFieldNumber(in.z_stop);
  if (!z_stop) return Refuse("Invalid Z-Stop", WtfControl::ZStop);
  if (!in.z_ref.empty() && !ParseFieldNumber(in.z_ref))
    return Refuse("Invalid Z-Ref", WtfControl::ZRef);
  // ZRef is stored, cut to 10 characters, before the frequency and set checks, which may still
  // refuse.
  edited_.ZRef = in.z_ref.substr(0, 10);
  const std::optional<float> f1 = ParseFieldNumber(in.start_freq);
  const std::optional<float> f2 = ParseFieldNumber(in.stop_freq);
  // A log axis needs a start above 0 Hz.
  if (!f1 || !(*f1 > 0.0f)) return Refuse("Invalid Start Frequency", WtfControl::StartFreq);
  if (!f2 || !(*f2 > *f1))
    return Refuse("Stop Frequency less than Start Frequency", WtfControl::StopFreq);
  edited_.StartFreq = *f1;
  edited_.StopFreq = *f2;
  const std::optional<std::vector<double>> values =
      ScanFileSet(edited_.SetRoot, edited_.SetMiddle, edited_.SetExt);
  if (!values) return Refuse("Incorrect File Set", WtfControl::Root);
  // Typed values may lie up to half a hundredth outside the set's first and last values.
  if (*z_start < values->front() - kValueTolerance)
    return Refuse("Invalid Z-Start", WtfControl::ZStart);
  if (*z_stop > values->back() + kValueTolerance)
    return Refuse("Invalid Z-Stop", WtfControl::ZStop);
  const SetSpan span = SetSpanOf(*values, *z_start, *z_stop);
  // The curve set holds 2 ... 61 curves: the stop must lie past the start, at most 60
  // steps on.
  if (span.spectra < 1 || span.spectra > kWtfMaxSpectra)
    return Refuse("Invalid Z-Stop", WtfControl::ZStop);
  if (!edited_.ZRef.empty()) {
    // The dereference relies on the non-empty ZRef having parsed above. Example: start 1.0, step
    // 0.5 and 20 spectra accept 0.995..11.005.
    const double r = *ParseFieldNumber(edited_.ZRef);
    if (r < *z_start - kValueTolerance || r > *z_start + span.spectra * span.step + kValueTolerance)
      return Refuse("Invalid Z-Ref", WtfControl::ZRef);
  }
  edited_.ZStart = *z_start;
  edited_.ZStop = *z_stop;
  edited_.ZStep = span.step;
  edited_.Spectra = span.spectra;
  return std::nullopt;
}

std::optional<WtfControl> WtfSettingsEdit::OkSlices(const WtfDialogInput& in) {
  const std::optional<long> m = Integer(in.spectra);
  if (!m) return Refuse("Invalid Number Of Spectra", WtfControl::Spectra);
  const std::optional<float> shift = ParseFieldNumber(in.shift);
  if (!shift || *shift < 0.0f) return Refuse("Invalid Time Shift", WtfControl::Shift);
  const std::optional<float> rise = ParseFieldNumber(in.rise);
  if (!rise || *rise < 0.0f || *rise > 1000.0f)
    return Refuse("Invalid Rise Time", WtfControl::Rise);
  // A parsed count is then clamped to 3 or more, so a typed 1 is accepted as 3. A shift of 0 is
  // accepted and selects the automatic step in ChosenShift.
  edited_.Spectra = ClampSpectra(*m);
  shift_ = *shift;
  edited_.Rise = *rise;
  edited_.Reference = in.reference;
  return std::nullopt;
}

}  // namespace vorn
