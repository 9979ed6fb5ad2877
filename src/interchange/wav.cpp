/*
 * Reads and writes WAV files through libsndfile's virtual I/O over an in-memory byte image.
 * Reading loads the whole file into a MemoryFile, lets libsndfile parse it, and splits the
 * interleaved frames into one vector per channel. Writing builds the complete file in memory, then
 * hands the bytes to WriteFileAtomic. Resample wraps libsamplerate's one-shot converter for mono
 * data.
 */
#include "interchange/wav.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "files/record_io.h"
#include "interchange/frd.h"

namespace vorn {
namespace {

// A file image in memory that libsndfile reads from or writes into, so that reading takes
// the whole file at once and writing can go to disk atomically.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  // The shared read/write position; the callbacks allow it to lie past the end of bytes.
  sf_count_t pos = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

// SEEK_SET uses base 0. A target before the start returns −1 and leaves pos unchanged; a target
// past the end is accepted.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = m->pos;
  if (whence == SEEK_END) base = static_cast<sf_count_t>(m->bytes.size());
  const sf_count_t to = base + offset;
  if (to < 0) return -1;
  m->pos = to;
  return m->pos;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
  // Returns 0 at or past the end; e.g. with 100 bytes, pos 90 and count 32, it copies 10.
  const sf_count_t n = std::clamp<sf_count_t>(size - m->pos, 0, count);
  if (n > 0) std::memcpy(ptr, m->bytes.data() + m->pos, static_cast<std::size_t>(n));
  m->pos += n;
  return n;
}

sf_count_t Write(const void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  // The image grows to pos + count. After a seek past the end, resize zero-fills the gap before
  // the new bytes.
  const std::size_t end = static_cast<std::size_t>(m->pos + count);
  if (m->bytes.size() < end) m->bytes.resize(end);
  std::memcpy(m->bytes.data() + m->pos, ptr, static_cast<std::size_t>(count));
  m->pos += count;
  return count;
}

sf_count_t Tell(void* user) {
  return static_cast<MemoryFile*>(user)->pos;
}

// The field order follows SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO kMemoryIo{Length, Seek, Read, Write, Tell};

// Closes the handle on every path out.
struct SoundFile {
  SNDFILE* handle = nullptr;
  ~SoundFile() {
    // The handle stays null when opening failed, so nothing is closed.
    if (handle) sf_close(handle);
  }
};

}  // namespace

WavAudio ReadWav(const std::filesystem::path& path) {
  MemoryFile file;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InterchangeError("cannot open " + path.string());
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only badbit marks an I/O error here; reaching the end of the file is not one.
    if (in.bad()) throw InterchangeError("cannot read " + path.string());
  }
  SF_INFO info{};
  SoundFile sf{sf_open_virtual(&kMemoryIo, SFM_READ, &info, &file)};
  // With a null handle, sf_strerror reports why the last open failed.
  if (!sf.handle) throw InterchangeError(path.filename().string() + ": " + sf_strerror(nullptr));
  if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0)
    throw InterchangeError(path.filename().string() + ": the file holds no audio");
  // Caps the total at 2^26 samples across all channels (e.g. 33554432 stereo frames), which also
  // keeps frames × channels small enough for the buffer size.
  if (info.frames > (sf_count_t{1} << 26) / info.channels)
    throw InterchangeError(path.filename().string() + ": too long for an impulse response");
  std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_float(sf.handle, interleaved.data(), info.frames);
  if (got != info.frames)
    throw InterchangeError(path.filename().string() + ": truncated (" + std::to_string(got) +
                           " of " + std::to_string(info.frames) + " frames)");
  WavAudio wav;
  wav.rate = info.samplerate;
  wav.channels = info.channels;
  wav.samples.assign(static_cast<std::size_t>(info.channels),
                     std::vector<float>(static_cast<std::size_t>(info.frames)));
  // Deinterleaves: channel c of frame i sits at i × channels + c.
  for (sf_count_t i = 0; i < info.frames; ++i)
    for (int c = 0; c < info.channels; ++c)
      wav.samples[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
          interleaved[static_cast<std::size_t>(i * info.channels + c)];
  return wav;
}

void WriteWavFloat(const std::filesystem::path& path, std::span<const float> samples, int rate) {
  MemoryFile file;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  {
    // Scoped so the handle closes before the bytes are used.
    SoundFile sf{sf_open_virtual(&kMemoryIo, SFM_WRITE, &info, &file)};
    if (!sf.handle) throw FileError(std::string("cannot make a WAV file: ") + sf_strerror(nullptr));
    const auto n = static_cast<sf_count_t>(samples.size());
    // A short write counts as failure, and libsndfile's reason for this handle goes into the
    // message.
    if (sf_writef_float(sf.handle, samples.data(), n) != n)
      throw FileError(std::string("cannot make a WAV file: ") + sf_strerror(sf.handle));
  }  // closing writes the final sizes into the header
  WriteFileAtomic(path, file.bytes);
}

std::vector<float> Resample(std::span<const float> in, int from, int to) {
  // Equal rates return a plain copy without calling the converter.
  if (from == to) return {in.begin(), in.end()};
  const double ratio = static_cast<double>(to) / from;
  // Leaves 16 frames of slack beyond the expected length; e.g. 1000 samples from 44100 to 48000 Hz
  // give room for 1089 + 16 = 1105.
  std::vector<float> out(static_cast<std::size_t>(std::ceil(in.size() * ratio)) + 16);
  SRC_DATA d{};
  d.data_in = in.data();
  d.input_frames = static_cast<long>(in.size());
  d.data_out = out.data();
  d.output_frames = static_cast<long>(out.size());
  d.src_ratio = ratio;
  // One channel; the output is then trimmed to the frames actually generated.
  const int err = src_simple(&d, SRC_SINC_BEST_QUALITY, 1);
  if (err != 0) throw InterchangeError(std::string("resampling failed: ") + src_strerror(err));
  out.resize(static_cast<std::size_t>(d.output_frames_gen));
  return out;
}

}  // namespace vorn
