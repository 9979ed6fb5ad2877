#pragma once
// What a hosting window's "Processing Tools" and "Execute Process" buttons do, for both
// windows: the host keeps the unprocessed results and the history, the dialog edits the
// host's record. `with_data(f)` calls f with the host's view of the window's results
// (SinProcessData or MlsProcessData) and takes the changes back.

#include <QDialog>

#include "files/data_root.h"
#include "processing/process_engine.h"
#include "processing/ui/math_dlg.h"

namespace vorn {

struct ToolsResult {
  bool accepted = false;   // OK closed the dialog (the process ran successfully)
  ProcessOutcome outcome;  // of the last process OK ran
};

// "Processing Tools": the unprocessed results kept, the dialog shown on the current unit;
// Cancel leaves the record with code 0 (nothing to apply).
template <typename Host, typename WithData>
ToolsResult RunProcessingTools(Host& host, ProcessTechnique technique, std::uint8_t unit,
                               WithData with_data, QWidget* parent) {
  if (host.place.data_folder.empty()) host.place.data_folder = DataPath("data");
  with_data([&](const auto& d) { host.BeginTools(d); });
  ToolsResult result;
  TMathDlg dlg(
      technique, host.current, unit,
      [&] {
        with_data([&](const auto& d) { result.outcome = host.ApplyFromTools(d); });
        return result.outcome.ok;
      },
      host.place.data_folder, parent);
  result.accepted = dlg.exec() == QDialog::Accepted;
  host.place.data_folder = dlg.DataFolder();
  if (!result.accepted) host.current.Code = kProcNone;
  return result;
}

// "Execute Process" pressed (`down`) or released. Returns the outcome of switching on (a
// failure leaves processing off); releasing gives back the unprocessed results, whose
// time data differ from the processed ones.
template <typename Host, typename WithData>
ProcessOutcome SwitchExecuteProcess(Host& host, bool down, WithData with_data) {
  ProcessOutcome o{.ok = true, .time_data_changed = true};
  with_data([&](const auto& d) {
    if (down) {
      o = host.SwitchOn(d);
    } else {
      host.SwitchOff(d);
    }
  });
  return o;
}

}  // namespace vorn
