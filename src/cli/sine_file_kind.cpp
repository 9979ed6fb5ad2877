// The sinusoidal measurement files (.sin, .sini and the version-4 .frs/.imp) for vorn-cli's
// info and export.

#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "interchange/sine_interchange.h"
#include "sine/sine_export.h"
#include "sine/sine_file.h"

namespace vorn::cli {
namespace {

// Writes every sinusoidal setting as a JSON number under a readable key; codes and switches are
// included.
std::string SettingsJson(const TSinSettings& s) {
  JsonObject o;
  o.Number("magnitude_top", s.MagTop)
      .Number("magnitude_bottom", s.MagBottom)
      .Number("frequency_max", s.FreqMax)
      .Number("frequency_min", s.FreqMin)
      .Number("resolution", s.Resolution)
      .Number("smoothing", s.Smoothing)
      .Number("input_channel", s.Channel)
      .Number("unit", s.Unit)
      .Number("stepped", s.Stepped)
      .Number("hann", s.Hann)
      .Number("date", s.Date)
      .Number("impedance_mode", s.ImpedanceMode)
      .Number("gated", s.Gated)
      .Number("delay_ms", s.Delay)
      .Number("auto_delay", s.AutoDelay)
      .Number("auto_delay_frequency", s.AutoDelayFreq)
      .Number("distortion_rise", s.DistRise)
      .Number("dbrel_reference", s.RelRef)
      .Number("phase_top", s.PhaseTop)
      .Number("phase_bottom", s.PhaseBottom)
      .Number("graph_start", s.XStart)
      .Number("graph_stop", s.XStop)
      .Number("processed", s.Processed)
      .Number("processed_relative", s.Relative);
  return o.Str();
}

}  // namespace

// Reads a sinusoidal file and reports its header, version flags, names and settings. The tables
// object gives the step count, the stimulus sample count and the entry count of the fundamental
// and of each harmonic table.
std::string SinFileInfo(const std::filesystem::path& file) {
  const SinMeasurement m = ReadSinFile(file);
  JsonObject tables;
  tables.Number("steps", m.steps.Count)
      .Number("stimulus_samples", m.steps.TotalLength)
      .Number("fundamental", SinTableCount(m.results.Fundamental));
  for (int h = 0; h < kSinHarmonics; ++h)
    tables.Number("harmonic" + std::to_string(h + 2), SinTableCount(m.results.Harmonics[h]));
  JsonObject o;
  // The kind follows the unit, whatever the extension: Ohm files report sini, and all others, .frs
  // and .imp included, report sin.
  o.Text("kind", m.settings.Unit == kSinOhm ? "sini" : "sin")
      .Number("version", m.version)
      .Text("version_text", m.version_text)
      .Bool("version4", m.version4)
      .Bool("distortion", m.distortion)
      .Text("name", m.name)
      .Text("notes", m.notes)
      .Text("unit_text", SinUnitText(m.settings.Unit))
      .Raw("settings", SettingsJson(m.settings))
      .Raw("tables", tables.Str());
  return o.Str();
}

void SinFileExport(const std::filesystem::path& file, const std::string& out,
                   const CommandArgs& args) {
  // These options belong to other file kinds and are refused up front rather than ignored.
  for (const char* key : {"step", "view"})
    if (args.Get(key))
      throw UsageError{std::string("--") + key + " is not an option of sinusoidal files"};
  if (args.Flag("gated")) throw UsageError{"--gated is not an option of sinusoidal files"};
  const std::string format = args.Get("format", "txt");
  // FRD and ZMA share one writer, whose bool picks ZMA. --mode is refused here because only the
  // text export has modes.
  if (format == "frd" || format == "zma") {
    if (args.Get("mode")) throw UsageError{"--mode is an option of the text export only"};
    // --ppo defaults to 48 and must lie in 48 ... 384.
    const long ppo = args.Integer("ppo", 48);
    if (ppo < 48 || ppo > 384) throw UsageError{"--ppo wants 48 ... 384 points per octave"};
    WriteSinFrequencyFile(ReadSinFile(file), format == "zma", out, static_cast<int>(ppo),
                          args.Flag("displayed"));
    return;
  }
  if (format != "txt") throw UsageError{"--format wants txt, frd or zma for sinusoidal files"};
  // Only txt reaches this line. --ppo and --displayed apply only to frd and zma, so with txt they
  // are errors, not ignored.
  if (args.Get("ppo") || args.Flag("displayed"))
    throw UsageError{"--ppo and --displayed are options of the frd and zma formats"};
  const long mode = args.Integer("mode", 0);
  // Mode 0 writes the fundamental only and mode 1 adds the harmonics; any other value is refused.
  if (mode < 0 || mode > 1)
    throw UsageError{"--mode wants 0 (fundamental) or 1 (with the harmonics)"};
  // In both export paths the file is read only after every option passes, so usage errors come
  // before any file error.
  const SinMeasurement m = ReadSinFile(file);
  ExportSinText(m.settings, m.results, static_cast<int>(mode), out);
}

}  // namespace vorn::cli
