// The waterfall files (.wtf) for vorn-cli's info and export.

#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "waterfall/waterfall_compute.h"
#include "waterfall/wtf_export.h"
#include "waterfall/wtf_file.h"

namespace vorn::cli {
namespace {

// Writes the settings record field by field under the struct's own member names, text fields as
// strings and the rest as numbers.
std::string SettingsJson(const TWtfSettings& s) {
  JsonObject o;
  o.Number("ZSpan", s.ZSpan)
      .Number("StartFreq", s.StartFreq)
      .Number("StopFreq", s.StopFreq)
      .Number("Spectra", s.Spectra)
      .Number("Rate", s.Rate)
      .Number("Mode", s.Mode)
      .Text("SetRoot", s.SetRoot)
      .Text("SetExt", s.SetExt)
      .Text("SetMiddle", s.SetMiddle)
      .Number("ZStart", s.ZStart)
      .Number("ZStep", s.ZStep)
      .Number("ZStop", s.ZStop)
      .Text("ZRef", s.ZRef)
      .Number("Rise", s.Rise)
      .Bool("Reference", s.Reference)
      .Number("ZTop", s.ZTop)
      .Number("Date", s.Date);
  return o.Str();
}

}  // namespace

std::string WtfFileInfo(const std::filesystem::path& file) {
  const WtfDocument d = ReadWtfFile(file);
  // Reports stored sizes: how many curves were read, and the constant kCurvePoints.
  JsonObject arrays;
  arrays.Number("curves", static_cast<double>(d.curves.size()))
      .Number("curve_points", kCurvePoints);
  JsonObject o;
  o.Text("kind", "wtf")
      .Number("version", d.version)
      .Text("version_text", d.version_text)
      .Text("name", d.name_notes.Name)
      .Text("notes", d.name_notes.Notes)
      .Text("mode_text", WtfModeName(d.settings.Mode))
      .Number("rise_samples", RiseLength(d.settings.Rise))
      .Raw("settings", SettingsJson(d.settings))
      .Raw("arrays", arrays.Str());
  return o.Str();
}

void WtfFileExport(const std::filesystem::path& file, const std::string& out,
                   const CommandArgs& args) {
  // These options belong to other file kinds and are refused here rather than ignored.
  for (const char* key : {"mode", "view"})
    if (args.Get(key))
      throw UsageError{std::string("--") + key + " is not an option of waterfall files"};
  // Without --step the export uses every 8th grid point.
  const long step = args.Integer("step", 8);
  // Only 1, 2, 4 and 8 pass; --step 4 keeps every fourth of the 2048 grid points, and --step 3
  // throws a usage error.
  if (step != 1 && step != 2 && step != 4 && step != 8)
    throw UsageError{"--step wants 1, 2, 4 or 8 (every n-th of the 2048 grid points)"};
  // After the check the step is one of four small values, so narrowing it to int keeps it
  // unchanged.
  ExportWtfText(ReadWtfFile(file), out, static_cast<int>(step));
}

}  // namespace vorn::cli
