// The MLS measurement files (.mls, .mlsi) for vorn-cli's info and export.

#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "cli/mls_cli.h"
#include "files/record_io.h"
#include "files/text_table.h"
#include "interchange/mls_export_files.h"
#include "mls/mls_export.h"
#include "mls/mls_file.h"

namespace vorn::cli {
namespace {

// Writes every MLS setting under a readable key, each as a JSON number; codes such as unit,
// channel and window stay numeric.
std::string SettingsJson(const TMlsSettings& s) {
  JsonObject o;
  o.Number("magnitude_top", s.MagTop)
      .Number("magnitude_bottom", s.MagBottom)
      .Number("start_frequency", s.StartFreq)
      .Number("stop_frequency", s.StopFreq)
      .Number("smoothing", s.Smoothing)
      .Number("phase_mode", s.PhaseMode)
      .Number("averages", s.Averages)
      .Number("averaging_mode", s.AvgMode)
      .Number("window", s.Window)
      .Number("window_start", s.WindowStart)
      .Number("window_stop", s.WindowStop)
      .Number("size", s.Size)
      .Number("sampling_rate", s.Rate)
      .Number("input_channel", s.Channel)
      .Number("unit", s.Unit)
      .Number("date", s.Date)
      .Number("impedance_mode", s.ImpedanceMode)
      .Number("wrapped", s.Wrapped)
      .Number("time_top", s.TimeTop)
      .Number("time_bottom", s.TimeBottom)
      .Number("stimulus", s.Stimulus)
      .Number("dbrel_reference", s.RelRef)
      .Number("phase_top", s.PhaseTop)
      .Number("phase_bottom", s.PhaseBottom)
      .Number("group_delay_top", s.GdTop)
      .Number("group_delay_bottom", s.GdBottom)
      .Number("frequency_range_start", s.FreqXStart)
      .Number("frequency_range_stop", s.FreqXStop)
      .Number("time_range_start", s.TimeXStart)
      .Number("time_range_stop", s.TimeXStop)
      .Number("process_count", s.ProcessCount)
      .Number("processed_relative", s.ProcessedRelative);
  return o.Str();
}

}  // namespace

// Reports the file's header, hardware text, names and settings as JSON. The arrays object gives
// each array's length rather than its data: the four impulse and spectrum arrays are N long, and
// the magnitude curve is kCurvePoints long.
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
  // The kind follows the unit, not the extension: an Ohm measurement reports mlsi, and every other
  // unit reports mls.
  o.Text("kind", d.settings.Unit == kMlsOhm ? "mlsi" : "mls")
      .Number("version", d.version)
      .Text("version_text", d.version_text)
      .Text("hardware", d.hardware)
      .Text("name", d.name_notes.Name)
      .Text("notes", d.name_notes.Notes)
      .Text("unit_text", MlsUnitName(d.settings.Unit))
      .Raw("settings", SettingsJson(d.settings))
      .Raw("arrays", arrays.Str());
  return o.Str();
}

namespace {

// FRD, ZMA, WAV or CSV: the formats other loudspeaker tools read, written as the MLS
// window's Export Data writes them.
void ExportInterchange(const MlsDocument& d, const std::string& format, const std::string& out,
                       const CommandArgs& args) {
  const std::optional<MlsFileFormat> f = MlsFileFormatNamed(format);
  // An unknown format name is refused before any other option is looked at.
  if (!f) throw UsageError{"--format wants txt, frd, zma, wav or csv"};
  MlsFileExportOptions o;
  // --ppo defaults to 48 and must lie in 48 ... 384; it is checked before anything is written, so
  // a bad value leaves out untouched.
  const long ppo = args.Integer("ppo", 48);
  if (ppo < 48 || ppo > 384) throw UsageError{"--ppo wants 48 ... 384 points per octave"};
  o.per_octave = static_cast<int>(ppo);
  o.as_displayed = args.Flag("displayed");
  o.gated = args.Flag("gated");
  const long mode = args.Integer("mode", 0);
  if (mode < 0 || mode > 2)
    throw UsageError{"--mode wants 0 (frequency response), 1 (spectrum) or 2 (time data)"};
  o.csv_mode = static_cast<int>(mode);
  // --step defaults to 0 and goes to the writer as given.
  o.csv_step = static_cast<int>(args.Integer("step", 0));
  // The view's processed_relative comes from the file's own ProcessedRelative setting; it is not a
  // command-line option.
  o.view.processed_relative = d.settings.ProcessedRelative != 0;
  WriteMlsFile(d, *f, out, o);
}

}  // namespace

// Text is the default format. Any other --format goes to ExportInterchange, which never reads
// --view.
void MlsFileExport(const std::filesystem::path& file, const std::string& out,
                   const CommandArgs& args) {
  const std::string format = args.Get("format", "txt");
  if (format != "txt") {
    ExportInterchange(ReadMlsFile(file), format, out, args);
    return;
  }
  // For text, --mode, --step and --view are all checked before the file is read, so a usage error
  // is reported without opening the file.
  const long mode = args.Integer("mode", 0);
  if (mode < 0 || mode > 2)
    throw UsageError{"--mode wants 0 (frequency response), 1 (spectrum) or 2 (time data)"};
  const long step = args.Integer("step", 0);
  MlsExportView view;
  // --view chooses which time-domain curve the text export writes; impulse is the default.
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
  view.processed_relative = d.settings.ProcessedRelative != 0;
  ExportMlsText(d, static_cast<int>(mode), static_cast<int>(step), out, view);
}

}  // namespace vorn::cli

namespace vorn::cli {

// Gives the impulse response and sample rate to the commands that work on a room impulse.
// Impedance files are refused because their impulse is not an acoustic one.
RoomImpulse MlsFileImpulse(const std::filesystem::path& file) {
  const MlsDocument d = ReadMlsFile(file);
  if (d.settings.Unit == kMlsOhm)
    throw std::runtime_error(file.string() +
                             " is an impedance measurement: it holds no acoustic impulse response");
  // Only impulse_re is taken; the imaginary array plays no part in the room impulse.
  return RoomImpulse{d.arrays.impulse_re, static_cast<double>(d.settings.Rate)};
}

}  // namespace vorn::cli
