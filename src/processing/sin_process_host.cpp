/*
 * Runs processes on stepped-sine results for the window, with one process-wide host holding the
 * record, the history and the execute state. Each entry point gets a SinProcessData whose members
 * are references, so the window's settings bytes and point table are changed through a const view.
 * Before each run, TakeRecord copies the sweep limits, resolution and unit from the record into
 * the table. After a successful run on a non-empty table with a real code, the table's unit is
 * written back and the processed mark is set. Switching off restores the saved copy with both
 * marks cleared.
 */
#include "processing/sin_process_host.h"

#include "files/record_io.h"

namespace vorn {
namespace {

bool Processed(const SinProcessData& d) {
  return d.settings[kSinProcessedOffset] != 0;
}

void Save(const SinProcessData& d) {
  SaveSinUnprocessed(d.settings, d.table.Points);
}

// The table takes what the record says about the results, so that a reference is compared
// with the sweep that made them.
void TakeRecord(const SinProcessData& d) {
  // Reads two consecutive float32: FreqMax at offset 8, then FreqMin at 12.
  RecordReader r(d.settings, kSinFreqMaxOffset);
  d.table.FreqMax = r.F32();
  d.table.FreqMin = r.F32();
  d.table.Resolution = d.settings[kSinResolutionOffset];
  d.table.Unit = d.settings[kSinUnitOffset];
}

}  // namespace

ProcessOutcome ApplySinProcess(const TProcessRecord& r, const SinProcessData& d,
                               const ProcessPlace& place) {
  TakeRecord(d);
  const ProcessOutcome o = ExecuteSinProcess(r, d.table, place);
  if (o.ok && !d.table.Points.empty() && r.Code != kProcNone) {
    d.settings[kSinUnitOffset] = d.table.Unit;
    d.settings[kSinProcessedOffset] = 1;
    if (o.relative) d.settings[kSinRelativeOffset] = 1;
  }
  return o;
}

ProcessOutcome SinProcessHost::Run(const SinProcessData& d) {
  return ApplySinProcess(current, d, place);
}

void SinProcessHost::BeginTools(const SinProcessData& d) {
  // A record already marked processed is neither saved nor followed by a cleared history, so the
  // earlier unprocessed copy stays the one that switching off restores.
  if (Processed(d)) return;
  history.Clear();
  if (!d.table.Points.empty()) Save(d);
}

ProcessOutcome SinProcessHost::ApplyFromTools(const SinProcessData& d) {
  const ProcessOutcome o = Run(d);
  if (!o.ok || d.table.Points.empty() || current.Code == kProcNone) return o;
  history.Push(current);
  execute_on_ = true;
  return o;
}

ProcessOutcome SinProcessHost::SwitchOn(const SinProcessData& d) {
  return SwitchProcessingOn(
      execute_on_, !d.table.Points.empty(), [&] { Save(d); }, [&] { return Run(d); });
}

bool SinProcessHost::SwitchOff(const SinProcessData& d) {
  const bool was_on = execute_on_;
  execute_on_ = false;
  if (!was_on) return false;
  const std::optional<SinUnprocessed> u = ReadSinUnprocessed();
  if (!u) return false;
  d.settings = u->settings;
  d.settings[kSinProcessedOffset] = 0;
  d.settings[kSinRelativeOffset] = 0;
  d.table.Points = u->points;
  TakeRecord(d);
  return true;
}

ProcessOutcome SinProcessHost::NewData(const SinProcessData& d) {
  if (!execute_on_ || d.table.Points.empty() || Processed(d)) return {.ok = true};
  Save(d);
  return Run(d);
}

void SinProcessHost::Reset() {
  execute_on_ = false;
  history.Clear();
}

SinProcessHost& SinProcessing() {
  static SinProcessHost host;
  return host;
}

}  // namespace vorn
