// The T&S parameter files (.sml) for vorn-cli's info and export.

#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "cli/ts_json.h"
#include "thiele_small/ts_export.h"
#include "thiele_small/ts_file.h"

namespace vorn::cli {

// Reads the whole .sml file and emits one JSON object. The document's Comment field is published
// under "notes", and both parameter blocks are embedded as raw JSON through TsBlockJson.
std::string TsFileInfo(const std::filesystem::path& file) {
  const TSDocument d = ReadSmlFile(file);
  JsonObject o;
  o.Text("kind", "sml")
      .Number("version", d.Version)
      .Text("version_text", d.VersionText)
      .Bool("version4", d.Version4)
      .Text("name", d.Name)
      .Text("notes", d.Comment)
      .Raw("main", TsBlockJson(d.Main))
      .Raw("second", TsBlockJson(d.Second));
  return o.Str();
}

void TsFileExport(const std::filesystem::path& file, const std::string& out,
                  const CommandArgs& args) {
  // Only txt is accepted. An absent --format falls back to "txt", so the default passes.
  if (args.Get("format", "txt") != "txt") throw UsageError{"--format of a T&S file wants txt"};
  // Options of other file kinds are refused by name rather than silently ignored.
  for (const char* key : {"mode", "step", "view", "ppo"})
    if (args.Get(key)) throw UsageError{std::string("--") + key + " is not an option of T&S files"};
  // The window's text export: the main block's parameter list.
  ExportTsText(ReadSmlFile(file).Main, out);
}

}  // namespace vorn::cli
