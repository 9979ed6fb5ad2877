#include "processing/sin_process_host.h"

namespace vorn {
namespace {

bool Processed(const SinProcessData& d) {
  return d.settings[kSinProcessedOffset] != 0;
}

void Save(const SinProcessData& d) {
  SaveSinUnprocessed(d.settings, d.table.Points);
}

}  // namespace

ProcessOutcome SinProcessHost::Run(const SinProcessData& d) {
  d.table.Unit = d.settings[kSinUnitOffset];
  const ProcessOutcome o = ExecuteSinProcess(current, d.table, place);
  if (o.ok && !d.table.Points.empty() && current.Code != kProcNone) {
    d.settings[kSinUnitOffset] = d.table.Unit;
    d.settings[kSinProcessedOffset] = 1;
    if (o.relative) d.settings[kSinRelativeOffset] = 1;
  }
  return o;
}

void SinProcessHost::BeginTools(const SinProcessData& d) {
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
  d.table.Unit = d.settings[kSinUnitOffset];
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

}  // namespace vorn
