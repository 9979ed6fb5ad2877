#include "processing/saved_unprocessed.h"

#include "core/mls_sequence.h"
#include "files/data_root.h"
#include "files/record_io.h"

namespace vorn {

std::filesystem::path MlsSavedUnprocessedPath() {
  return DataPath("TEMP/mlssaveproc.dat");
}

void SaveMlsUnprocessed(const TMlsSettings& running, const TMlsArrays& a) {
  RecordWriter w;
  WriteMlsSettings(w, running);
  for (const auto* v : {&a.spectrum_re, &a.spectrum_im, &a.impulse_re, &a.impulse_im})
    w.F32Array(*v);
  WriteFileAtomic(MlsSavedUnprocessedPath(), w.Data());
}

std::optional<MlsUnprocessed> ReadMlsUnprocessed() {
  try {
    const auto bytes = ReadFileBytes(MlsSavedUnprocessedPath(), 8u << 20);
    RecordReader r(bytes);
    MlsUnprocessed u;
    u.settings = ReadMlsSettings(r);
    const int n = u.settings.size;
    if (!IsMlsSize(n) || r.Remaining() != 4u * 4u * static_cast<std::size_t>(n))
      return std::nullopt;
    TMlsArrays& a = u.arrays;
    a.Resize(n);
    for (auto* v : {&a.spectrum_re, &a.spectrum_im, &a.impulse_re, &a.impulse_im}) r.F32Array(*v);
    a.RecomputePeak();
    return u;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::filesystem::path SinSavedUnprocessedPath() {
  return DataPath("TEMP/sinsaveproc.dat");
}

void SaveSinUnprocessed(std::span<const std::uint8_t, kSinSettingsBytes> settings,
                        std::span<const SinPoint> points) {
  RecordWriter w;
  w.Bytes(settings);
  w.Bytes(SinTableFromPoints(points));
  WriteFileAtomic(SinSavedUnprocessedPath(), w.Data());
}

std::optional<SinUnprocessed> ReadSinUnprocessed() {
  try {
    const auto bytes = ReadFileBytes(SinSavedUnprocessedPath(), 1u << 16);
    if (bytes.size() != kSinSettingsBytes + kSinTableBytes) return std::nullopt;
    SinUnprocessed u;
    std::copy(bytes.begin(), bytes.begin() + kSinSettingsBytes, u.settings.begin());
    u.points = SinPointsFromTable(std::span<const std::uint8_t>(bytes).subspan(kSinSettingsBytes));
    return u;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

}  // namespace vorn
