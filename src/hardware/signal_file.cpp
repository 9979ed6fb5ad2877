#include "hardware/signal_file.h"

#include <fstream>

#include "files/record_io.h"

namespace vorn {

std::vector<std::int16_t> ReadSignalFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // A longer file is cut, so only the part that can be played is read.
  std::vector<std::uint8_t> bytes(kMaxSignalFileBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  std::vector<std::int16_t> samples(bytes.size() / 2);
  RecordReader(bytes).I16Array(samples);
  return samples;
}

void WriteSignalFile(const std::filesystem::path& path, std::span<const std::int16_t> samples) {
  RecordWriter w(samples.size() * 2);
  w.I16Array(samples);
  WriteFileAtomic(path, w.Data());
}

}  // namespace vorn
