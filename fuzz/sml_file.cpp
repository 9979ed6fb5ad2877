// T&S parameter files: current .sml files and version-4 files, decoded, opened as the window
// opens them, and the report filled from what was read.

#include "fuzz_support.h"
#include "thiele_small/ts_export.h"
#include "thiele_small/ts_file.h"
#include "thiele_small/ts_report.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Root();
  const std::vector<std::uint8_t> bytes(data, data + size);
  try {
    const TSDocument d = DecodeSmlFile(bytes, "in.sml", "01-01-2026 00.00.00");
    FillTsReport(LoadTsReportTemplate(), d.Main, true);
    TsExportText(d.Second);
  } catch (const FileError&) {
  }
  const auto path = fuzz::Root() / "in.sml";
  fuzz::WriteInput(path, bytes);
  TSDocument doc;
  if (OpenSmlFile(path, doc).status == SmlOpenStatus::Loaded)
    FillTsReport(LoadTsReportTemplate(), doc.Main, true);
  return 0;
}
