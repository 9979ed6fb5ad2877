// A stepped-sine reference file of a process: any bytes are either refused with a message
// or give a table of at most 600 points that the merge can use.

#include <cstdlib>

#include "fuzz_support.h"
#include "processing/process_engine.h"
#include "processing/process_reference.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& root = fuzz::Root();
  const auto path = root / "ref.sin";
  fuzz::WriteInput(path, {data, size});
  SinProcessTable table;
  for (int i = 0; i < 40; ++i) table.Points.push_back({10.0f * (i + 1), 1.0f, -1.0f});
  const auto ref = LoadSinReference(path.string(), root, table, RefUnitRule::Any, false);
  if (ref && (ref->Points.empty() || ref->Points.size() > static_cast<std::size_t>(kSinMaxPoints)))
    std::abort();
  TProcessRecord merge;
  merge.Code = kProcMerge;
  merge.Value3 = 100.0f;
  merge.FileName = path.string();
  ExecuteSinProcess(merge, table, {root});
  if (table.Points.size() > static_cast<std::size_t>(kSinMaxPoints)) std::abort();
  return 0;
}
