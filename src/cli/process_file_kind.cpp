// The process files (.mpro for MLS, .spro for stepped sine) for vorn-cli's info: the
// 272-byte record by its fields, read through the checks the processing tools' Load uses.

#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "processing/process_record.h"
#include "processing/process_rules.h"

namespace vorn::cli {

std::string ProcessFileInfo(const std::filesystem::path& file) {
  const bool sin = LowerExtension(file) == ".spro";
  const ProcessFileRead read =
      ReadProcessFile(file, sin ? ProcessTechnique::Sin : ProcessTechnique::Mls);
  if (!read.record)
    throw std::runtime_error(std::string(kInvalidProcessFileText) + ": " + read.error);
  const TProcessRecord& r = *read.record;
  const ProcessTool* tool = ProcessToolOf(r.Code);
  JsonObject o;
  o.Text("kind", sin ? "spro" : "mpro")
      .Text("technique", sin ? "Sinusoidal" : "MLS")
      .Number("code", r.Code)
      .Text("operation", tool ? tool->cli : "none")
      .Text("hint", tool ? tool->hint : "")
      .Text("source", r.Source == kSourceFile ? "file" : "value")
      .Number("value1", r.Value1)
      .Number("value2", r.Value2)
      .Number("value3", r.Value3)
      .Text("file_name", r.FileName);
  return o.Str();
}

void ProcessFileExport(const std::filesystem::path&, const std::string&, const CommandArgs&) {
  throw UsageError{"a process file holds no data to export; `info` shows it"};
}

}  // namespace vorn::cli
