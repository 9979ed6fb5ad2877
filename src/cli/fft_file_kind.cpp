// The analyser's measurement files (.fft, and the older ".FFT" and ".rta" files of version
// 4) for vorn-cli's info and export.

#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "core/window.h"
#include "fft/fft_analyser.h"
#include "fft/fft_export.h"
#include "fft/fft_file.h"
#include "files/record_io.h"
#include "files/text_table.h"
#include "hardware/board.h"

namespace vorn::cli {
namespace {

// Every field of the settings record, under a snake_case name, with its stored value and no unit
// conversion.
std::string SettingsJson(const TFFTSettings& s) {
  JsonObject o;
  o.Number("graph1_top", s.Graph1Top)
      .Number("graph1_bottom", s.Graph1Bottom)
      .Number("start_frequency", s.StartFreq)
      .Number("stop_frequency", s.StopFreq)
      .Number("size", s.Size)
      .Number("sampling_rate", s.Rate)
      .Number("internal_trigger", s.IntTrigger)
      .Number("free_running", s.FreeRun)
      .Number("axis", s.Axis)
      .Number("window", s.Window)
      .Number("averaging_mode", s.AvgMode)
      .Number("target_averages", s.TargetAverages)
      .Number("average_count", s.AverageCount)
      .Number("unit", s.Unit)
      .Number("channel", s.Channel)
      .Number("max_hold", s.MaxHold)
      .Number("min_hold", s.MinHold)
      .Number("time_data", s.TimeData)
      .Number("overload", s.Overload)
      .Number("trigger_delay", s.TriggerDelay)
      .Number("mic_sensitivity_a", s.MicSensA)
      .Number("mic_sensitivity_b", s.MicSensB)
      .Number("date", s.Date)
      .Number("dbrel_reference", s.RelRef)
      .Number("graph1_x_start", s.Graph1XStart)
      .Number("graph1_x_stop", s.Graph1XStop)
      .Number("graph2_top", s.Graph2Top)
      .Number("graph2_bottom", s.Graph2Bottom)
      .Number("graph2_x_start", s.Graph2XStart)
      .Number("graph2_x_stop", s.Graph2XStop);
  return o.Str();
}

// The generator kind is written as its integer value, and the file path as text.
std::string GeneratorJson(const GeneratorState& g) {
  JsonObject o;
  o.Number("kind", static_cast<int>(g.Kind))
      .Number("frequency", g.Frequency)
      .Number("frequency2", g.Frequency2)
      .Number("time_on", g.TimeOn)
      .Number("time_off", g.TimeOff)
      .Number("level1", g.Level1)
      .Number("level2", g.Level2)
      .Number("mls_size", g.MlsSize)
      .Text("file", g.FilePath);
  return o.Str();
}

}  // namespace

// Reads the file with the same reader as the window. The array entries count what was read, except
// curve1 and curve2, which are always kCurvePoints.
std::string FftFileInfo(const std::filesystem::path& file) {
  const FftMeasurement m = ReadFftFile(file);
  const TFFTSettings& s = m.settings;
  JsonObject arrays;
  arrays.Number("spectrum_a", static_cast<double>(m.shown_a.size()))
      .Number("spectrum_b", static_cast<double>(m.shown_b.size()))
      .Number("time_a", static_cast<double>(m.time_a.size()))
      .Number("time_b", static_cast<double>(m.time_b.size()))
      .Number("curve1", kCurvePoints)
      .Number("curve2", kCurvePoints);
  JsonObject averages;
  // Any averaging mode other than kFftAvgLin is shown as "Exp".
  averages.Text("mode", s.AvgMode == kFftAvgLin ? "Lin" : "Exp")
      .Number("target", s.TargetAverages)
      .Number("count", s.AverageCount);
  JsonObject o;
  // A file read as a band curve is reported as "rta"; every other file as "fft".
  o.Text("kind", m.band_curve ? "rta" : "fft")
      .Number("version", m.version)
      .Text("version_text", m.version_text)
      .Text("hardware", m.hardware)
      .Bool("version4", m.version4)
      .Text("name", m.name)
      .Text("notes", m.notes)
      .Text("unit_text", UnitName(s.Unit))
      .Text("channel_text", ChannelName(s.Channel))
      .Text("window_text", WindowName(s.Window & 0x7F))
      .Raw("averages", averages.Str())
      .Raw("settings", SettingsJson(s))
      .Raw("generator", GeneratorJson(m.generator))
      .Raw("arrays", arrays.Str());
  return o.Str();
}

void FftFileExport(const std::filesystem::path& file, const std::string& out,
                   const CommandArgs& args) {
  // The default is kFftExportCurves. The mode must lie between that and kFftExportLastTime, the
  // four modes the message lists.
  const long mode = args.Integer("mode", kFftExportCurves);
  if (mode < kFftExportCurves || mode > kFftExportLastTime)
    throw UsageError{
        "--mode wants 0 (FFT processed data), 1 (all FFT processed data), 2 (last FFT data) "
        "or 3 (last time data)"};
  // Options of other file kinds are refused rather than ignored, so a mistaken option is reported.
  for (const char* key : {"step", "view", "ppo"})
    if (args.Get(key)) throw UsageError{std::string("--") + key + " is not an option of FFT files"};
  const std::string format = args.Get("format", "txt");
  if (format != "txt" && format != "csv")
    throw UsageError{"--format of an FFT file wants txt or csv"};
  // Loaded as the analyser window loads it, so the export is the window's own. The last
  // block's spectrum and samples are scaled by the input range in force, with the gain
  // tables the program starts with.
  SelectGainTables();
  FftAnalyser a;
  // A file the analyser refuses is a failed operation, not bad usage.
  if (!OpenFftFile(a, file)) throw std::runtime_error("File not compatible!");
  // The last argument chooses CSV; any other accepted format writes the text table.
  ExportFftText(a, static_cast<int>(mode), out, format == "csv");
}

}  // namespace vorn::cli
