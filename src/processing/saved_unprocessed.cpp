/*
 * Saves and restores the unprocessed results of both techniques in fixed files under the data
 * root's TEMP folder. The MLS pair hands the work to the shared MLS state-file writer and reader.
 * Both directions pass the same array list, so the order of the arrays in the file is set in one
 * place. The stepped-sine pair writes the settings bytes and then the padded point table. Reading
 * it accepts only a file of exactly that combined size.
 */
#include "processing/saved_unprocessed.h"

#include "files/data_root.h"
#include "files/record_io.h"
#include "mls/mls_dump.h"

namespace vorn {

std::filesystem::path MlsSavedUnprocessedPath() {
  return DataPath("TEMP/mlssaveproc.dat");
}

namespace {
constexpr auto kSavedArrays = {&TMlsArrays::spectrum_re, &TMlsArrays::spectrum_im,
                               &TMlsArrays::impulse_re, &TMlsArrays::impulse_im};
}  // namespace

void SaveMlsUnprocessed(const TMlsSettings& running, const TMlsArrays& a) {
  WriteMlsStateFile(MlsSavedUnprocessedPath(), running, a, kSavedArrays);
}

std::optional<MlsUnprocessed> ReadMlsUnprocessed() {
  MlsUnprocessed u;
  if (!ReadMlsStateFile(MlsSavedUnprocessedPath(), u.settings, u.arrays, kSavedArrays))
    return std::nullopt;
  return u;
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
    // Only 184 + 7212 = 7396 bytes is accepted; any other length gives nothing rather than a
    // partial table.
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
