// vorn-cli waterfall: the cumulative spectral decay or energy-time-frequency family of an
// MLS file or of a log-sweep file's linear response, or the waterfall of a numbered set of
// MLS, sinusoidal or log-sweep files, saved as .wtf.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/json_text.h"
#include "files/lab_notes.h"
#include "files/user_dialogs.h"
#include "hardware/field_number.h"
#include "mls/mls_file.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_views.h"
#include "waterfall/file_set.h"
#include "waterfall/waterfall_compute.h"
#include "waterfall/waterfall_settings_edit.h"
#include "waterfall/wtf_export.h"
#include "waterfall/wtf_file.h"

namespace vorn::cli {
namespace {

// Formats with a fixed number of decimals. For example, Text(2.5, 3) gives "2.500", the text form
// the dialog fields take as defaults.
std::string Text(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The dialog's checks on the command's values; a refusal is bad usage with its message.
void ApplyDialogRules(TWtfSettings& edited, double& shift, const WtfDialogInput& in) {
  // The edit works on a copy, while `edited` and `shift` receive the accepted values.
  // ScopedDialogs routes dialog messages into `answers` for this scope, so no dialog is shown and
  // the first recorded message becomes the usage error.
  TWtfSettings working = edited;
  RecordingDialogs answers;
  ScopedDialogs scoped(answers);
  WtfSettingsEdit edit(working, edited, shift);
  if (edit.Ok(in)) throw UsageError{answers.Messages().at(0).text};
}

// The impulse measurement of --mls or --lsw: an MLS file, or a log-sweep file's linear
// response with the gate and ranges its views keep.
MlsDocument ImpulseOf(const std::optional<std::string>& mls,
                      const std::optional<std::string>& lsw) {
  // The caller ensures that exactly one source option is set, so the sweep file is present
  // whenever --mls is not.
  if (mls) return ReadMlsFile(*mls);
  return SweepLinearDocument(ReadSweepFile(*lsw));
}

WtfDocument FromImpulse(const CommandArgs& a, const std::optional<std::string>& mls,
                        const std::optional<std::string>& lsw) {
  const std::string mode = a.Get("mode", "csd");
  if (mode != "csd" && mode != "etf") throw UsageError{"--mode wants csd or etf"};
  TWtfSettings edited = DefaultWtfSettings();
  double shift = 0.0;
  // DialogTexts gives the default settings as the dialog's text fields. Each option then overrides
  // only its own field, so options that are left out keep the default text.
  WtfDialogInput in = DialogTexts(edited, shift);
  in.mode = mode == "csd" ? kWtfCsd : kWtfEtf;
  in.spectra = a.Get("spectra", in.spectra);
  in.shift = a.Get("shift", in.shift);
  // The rise default is written with three decimals, as the dialog would show it.
  in.rise = a.Get("rise", Text(edited.Rise, 3));
  in.reference = a.Flag("reference");
  ApplyDialogRules(edited, shift, in);

  // The file is read once the options are known to be good.
  const MlsDocument source = ImpulseOf(mls, lsw);
  WtfDocument doc;
  // The working settings the computation returns are stored, so the file records the values
  // actually used.
  WaterfallResult r =
      ComputeWaterfall(edited, shift, WaterfallSourceOf(source.settings, source.arrays));
  doc.settings = r.working;
  doc.curves = std::move(r.curves);
  // The notes name the source measurement and carry over the lab DUT found in its notes.
  doc.name_notes.Notes = NotesOfMeasurement("waterfall of " + source.name_notes.Name,
                                            LabDutOf(source.name_notes.Notes));
  return doc;
}

WtfDocument FromSet(const CommandArgs& a, const std::string& root) {
  // Options that only shape an impulse waterfall are refused with a set, not ignored; --reference
  // is a flag, so both forms are tested.
  for (const char* key : {"mode", "spectra", "shift", "rise", "reference"})
    if (a.Get(key) || a.Flag(key))
      throw UsageError{std::string("--") + key + " goes with --mls or --lsw, not with --set"};
  const std::string ext = a.Require("ext");
  // The kind must be found, and --ext must also equal that kind's own extension text.
  if (const SetFileKind* kind = SetFileKindOf(ext); !kind || ext != kind->ext)
    throw UsageError{"--ext wants " + SetFileExtensions()};
  TWtfSettings edited = DefaultWtfSettings();
  edited.Mode = kWtfFile;
  edited.SetRoot = root;
  edited.SetMiddle = a.Get("middle", "ms");
  edited.SetExt = ext;
  // An empty result means the set has fewer than two matching files; otherwise it gives the files'
  // numbers, from which the first two and the last are used below.
  const auto values = ScanFileSet(edited.SetRoot, edited.SetMiddle, edited.SetExt);
  if (!values)
    throw std::runtime_error("Incorrect File Set: fewer than two files match '" +
                             SetFileName(root, edited.SetMiddle, ext, 0).string() +
                             "' with other numbers");
  double shift = 0.0;
  WtfDialogInput in = DialogTexts(edited, shift);
  in.mode = kWtfFile;
  in.z_start = a.Get("z-start", Text(values->front(), 2));
  // Without --z-stop the set runs to its last value, at most 60 steps on.
  const double step = (*values)[1] - (*values)[0];
  const std::optional<float> from = ParseFieldNumber(in.z_start);
  const double last =
      std::min(values->back(), (from ? *from : values->front()) + kWtfMaxSpectra * step);
  in.z_stop = a.Get("z-stop", Text(last, 2));
  in.z_ref = a.Get("z-ref", "");
  // Frequency defaults come from the first file's curve; if it does not load, the DialogTexts
  // values stand.
  if (const auto c = LoadSetCurve(SetFileName(root, edited.SetMiddle, ext, values->front()))) {
    in.start_freq = Text(c->FirstX, 0);
    in.stop_freq = Text(c->LastX, 0);
  }
  in.start_freq = a.Get("start-freq", in.start_freq);
  in.stop_freq = a.Get("stop-freq", in.stop_freq);
  ApplyDialogRules(edited, shift, in);

  // Each file of the set is loaded here; failed_file names the first one that could not be loaded.
  FileSetResult r = ComputeFileWaterfall(edited);
  if (r.failed_file) throw std::runtime_error("Unable to load file: " + r.failed_file->string());
  WtfDocument doc;
  doc.settings = r.result.working;
  doc.curves = std::move(r.result.curves);
  doc.name_notes.Notes = "waterfall of the set " + SetRootText(edited);
  return doc;
}

int RunWaterfall(const GlobalOptions&, const std::vector<std::string>& args) {
  const CommandArgs a(
      args,
      {"mls", "lsw", "set", "middle", "ext", "out", "mode", "spectra", "rise", "shift", "reference",
       "z-start", "z-stop", "z-ref", "start-freq", "stop-freq", "json"},
      {"reference", "json"});
  if (!a.Positional().empty()) throw UsageError{"waterfall takes no bare arguments"};
  const auto mls = a.Get("mls"), lsw = a.Get("lsw"), set = a.Get("set");
  // Adding the bools counts the source options given, so both zero sources and two sources are
  // refused.
  if (mls.has_value() + lsw.has_value() + set.has_value() != 1)
    throw UsageError{
        "waterfall wants exactly one of --mls FILE.mls, --lsw FILE.lsw and --set ROOT --ext EXT"};
  // --out is required before any file is read or computed.
  const std::string out = a.Require("out");
  const WtfDocument doc = set ? FromSet(a, *set) : FromImpulse(a, mls, lsw);
  // Saved before any output is printed, so a save that throws leaves stdout empty.
  SaveWtfFile(out, doc);
  const TWtfSettings& s = doc.settings;
  if (a.Flag("json")) {
    JsonObject o;
    o.Text("mode", WtfModeName(s.Mode))
        .Number("spectra", s.Spectra)
        .Number("step", s.ZStep)
        .Text("step_unit", DepthUnit(s))
        .Number("rise_samples", RiseLength(s.Rise))
        .Number("z_top", s.ZTop)
        .Number("start_frequency", s.StartFreq)
        .Number("stop_frequency", s.StopFreq)
        .Raw("virtual_lab",
             LabDutOf(doc.name_notes.Notes) ? JsonString(*LabDutOf(doc.name_notes.Notes)) : "null")
        .Text("saved", out);
    std::fputs((o.Str() + "\n").c_str(), stdout);
  } else {
    if (!doc.name_notes.Notes.empty()) std::printf("%s\n", doc.name_notes.Notes.c_str());
    // The text reports Spectra + 1 spectra, while the JSON "spectra" field carries s.Spectra
    // unchanged.
    std::printf("waterfall %s: %d spectra %s %s apart, top plane %s dB\nsaved %s\n",
                WtfModeName(s.Mode), s.Spectra + 1, Text(s.ZStep, 3).c_str(), DepthUnit(s).c_str(),
                Text(s.ZTop, 0).c_str(), out.c_str());
  }
  return 0;
}

const CommandRegistration reg(
    {"waterfall",
     "waterfall (--mls FILE.mls | --lsw FILE.lsw [--mode csd|etf] [--spectra M] [--rise R]\n"
     "              [--shift MS] [--reference] | --set ROOT --ext .mls|.sin|.lsw [--middle TEXT]\n"
     "              [--z-start V]\n"
     "              [--z-stop V] [--z-ref V] [--start-freq HZ] [--stop-freq HZ])\n"
     "              --out FILE.wtf [--json]\n"
     "              cumulative spectral decay, energy-time-frequency or file-set waterfall",
     RunWaterfall});

}  // namespace
}  // namespace vorn::cli
