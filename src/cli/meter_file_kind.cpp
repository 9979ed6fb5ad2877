// The multi-meter's files (.met) for vorn-cli's info and export.

#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "meters/meter_export.h"
#include "meters/meter_file.h"

namespace vorn::cli {

// Reads a .met file and returns its settings, readings and generator kind as one JSON object. Each
// parameter index for which IsMeterParameter holds adds its unit block to units and its reading to
// readings, both under its name from MeterParameterTexts.
std::string MeterFileInfo(const std::filesystem::path& file) {
  const MeterDocument d = ReadMetFile(file);
  const TMeterSettings& s = d.settings;
  JsonObject units;
  JsonObject readings;
  for (int p = 0; p < kMeterParameters; ++p) {
    if (!IsMeterParameter(p)) continue;
    const TMeterUnit& u = s.Units[static_cast<std::size_t>(p)];
    JsonObject o;
    o.Text("unit", u.Unit)
        .Number("decimals", u.Decimals)
        .Number("bar_top", u.BarTop)
        .Number("bar_bottom", u.BarBottom);
    const std::string& name = MeterParameterTexts()[static_cast<std::size_t>(p)];
    units.Raw(name, o.Str());
    readings.Number(name, d.readings[static_cast<std::size_t>(p)]);
  }
  JsonObject settings;
  // Channel, integration and parameter are stored as indices and print here as their texts from
  // the lookup tables, not as numbers.
  settings.Number("bar_top", s.BarTop)
      .Number("bar_bottom", s.BarBottom)
      .Text("channel", MeterChannelTexts()[s.Channel])
      .Number("size", s.Size)
      .Text("integration", MeterIntegrationTexts()[s.Integration])
      .Text("parameter", MeterParameterTexts()[s.Parameter])
      .Number("date", s.Date)
      .Raw("units", units.Str());
  JsonObject o;
  o.Text("kind", "met")
      .Number("version", d.version)
      .Text("version_text", d.version_text)
      .Text("name", d.name)
      .Text("notes", d.notes)
      .Raw("settings", settings.Str())
      .Raw("readings", readings.Str())
      .Number("generator_kind", static_cast<int>(d.generator.Kind));
  return o.Str();
}

void MeterFileExport(const std::filesystem::path& file, const std::string& out,
                     const CommandArgs& args) {
  // Meter files export only as text, so --mode, --step and --view are refused before the file is
  // even read, rather than ignored.
  for (const char* key : {"mode", "step", "view"})
    if (args.Get(key))
      throw UsageError{std::string("--") + key + " is not an option of meter files"};
  const MeterDocument d = ReadMetFile(file);
  ExportMeterText(d.settings, d.readings, out);
}

}  // namespace vorn::cli
