#pragma once
// The mixer of an ordinary audio interface standing in for the board: the playback volumes
// become a gain on the samples (1.5 dB per 1024 steps, as the default gain tables
// describe) and the system's own mixer is left alone. The recording gain is not applied:
// the input range stays where it is. The gain is read on the streams' I/O thread.

#include <atomic>
#include <cmath>

#include "hardware/backend.h"

namespace vorn {

class DigitalMixer : public Mixer {
 public:
  bool Open() override { return true; }
  bool Present() const override { return true; }
  void SetVolume(MixerLine line, std::uint16_t left, std::uint16_t) override {
    if (line == MixerLine::PlaybackMaster) master_ = left;
    if (line == MixerLine::PlaybackWave) wave_ = left;
  }
  void SetMute(MixerLine line, bool mute) override {
    if (line == MixerLine::PlaybackWave) wave_muted_ = mute;
  }
  void SelectRecordSource(int) override {}
  double PlaybackGain() const {
    if (wave_muted_) return 0.0;
    auto db = [](int v) { return -1.5 * (65535.0 - v) / 1024.0; };
    return std::pow(10.0, (db(master_) + db(wave_)) / 20.0);
  }

 private:
  std::atomic<int> master_{65535}, wave_{65535};
  std::atomic<bool> wave_muted_{false};
};

}  // namespace vorn
