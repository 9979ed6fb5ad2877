/*
 * Keeps the process-wide autosave definition and converts it to and from the 536-byte .asd record
 * through kAutoSaveDefinitionLayout. It also turns Start, Increment and a counter into numbered
 * file names. AutoSaveSeries::SaveNext ties these together: it builds the base name for the
 * current counter, moves any existing file at each target aside and calls the window's writers.
 * The counter advances only once the writes have returned.
 */
#include "files/autosave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/data_root.h"
#include "files/record_io.h"

namespace vorn {

namespace fs = std::filesystem;

TAutoSaveDefinition& AutoSaveDefinition() {
  // This is initialised once, on the first call. Path takes the data root in force at that moment,
  // so a later SetInstallDir does not change it.
  static TAutoSaveDefinition d = [] {
    TAutoSaveDefinition first;
    first.Path = DataPath("data").string();
    return first;
  }();
  return d;
}

std::vector<std::uint8_t> EncodeAutoSaveDefinition(const TAutoSaveDefinition& d) {
  TAutoSaveDefinition whole = d;
  whole.Size = static_cast<std::int32_t>(kAutoSaveDefinitionSize);
  return kAutoSaveDefinitionLayout.Encode(whole);
}

void ApplyAutoSaveBytes(TAutoSaveDefinition& d, std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) {
    throw FileError("not an autosave definition: " + std::to_string(bytes.size()) +
                    " bytes hold no record size");
  }
  std::int32_t n = 0;
  std::memcpy(&n, bytes.data(), 4);
  if (n < 4) throw FileError("not an autosave definition: record size " + std::to_string(n));
  // Example: n = 530 with a 1000-byte file takes 530 bytes, so MlsExportPoints at offset 532 keeps
  // its earlier value. n = 600 with a 536-byte file takes 536.
  const std::size_t take =
      std::min({static_cast<std::size_t>(n), kAutoSaveDefinitionSize, bytes.size()});
  // The image starts as the current record, so bytes past `take` keep their values. `d` is
  // replaced only by the final move.
  std::vector<std::uint8_t> image = kAutoSaveDefinitionLayout.Encode(d);
  std::memcpy(image.data(), bytes.data(), take);
  TAutoSaveDefinition loaded = kAutoSaveDefinitionLayout.Decode(image);
  // The record held in memory is always the whole one.
  loaded.Size = static_cast<std::int32_t>(kAutoSaveDefinitionSize);
  if (loaded.MlsExportPoints < 0 || loaded.MlsExportPoints > 3) loaded.MlsExportPoints = 0;
  d = std::move(loaded);
}

void LoadAutoSaveDefinition(TAutoSaveDefinition& d, const fs::path& file) {
  // Only the first 536 bytes matter; a larger file is not read whole.
  const std::vector<std::uint8_t> bytes = ReadFileBytes(file, 1u << 20);
  ApplyAutoSaveBytes(d, bytes);
}

void SaveAutoSaveDefinition(const TAutoSaveDefinition& d, const fs::path& file) {
  WriteFileAtomic(file, EncodeAutoSaveDefinition(d));
}

std::int64_t AutoSaveNumber(const TAutoSaveDefinition& d, int k) {
  // Example: Start 1, Increment 0.5 and k = 3 give (1 + 1.5) x 100 = 250. Start 0.125 with k = 0
  // gives 12.5, which rounds to 12.
  const double v =
      (static_cast<double>(d.Start) + static_cast<double>(k) * static_cast<double>(d.Increment)) *
      100.0;
  // Nearest integer, ties to even (the default rounding mode).
  const double r = std::nearbyint(v);
  // The 1e15 bound keeps the cast to int64 within range.
  if (!std::isfinite(r) || std::fabs(r) > 1e15) {
    throw FileError("the autosave number of start " + std::to_string(d.Start) + " and increment " +
                    std::to_string(d.Increment) + " is out of range");
  }
  return static_cast<std::int64_t>(r);
}

fs::path AutoSaveBase(const TAutoSaveDefinition& d, int k) {
  return fs::path(d.Path) / (d.RootName + " " + std::to_string(AutoSaveNumber(d, k)));
}

std::string AutoSavePathDisplay(const std::string& path) {
  // A path of exactly 25 characters is shown as "..." plus all of it.
  if (path.size() < 25) return path;
  return "..." + path.substr(path.size() - 25);
}

std::optional<fs::path> MoveAsideExisting(const fs::path& target) {
  std::error_code ec;
  // symlink_status is used rather than status, so a dangling link at the target also counts as
  // present and is moved, not followed.
  if (!fs::exists(fs::symlink_status(target, ec))) return std::nullopt;
  for (int n = 1;; ++n) {
    fs::path kept = target;
    kept += ".~" + std::to_string(n) + "~";
    if (fs::exists(fs::symlink_status(kept, ec))) continue;
    fs::rename(target, kept, ec);
    if (ec) {
      throw FileError("the earlier file " + target.string() + " could not be kept as " +
                      kept.string() + ": " + ec.message());
    }
    return kept;
  }
}

AutoSaveStep AutoSaveSeries::SaveNext(const TAutoSaveDefinition& d, const AutoSaveWriters& w) {
  AutoSaveStep step;
  if (Complete(d)) {
    step.series_complete = true;
    return step;
  }
  const fs::path base = AutoSaveBase(d, saved_);
  auto write = [&step](fs::path target, const auto& writer) {
    if (std::optional<fs::path> kept = MoveAsideExisting(target)) step.kept.push_back(*kept);
    writer(target);
    step.written.push_back(std::move(target));
  };
  if (d.SaveBinary && w.save_binary) {
    fs::path target = base;
    target += w.binary_extension;
    write(target, w.save_binary);
  }
  if (d.ExportAscii && w.export_text) {
    fs::path target = base;
    target += ".txt";
    write(target, [&](const fs::path& p) { w.export_text(p, d.MlsExportPoints); });
  }
  // This is reached only when each enabled write returned; a writer that throws leaves saved_
  // unchanged. With both kinds switched off, the counter still advances although nothing is
  // written.
  ++saved_;
  step.series_complete = Complete(d);
  return step;
}

}  // namespace vorn
