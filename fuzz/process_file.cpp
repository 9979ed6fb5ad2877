// The process files (.mpro/.spro): a record the reader accepts is applied to a small MLS
// result and to a stepped-sine table; the data must stay finite-sized and the same size.

#include <cstdlib>

#include "fuzz_support.h"
#include "mls/mls_spectrum.h"
#include "processing/process_engine.h"
#include "processing/process_record.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& root = fuzz::Root();
  const auto path = root / "p.mpro";
  fuzz::WriteInput(path, {data, size});
  for (ProcessTechnique t : {ProcessTechnique::Mls, ProcessTechnique::Sin}) {
    const ProcessFileRead r = ReadProcessFile(path, t);
    if (r.record.has_value() != r.error.empty()) std::abort();
    if (!r.record) continue;
    TProcessRecord rec = *r.record;
    // References are the reference reader's harness: no file is named here.
    rec.FileName.clear();
    const ProcessPlace place{root / "data"};
    if (t == ProcessTechnique::Mls) {
      TMlsSettings s;
      SetMlsSize(s, 4096);
      TMlsArrays a;
      a.Resize(4096);
      a.impulse_re[3] = 1.0f;
      GateAndWindow(a, s);
      ForwardSpectrum(a);
      ExecuteMlsProcess(rec, s, a, place);
      if (a.N != 4096 || a.spectrum_re.size() != 4096u || a.impulse_re.size() != 4096u)
        std::abort();
    } else {
      SinProcessTable table;
      for (int i = 0; i < 50; ++i) table.Points.push_back({20.0f + 100.0f * i, 1.0f, 0.5f});
      ExecuteSinProcess(rec, table, place);
      if (table.Points.size() > static_cast<std::size_t>(kSinMaxPoints)) std::abort();
    }
  }
  return 0;
}
