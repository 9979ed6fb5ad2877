// Waterfall files (.wtf): the inspecting reader, the window's reader, and a drawing-free
// walk over what a loaded file feeds the picture (geometry, slice polygons, read-out, text
// export), so values a file may hold (NaN, huge or reversed ranges) are covered too.

#include "waterfall/wtf_file.h"
#include "fuzz_support.h"
#include "waterfall/waterfall_geometry.h"
#include "waterfall/wtf_export.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::Root() / "in.wtf";
  fuzz::WriteInput(path, {data, size});
  try {
    ReadWtfFile(path);
  } catch (const FileError&) {
  }
  WtfDocument doc;
  if (OpenWtfFile(path, doc).status != WtfOpenStatus::Loaded) return 0;
  const TWtfSettings& w = doc.settings;
  const WaterfallGeometry g = ComputeGeometry(640, 400, 30, 28, w.Spectra);
  for (int a = 0; a <= w.Spectra; ++a) SlicePolygon(g, doc.curves[a], a, w, 0.0);
  LevelTicks(g, w);
  DepthTicks(g, w);
  FrequencyTicks(g, w);
  MarkerReadout(g, w, doc.curves, {w.Spectra / 2, 50});
  WtfExportText(doc, 8);
  return 0;
}
