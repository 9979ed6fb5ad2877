/*
 * Builds the path of an MLS calibration file from rate and order, and writes or reads that file as
 * the program header followed by N real and then N imaginary float32 values, where N = 2^order.
 */
#include "mls/mls_calibration_file.h"

#include <string>

#include "files/data_root.h"
#include "files/file_header.h"

namespace vorn {

std::filesystem::path MlsCalibrationPath(std::uint16_t fs, int order) {
  return DataPath("cal/mls" + std::to_string(fs / 100) + "_" + std::to_string(order) + ".cal");
}

void WriteMlsCalibration(std::uint16_t fs, int order, std::span<const float> re,
                         std::span<const float> im) {
  const std::size_t n = std::size_t{1} << order;
  if (re.size() != n || im.size() != n) throw FileError("calibration spectrum has the wrong size");
  // Each bin takes 4 bytes of real and 4 of imaginary part, so 8 * n bytes follow the header; e.g.
  // order 14 gives 16384 bins and 131072 bytes.
  RecordWriter w(kHeaderSize + 8 * n);
  WriteFileHeader(w);
  w.F32Array(re);
  w.F32Array(im);
  const auto path = MlsCalibrationPath(fs, order);
  std::filesystem::create_directories(path.parent_path());
  WriteFileAtomic(path, w.Data());
}

std::optional<MlsCalibration> ReadMlsCalibration(std::uint16_t fs, int order) {
  // Orders outside 1..17 give nothing before the shift, so 1 << order stays in range.
  if (order < 1 || order > 17) return std::nullopt;
  const std::size_t n = std::size_t{1} << order;
  auto file = OpenSetupFile(MlsCalibrationPath(fs, order), kHeaderSize + 8 * n);
  if (!file) return std::nullopt;
  MlsCalibration cal;
  cal.re.resize(n);
  cal.im.resize(n);
  RecordReader r = file->Body();
  r.F32Array(cal.re);
  r.F32Array(cal.im);
  return cal;
}

}  // namespace vorn
