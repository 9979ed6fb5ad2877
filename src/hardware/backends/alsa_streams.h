#pragma once
// Playback and capture on one ALSA device, linked so that they run on one clock and start
// together. Once open, both streams run continuously on their own I/O thread: playback
// sends silence while no signal plays, capture discards frames while none are wanted.
// Positions are taken from the streams themselves (frames written minus the frames still
// queued before the converter; frames read). The I/O thread reads the playing samples and
// writes the capture memory only while holding mu_ (see the threading rule of
// AudioStreams).

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hardware/backend.h"

namespace vorn {

class AlsaStreams : public AudioStreams {
 public:
  // `device`: the ALSA device that acts as the board. `gain` gives the digital gain
  // applied to playback samples (the output attenuator of a generic interface). `map`
  // picks the capture channels read as A and B and the playback channels that carry the
  // signal; the device is opened with as many channels as that needs (at least its own
  // minimum).
  AlsaStreams(std::string device, std::function<double()> gain, ChannelMap map = {});
  ~AlsaStreams() override;

  std::vector<std::string> CaptureDeviceNames() override;
  std::vector<std::string> PlaybackDeviceNames() override;
  void SelectDevices(int capture, int playback) override;
  bool OpenOutput(int rate) override;
  void CloseOutput() override;
  bool OpenInput(int rate, int channels) override;
  void CloseInput() override;
  int InputChannels() const override { return capture_ ? channels_ : 0; }
  int StreamRate() const override { return rate_; }
  void StartPlayback(const std::int16_t* samples, std::size_t n, std::uint32_t loops) override;
  void StopPlayback() override;
  void EditPlayback(const std::function<void()>& edit) override;
  void StartCapture(std::int16_t* buffer, std::size_t ring_frames,
                    std::uint64_t total_frames) override;
  void StopCapture() override;
  std::int64_t PlaybackPosition() override;
  std::int64_t CapturePosition() override;
  std::uint64_t Gaps() const override { return gaps_.load(); }
  bool Gone() const override { return gone_.load(); }

  // The open name of a device list entry ("NAME - description" -> "NAME").
  static std::string OpenName(const std::string& entry);

 private:
  std::vector<std::string> Names(bool capture);
  bool Restart();
  void Stop();
  void Run();
  bool Pump();
  // A failed transfer: an xrun or suspend is counted as a gap and recovered; anything
  // else (the device went away) is final.
  bool Recover(snd_pcm_t* pcm, long err);

  std::string device_;
  std::string capture_name_, playback_name_;
  std::function<double()> gain_;
  int rate_ = 0;
  int out_rate_ = 0, in_rate_ = 0;
  int channels_ = 2;
  ChannelMap map_;
  int hw_in_channels_ = 2;       // channels the capture device delivers per frame
  int hw_out_channels_ = 1;      // channels the playback device takes per frame
  std::vector<int> in_pick_;     // device channel of each captured channel (0-based)
  std::vector<bool> out_carry_;  // device channels that carry the signal
  std::atomic<std::uint64_t> gaps_{0};
  std::atomic<bool> gone_{false};
  snd_pcm_t* playback_ = nullptr;
  snd_pcm_t* capture_ = nullptr;

  std::thread io_;
  std::atomic<bool> running_{false};
  std::mutex mu_;  // guards the request fields below against the I/O thread

  // Playback request
  const std::int16_t* play_ = nullptr;
  std::size_t play_n_ = 0;
  std::uint64_t play_end_ = 0;  // frames of signal to play (0 = endless)
  bool play_pending_ = false;
  std::int64_t play_start_ = 0;  // written-frame index of signal frame 0
  // Capture request
  std::int16_t* cap_ = nullptr;
  std::size_t ring_ = 0;
  std::uint64_t cap_total_ = 0;
  bool cap_pending_ = false;
  std::int64_t cap_start_ = 0;  // read-frame index of capture frame 0

  std::int64_t written_ = 0;  // frames written to playback (I/O thread)
  std::int64_t read_ = 0;     // frames read from capture (I/O thread)
  std::atomic<std::int64_t> play_pos_{0};
  std::atomic<std::int64_t> cap_pos_{0};
  std::atomic<bool> play_active_{false}, cap_active_{false};
  std::vector<std::int16_t> out_buf_, in_buf_;
  std::chrono::steady_clock::time_point t0_;
};

}  // namespace vorn
