/*
 * Writes and reads the MLS window's state files: a settings record followed by the listed
 * ImpulseResponse arrays as float32. The temporary dump uses the five arrays in kDumpArrays, in
 * that order.
 */
#include "mls/mls_dump.h"

#include "core/mls_sequence.h"
#include "files/data_root.h"

namespace vorn {

std::filesystem::path MlsDumpPath() {
  return DataPath("TEMP/mlsdump.dat");
}

namespace {
constexpr auto kDumpArrays = {&TMlsArrays::impulse_re, &TMlsArrays::impulse_im,
                              &TMlsArrays::spectrum_re, &TMlsArrays::spectrum_im,
                              &TMlsArrays::time_view};
}  // namespace

void WriteMlsStateFile(const std::filesystem::path& path, const TMlsSettings& s,
                       const TMlsArrays& a, MlsArrayList arrays) {
  RecordWriter w;
  WriteMlsSettings(w, s);
  for (auto member : arrays) w.F32Array(a.*member);
  WriteFileAtomic(path, w.Data());
}

bool ReadMlsStateFile(const std::filesystem::path& path, TMlsSettings& s, TMlsArrays& a,
                      MlsArrayList arrays) {
  try {
    const auto bytes = ReadFileBytes(path, 256u << 20);
    RecordReader r(bytes);
    TMlsSettings settings = ReadMlsSettings(r);
    const int n = settings.Size;
    // What remains after the record must be exactly 4 bytes per value for each listed array; e.g.
    // two arrays at N 16384 need 131072 bytes, and any other length rejects the file.
    if (!IsMlsSize(n) || r.Remaining() != arrays.size() * 4u * static_cast<std::size_t>(n))
      return false;
    // Reading into a fresh object and assigning only at the end leaves s and a untouched on every
    // failure.
    TMlsArrays read;
    read.Resize(n);
    for (auto member : arrays) r.F32Array(read.*member);
    read.RecomputePeak();
    s = settings;
    a = std::move(read);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

void WriteMlsDump(const TMlsSettings& running, const TMlsArrays& a) {
  WriteMlsStateFile(MlsDumpPath(), running, a, kDumpArrays);
}

std::optional<MlsDump> ReadMlsDump() {
  MlsDump d;
  if (!ReadMlsStateFile(MlsDumpPath(), d.settings, d.arrays, kDumpArrays)) return std::nullopt;
  return d;
}

}  // namespace vorn
