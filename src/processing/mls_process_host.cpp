/*
 * Runs a process chain over the MLS arrays and running settings, keeping an unprocessed copy so
 * processing can be switched off or the gate moved without losing the raw data. BeginTools saves
 * that copy, and ApplyFromTools runs the current process and records it in the history. SwitchOn
 * and NewData save before they run, while SwitchOff and Regate read the saved copy back. The
 * execute_on_ flag decides which path each call takes, and MlsProcessing hands out a single static
 * host.
 */
#include "processing/mls_process_host.h"

#include "mls/mls_spectrum.h"
#include "processing/saved_unprocessed.h"

namespace vorn {
namespace {

bool HasData(const MlsProcessData& d) {
  // Data counts as present only when N is at least 2 and spectrum_re holds exactly N values; with
  // N of 0 nothing is saved or restored.
  return d.arrays.N >= 2 && static_cast<int>(d.arrays.spectrum_re.size()) == d.arrays.N;
}

void Save(const MlsProcessData& d) {
  SaveMlsUnprocessed(d.running, d.arrays);
}

// The saved data back. Of the settings only what a process changes comes back (the unit
// and the relative flag): scales and ranges the user set since stay as they are.
bool Restore(const MlsProcessData& d) {
  std::optional<MlsUnprocessed> u = ReadMlsUnprocessed();
  // The saved copy is used only when its size and rate match the running settings. Otherwise this
  // returns false and the arrays stay as they are.
  if (!u || u->settings.Size != d.running.Size || u->settings.Rate != d.running.Rate) return false;
  std::vector<float> view = std::move(d.arrays.time_view);
  d.arrays = std::move(u->arrays);
  // The time view on show survives the restore when its length still equals N.
  if (static_cast<int>(view.size()) == d.arrays.N) d.arrays.time_view = std::move(view);
  d.running.Unit = u->settings.Unit;
  d.running.ProcessedRelative = u->settings.ProcessedRelative;
  return true;
}

}  // namespace

ProcessOutcome MlsProcessHost::Run(const MlsProcessData& d) {
  return ExecuteMlsProcess(current, d.running, d.arrays, place);
}

void MlsProcessHost::BeginTools(const MlsProcessData& d) {
  // While processing is on, opening the tools keeps both the history and the saved copy.
  if (execute_on_) return;
  history.Clear();
  if (HasData(d)) Save(d);
}

ProcessOutcome MlsProcessHost::ApplyFromTools(const MlsProcessData& d) {
  const ProcessOutcome o = Run(d);
  // A failed run, missing data or kProcNone is not recorded and does not switch processing on.
  if (!o.ok || !HasData(d) || current.Code == kProcNone) return o;
  const int slot = history.Push(current);
  d.running.ProcessCount = slot;
  d.edited.ProcessCount = slot;
  execute_on_ = true;
  return o;
}

ProcessOutcome MlsProcessHost::SwitchOn(const MlsProcessData& d) {
  return SwitchProcessingOn(
      execute_on_, HasData(d), [&] { Save(d); }, [&] { return Run(d); });
}

bool MlsProcessHost::SwitchOff(const MlsProcessData& d) {
  const bool was_on = execute_on_;
  execute_on_ = false;
  if (!was_on || !HasData(d)) return false;
  const bool restored = Restore(d);
  // The relative flag is cleared even when the saved copy could not be read back.
  d.running.ProcessedRelative = 0;
  return restored;
}

ProcessOutcome MlsProcessHost::NewData(const MlsProcessData& d) {
  if (!execute_on_ || !HasData(d)) return {.ok = true};
  Save(d);
  return Run(d);
}

ProcessOutcome MlsProcessHost::Regate(const MlsProcessData& d, const TMlsSettings& gate) {
  if (!HasData(d)) return {.ok = true};
  // When on and restored, the new gate is applied to the raw data, which is saved again and
  // processed again. Otherwise the gate is applied to the arrays as they stand, unprocessed.
  if (execute_on_ && Restore(d)) {
    d.running.Window = gate.Window;
    d.running.WindowStart = gate.WindowStart;
    d.running.WindowStop = gate.WindowStop;
    GateAndWindow(d.arrays, d.running);
    ForwardSpectrum(d.arrays);
    Save(d);
    return Run(d);
  }
  GateAndWindow(d.arrays, gate);
  ForwardSpectrum(d.arrays);
  return {.ok = true};
}

void MlsProcessHost::UnitChanged() {
  execute_on_ = false;
  // The newest history record is cleared and dropped; an empty history stays empty.
  if (history.Count > 0) {
    history.Slots[history.Count - 1] = TProcessRecord{};
    --history.Count;
  }
}

void MlsProcessHost::Reset() {
  *this = MlsProcessHost{};
}

MlsProcessHost& MlsProcessing() {
  static MlsProcessHost host;
  return host;
}

}  // namespace vorn
