// The MLS measurement files (.mls, .mlsi) for vorn-cli's info and export.

#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "cli/mls_cli.h"
#include "mls/mls_export.h"
#include "mls/mls_file.h"

namespace vorn::cli {
namespace {

std::string SettingsJson(const TMlsSettings& s) {
  JsonObject o;
  o.Number("magnitude_top", s.mag_top)
      .Number("magnitude_bottom", s.mag_bottom)
      .Number("start_frequency", s.f_start)
      .Number("stop_frequency", s.f_stop)
      .Number("smoothing", s.smoothing)
      .Number("phase_mode", s.phase_mode)
      .Number("averages", s.averages)
      .Number("averaging_mode", s.averaging_mode)
      .Number("window", s.window)
      .Number("window_start", s.window_start)
      .Number("window_stop", s.window_stop)
      .Number("size", s.size)
      .Number("sampling_rate", s.fs)
      .Number("input_channel", s.channel)
      .Number("unit", s.unit)
      .Number("date", s.date)
      .Number("impedance_mode", s.impedance_mode)
      .Number("wrapped", s.wrapped)
      .Number("time_top", s.time_top)
      .Number("time_bottom", s.time_bottom)
      .Number("stimulus", s.stimulus)
      .Number("dbrel_reference", s.dbrel_ref)
      .Number("phase_top", s.phase_top)
      .Number("phase_bottom", s.phase_bottom)
      .Number("group_delay_top", s.gd_top)
      .Number("group_delay_bottom", s.gd_bottom)
      .Number("frequency_range_start", s.range_f_start)
      .Number("frequency_range_stop", s.range_f_stop)
      .Number("time_range_start", s.range_t_start)
      .Number("time_range_stop", s.range_t_stop)
      .Number("process_count", s.process_count)
      .Number("processed_relative", s.processed_relative);
  return o.Str();
}

}  // namespace

std::string MlsFileInfo(const std::filesystem::path& file) {
  const MlsDocument d = ReadMlsFile(file);
  const double n = d.arrays.N;
  JsonObject arrays;
  arrays.Number("impulse_re", n)
      .Number("impulse_im", n)
      .Number("spectrum_re", n)
      .Number("spectrum_im", n)
      .Number("magnitude_curve", kCurvePoints);
  JsonObject o;
  o.Text("kind", d.settings.unit == kMlsOhm ? "mlsi" : "mls")
      .Number("version", d.version)
      .Text("version_text", d.version_text)
      .Text("hardware", d.hardware)
      .Text("name", d.name_notes.name)
      .Text("notes", d.name_notes.notes)
      .Text("unit_text", MlsUnitName(d.settings.unit))
      .Raw("settings", SettingsJson(d.settings))
      .Raw("arrays", arrays.Str());
  return o.Str();
}

void MlsFileExport(const std::filesystem::path& file, const std::string& out,
                   const CommandArgs& args) {
  const long mode = args.Integer("mode", 0);
  if (mode < 0 || mode > 2)
    throw UsageError{"--mode wants 0 (frequency response), 1 (spectrum) or 2 (time data)"};
  const long step = args.Integer("step", 0);
  MlsExportView view;
  const std::string v = args.Get("view", "impulse");
  if (v == "impulse")
    view.time_view = kViewImpulse;
  else if (v == "step")
    view.time_view = kViewStep;
  else if (v == "schroeder")
    view.time_view = kViewSchroeder;
  else if (v == "etc")
    view.time_view = kViewEtc;
  else
    throw UsageError{"--view wants impulse, step, schroeder or etc"};
  const MlsDocument d = ReadMlsFile(file);
  view.processed_relative = d.settings.processed_relative != 0;
  ExportMlsText(d, static_cast<int>(mode), static_cast<int>(step), out, view);
}

}  // namespace vorn::cli
