#pragma once
// WAV files of impulse responses, read and written through libsndfile: any PCM width or
// IEEE float, any rate, any number of channels in; 32-bit float mono out.

#include <filesystem>
#include <span>
#include <vector>

namespace vorn {

struct WavAudio {
  int rate = 0;
  int channels = 0;
  std::vector<std::vector<float>> samples;  // one vector per channel, full scale = 1
};

// Reads the whole file. Throws InterchangeError naming the file and libsndfile's reason
// (not a sound file, truncated, no frames).
WavAudio ReadWav(const std::filesystem::path& path);
// Writes a mono 32-bit float WAV atomically. Throws FileError.
void WriteWavFloat(const std::filesystem::path& path, std::span<const float> samples, int rate);

// `in` at rate `from` resampled to rate `to` with libsamplerate's best sinc converter,
// keeping the length in time. Throws InterchangeError when the converter fails.
std::vector<float> Resample(std::span<const float> in, int from, int to);

}  // namespace vorn
