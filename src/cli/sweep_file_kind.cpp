// The log-sweep files (.lsw) for vorn-cli's info and export: the linear response goes out
// through the MLS exports (text, FRD, CSV, WAV), each harmonic response as WAV, and the
// harmonic distortion as a text table.

#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "cli/mls_cli.h"
#include "interchange/mls_export_files.h"
#include "interchange/wav.h"
#include "mls/mls_export.h"
#include "sweep/sweep_export.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_views.h"

namespace vorn::cli {
namespace {

std::string SettingsJson(const TSweepSettings& s) {
  JsonObject o;
  o.Number("start_frequency", s.StartFreq)
      .Number("stop_frequency", s.StopFreq)
      .Number("seconds", s.Seconds)
      .Number("tail_seconds", s.TailSeconds)
      .Number("averages", s.Averages)
      .Number("size", s.Size)
      .Number("sampling_rate", s.Rate)
      .Number("input_channel", s.Channel)
      .Number("unit", s.Unit)
      .Number("alignment", s.Alignment)
      .Number("output_level", s.OutputLevel)
      .Number("date", s.Date);
  return o.Str();
}

MlsExportView TimeView(const CommandArgs& args) {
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
  return view;
}

// "linear" (-1) or the harmonic's index 0 ... 3 for "h2" ... "h5".
int ResponseOption(const CommandArgs& args) {
  static const char* kNames[kSweepHarmonics] = {"h2", "h3", "h4", "h5"};
  const std::string r = args.Get("response", "linear");
  if (r == "linear") return -1;
  for (int i = 0; i < kSweepHarmonics; ++i)
    if (r == kNames[i]) return i;
  throw UsageError{"--response wants linear, h2, h3, h4 or h5"};
}

}  // namespace

std::string SweepFileInfo(const std::filesystem::path& file) {
  const SweepDocument d = ReadSweepFile(file);
  JsonObject arrays;
  arrays.Number("linear", d.result.N)
      .Number("harmonic", d.result.harmonic_size)
      .Number("harmonics", kSweepHarmonics);
  JsonObject o;
  o.Text("kind", "lsw")
      .Number("version", d.version)
      .Text("version_text", d.version_text)
      .Text("name", d.name_notes.Name)
      .Text("notes", d.name_notes.Notes)
      .Text("unit_text", MlsUnitName(d.settings.Unit))
      .Number("overload", d.result.overload ? 1 : 0)
      .Number("latency", d.result.latency)
      .Raw("settings", SettingsJson(d.settings))
      .Raw("arrays", arrays.Str());
  return o.Str();
}

void SweepFileExport(const std::filesystem::path& file, const std::string& out,
                     const CommandArgs& args) {
  const std::string format = args.Get("format", "txt");
  const SweepDocument d = ReadSweepFile(file);
  if (args.Get("response", "linear") == "distortion") {
    if (format != "txt") throw UsageError{"the distortion table is text (--format txt)"};
    const long step = args.Integer("step", 16);
    if (step < 1 || step > 64 || (step & (step - 1)) != 0)
      throw UsageError{"--step wants 1, 2, 4 ... 64"};
    ExportSweepDistortion(d, static_cast<int>(step), out);
    return;
  }
  const int response = ResponseOption(args);
  if (response >= 0) {
    if (format != "wav") throw UsageError{"a harmonic response is exported as WAV (--format wav)"};
    WriteWavFloat(out, d.result.harmonics[static_cast<std::size_t>(response)], d.settings.Rate);
    return;
  }
  const MlsDocument linear = SweepLinearDocument(d);
  const long mode = args.Integer("mode", 0);
  if (mode < 0 || mode > 2)
    throw UsageError{"--mode wants 0 (frequency response), 1 (spectrum) or 2 (time data)"};
  if (format == "txt") {
    ExportMlsText(linear, static_cast<int>(mode), static_cast<int>(args.Integer("step", 0)), out,
                  TimeView(args));
    return;
  }
  const std::optional<MlsFileFormat> f = MlsFileFormatNamed(format);
  if (!f || *f == MlsFileFormat::Zma) throw UsageError{"--format wants txt, frd, wav or csv"};
  MlsFileExportOptions o;
  const long ppo = args.Integer("ppo", 48);
  if (ppo < 48 || ppo > 384) throw UsageError{"--ppo wants 48 ... 384 points per octave"};
  o.per_octave = static_cast<int>(ppo);
  o.as_displayed = args.Flag("displayed");
  o.gated = args.Flag("gated");
  o.csv_mode = static_cast<int>(mode);
  o.csv_step = static_cast<int>(args.Integer("step", 0));
  o.view = TimeView(args);
  WriteMlsFile(linear, *f, out, o);
}

}  // namespace vorn::cli
