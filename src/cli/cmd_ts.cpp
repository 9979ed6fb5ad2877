// vorn-cli ts: loudspeaker parameters from an impedance curve, optionally refined and
// completed by a second measurement with added mass or on a known volume.

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/ts_json.h"
#include "files/lab_notes.h"
#include "thiele_small/ts_compute.h"
#include "thiele_small/ts_derive.h"
#include "thiele_small/ts_export.h"
#include "thiele_small/ts_file.h"
#include "thiele_small/ts_input_rules.h"
#include "thiele_small/ts_report.h"
#include "thiele_small/ts_source.h"

namespace vorn::cli {
namespace {

// Holds the second measurement's method and file. ApplySecondMeasurement writes its status through
// a pointer, and the JSON output reports it. The status starts at kTsOk so that it has a value
// before the second curve is read.
struct Second {
  TSMethod method;
  std::string file;
  int status = kTsOk;
};

// All options are checked before any file is read, so bad usage never reads a curve. A failed
// computation still prints the JSON object, with its error field, and only then throws, which
// turns into exit status 1.
int RunTs(const GlobalOptions&, const std::vector<std::string>& args) {
  // The first list names every option that is accepted; the second names those of them that are
  // bare flags.
  const CommandArgs a(args,
                      {"mls", "sin", "re", "manufacturer", "model", "added-mass", "known-volume",
                       "second", "diameter", "out", "mse", "json"},
                      {"mse", "json"});
  if (!a.Positional().empty()) throw UsageError{"ts takes no bare arguments"};
  const auto mls = a.Get("mls"), sin = a.Get("sin");
  // Comparing the two has_value results refuses both at once and neither, with one message.
  if (mls.has_value() == sin.has_value())
    throw UsageError{
        "ts wants the impedance curve from exactly one of --mls FILE.mlsi and --sin FILE.sini"};
  const std::string source = mls ? *mls : *sin;
  // The file's kind must match the option that named it, so --mls x.sini is refused as usage and
  // the file is not read.
  if (ImpedanceFileKindOf(source) != (mls ? TSImpedanceFileKind::Mls : TSImpedanceFileKind::Sine))
    throw UsageError{mls ? "--mls wants an MLS impedance file (.mlsi)"
                         : "--sin wants a stepped-sine impedance file (.sini)"};
  const bool mse = a.Flag("mse"), json = a.Flag("json");

  TSDocument doc;
  // A warning that comes back means the inputs were refused. --re is required, so leaving it out
  // is a usage error as well.
  if (auto warn = ApplyNewComputationInput(doc.Main, a.Get("manufacturer", ""), a.Get("model", ""),
                                           a.Require("re")))
    throw UsageError{"--re: " + *warn + " (Re wants a number of at least 0.1 ohm)"};

  std::optional<Second> second;
  const auto mass = a.Get("added-mass"), volume = a.Get("known-volume");
  if (mass && volume) throw UsageError{"--added-mass and --known-volume exclude each other"};
  // Either method needs its own --second file, and a.Require makes its absence a usage error.
  if (mass || volume) {
    second = Second{mass ? TSMethod::AddedMass : TSMethod::KnownVolume, a.Require("second")};
    const auto diameter = a.Get("diameter");
    if (!diameter) throw UsageError{"the added-mass and known-volume methods want --diameter MM"};
    // ApplySecondInput checks the diameter together with the mass or the volume. Its warning is
    // extended with both accepted ranges for the chosen method.
    if (auto warn = ApplySecondInput(doc.Main, mass ? kTsInputMass : kTsInputVolume, *diameter,
                                     mass ? *mass : *volume))
      throw UsageError{
          *warn + " (--diameter wants 1 ... 10000 mm, " +
          (mass ? "--added-mass 0.1 ... 10000 g)" : "--known-volume 0.1 ... 10000 l)")};
  } else if (a.Get("second") || a.Get("diameter")) {
    // --second or --diameter without a method is refused rather than silently ignored.
    throw UsageError{"--second and --diameter go with --added-mass or --known-volume"};
  }

  // One date serves both computations, so the main and second results carry the same date.
  const std::string date = TsDateText();
  // One note slot is for the main file. emplace_back adds a second slot only when the second file
  // is read, so TsCommentOfSources gets one note or two.
  std::vector<std::string> notes(1);
  const TSImpedanceCurve curve = ReadImpedanceCurveFile(source, &notes[0]);
  // Writes its results into doc.Main; its status decides whether anything further runs.
  const TSComputation c = ComputeTsFromCurve(doc.Main, curve, mse, date);
  std::string failure;
  if (c.status != kTsOk)
    failure = "no parameters from " + source + ": status " + std::to_string(c.status) + ", " +
              TsStatusText(c.status);
  // The second measurement is read only after a successful main computation, because it works from
  // doc.Main's parameters.
  if (failure.empty() && second) {
    const TSImpedanceCurve curve2 = ReadImpedanceCurveFile(second->file, &notes.emplace_back());
    const TSDeriveResult r = ApplySecondMeasurement(doc.Main, doc.Second, second->method, curve2,
                                                    mse, date, &second->status);
    // On failure the second measurement's status is kept, so JSON still reports it next to the
    // error message.
    if (r.status != TSDeriveStatus::Done) failure = r.message;
  }
  // Set even on failure, so the JSON virtual_lab field reflects the sources that were read.
  doc.Comment = TsCommentOfSources(notes);
  const std::string out = a.Get("out", "");
  // The file is saved only when nothing failed and --out was given; the JSON "saved" field repeats
  // this test.
  if (failure.empty() && !out.empty()) SaveSmlFile(out, doc);

  if (json) {
    // An empty optional becomes JSON null rather than an empty string.
    const std::optional<std::string> lab = LabDutOf(doc.Comment);
    JsonObject o;
    o.Number("status", c.status)
        .Text("status_text", TsStatusText(c.status))
        .Bool("mse", mse)
        .Raw("virtual_lab", lab ? JsonString(*lab) : "null")
        .Text("manufacturer", doc.Main.Manufacturer)
        .Text("model", doc.Main.Model)
        .Text("date", doc.Main.Date)
        .Raw("parameters", TsParametersJson(doc.Main))
        .Raw("fit", TsFitJson(doc.Main.Fit));
    if (second) {
      JsonObject s;
      s.Number("status", second->status)
          .Number("Fs", doc.Second.Fs)
          .Number("ZMax", doc.Second.ZMax)
          .Raw("fit", TsFitJson(doc.Second.Fit));
      o.Text("method", second->method == TSMethod::AddedMass ? "added-mass" : "known-volume")
          .Raw("second", s.Str());
    } else {
      // The keys are written as null without a second measurement, so the object always has the
      // same keys.
      o.Raw("method", "null").Raw("second", "null");
    }
    o.Raw("saved", failure.empty() && !out.empty() ? JsonString(out) : "null")
        .Raw("error", failure.empty() ? "null" : JsonString(failure));
    std::fputs((o.Str() + "\n").c_str(), stdout);
  } else if (failure.empty()) {
    if (!doc.Comment.empty()) std::printf("%s\n", doc.Comment.c_str());
    std::fputs(TsExportText(doc.Main).c_str(), stdout);
    std::printf("Circuit fit     %s\n", TsFitText(doc.Main.Fit).c_str());
    if (!out.empty()) std::printf("saved %s\n", out.c_str());
  }
  // Thrown after any JSON has been written, so a script still gets the object and sees exit status
  // 1.
  if (!failure.empty()) throw std::runtime_error(failure);
  return 0;
}

// Built during static initialisation, which adds the command to CommandTable before main runs.
const CommandRegistration reg(
    {"ts",
     "ts (--mls FILE.mlsi | --sin FILE.sini) --re OHM [--manufacturer T] [--model T] [--mse]\n"
     "              [--added-mass G --second FILE | --known-volume L --second FILE]\n"
     "              [--diameter MM] [--out FILE.sml] [--json]\n"
     "              loudspeaker parameters from an impedance curve",
     RunTs});

}  // namespace
}  // namespace vorn::cli
