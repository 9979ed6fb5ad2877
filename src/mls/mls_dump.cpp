#include "mls/mls_dump.h"

#include "core/mls_sequence.h"
#include "files/data_root.h"

namespace vorn {

std::filesystem::path MlsDumpPath() {
  return DataPath("TEMP/mlsdump.dat");
}

void WriteMlsDump(const TMlsSettings& running, const TMlsArrays& a) {
  RecordWriter w;
  WriteMlsSettings(w, running);
  for (const auto* v : {&a.impulse_re, &a.impulse_im, &a.spectrum_re, &a.spectrum_im, &a.time_view})
    w.F32Array(*v);
  WriteFileAtomic(MlsDumpPath(), w.Data());
}

std::optional<MlsDump> ReadMlsDump() {
  try {
    const auto bytes = ReadFileBytes(MlsDumpPath(), 256u << 20);
    RecordReader r(bytes);
    MlsDump d;
    d.settings = ReadMlsSettings(r);
    const int n = d.settings.Size;
    if (!IsMlsSize(n) || r.Remaining() != 5u * 4u * static_cast<std::size_t>(n))
      return std::nullopt;
    TMlsArrays& a = d.arrays;
    a.Resize(n);
    for (auto* v : {&a.impulse_re, &a.impulse_im, &a.spectrum_re, &a.spectrum_im, &a.time_view})
      r.F32Array(*v);
    a.RecomputePeak();
    return d;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

}  // namespace vorn
