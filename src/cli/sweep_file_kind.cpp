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

// Writes the sweep settings as JSON numbers under readable keys.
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
      .Number("dbrel_reference", s.RelRef)
      .Number("date", s.Date);
  return o.Str();
}

// "linear" (-1) or the harmonic's index 0 ... 3 for "h2" ... "h5".
int ResponseOption(const CommandArgs& args) {
  // Array index i is harmonic i + 2, so "h3" returns 1.
  static const char* kNames[kSweepHarmonics] = {"h2", "h3", "h4", "h5"};
  // Without --response the linear response is chosen. "distortion" never arrives here, because the
  // caller handles it first; any other unknown name throws.
  const std::string r = args.Get("response", "linear");
  if (r == "linear") return -1;
  for (int i = 0; i < kSweepHarmonics; ++i)
    if (r == kNames[i]) return i;
  throw UsageError{"--response wants linear, h2, h3, h4 or h5"};
}

}  // namespace

// Reports the header, names, overload flag and latency. The arrays object gives the linear length
// N, the length of each harmonic response and the number of harmonics, not the data itself.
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
  // Unlike the other file kinds, the file is read before any option is checked, so an unreadable
  // file fails before a bad option does.
  const SweepDocument d = ReadSweepFile(file);
  // --response picks one of three paths: distortion writes a text table, h2 ... h5 write one
  // harmonic as WAV, and linear goes through the MLS exports.
  if (args.Get("response", "linear") == "distortion") {
    if (format != "txt") throw UsageError{"the distortion table is text (--format txt)"};
    const long step = args.Integer("step", 16);
    // The step must be a power of two from 1 to 64, and the default is 16. step & (step - 1)
    // clears the lowest set bit, so it is zero only for powers of two: 8 & 7 = 0, but 12 & 11 = 8.
    if (step < 1 || step > 64 || (step & (step - 1)) != 0)
      throw UsageError{"--step wants 1, 2, 4 ... 64"};
    ExportSweepDistortion(d, static_cast<int>(step), out);
    return;
  }
  const int response = ResponseOption(args);
  if (response >= 0) {
    if (format != "wav") throw UsageError{"a harmonic response is exported as WAV (--format wav)"};
    // The harmonic is written as a float WAV at the sweep's own sample rate.
    WriteWavFloat(out, d.result.harmonics[static_cast<std::size_t>(response)], d.settings.Rate);
    return;
  }
  // The linear response is wrapped as an MLS document, so the MLS text and file exports serve
  // sweeps as well.
  const MlsDocument linear = SweepLinearDocument(d);
  if (format == "txt") {
    // Mode and view come from the shared MLS option readers, which throw UsageError on bad values;
    // --step defaults to 0.
    ExportMlsText(linear, MlsExportModeOption(args), static_cast<int>(args.Integer("step", 0)), out,
                  MlsExportViewOption(args));
    return;
  }
  const std::optional<MlsFileFormat> f = MlsFileFormatNamed(format);
  // MlsFileFormatNamed also knows ZMA, but a sweep refuses it just as it refuses unknown names.
  if (!f || *f == MlsFileFormat::Zma) throw UsageError{"--format wants txt, frd, wav or csv"};
  MlsFileExportOptions o = MlsFileExportOptionsOf(args);
  // o.view is set from --view after MlsFileExportOptionsOf has read the other options.
  o.view = MlsExportViewOption(args);
  WriteMlsFile(linear, *f, out, o);
}

// The linear response as the MLS views show it (sample 0 first, the lead at the end).
RoomImpulse SweepFileImpulse(const std::filesystem::path& file) {
  // Unlike MlsFileImpulse, this checks no unit, so any sweep file yields an impulse.
  const SweepDocument d = ReadSweepFile(file);
  return RoomImpulse{d.result.linear, static_cast<double>(d.settings.Rate)};
}

}  // namespace vorn::cli
