#pragma once
// The sample clock and the audio streams of the virtual lab's audio devices (the board and
// the generic interface). Time moves only when the program waits or keeps polling
// positions; audio is computed in whole blocks as time moves, so a cycle costs about the
// same as copying its samples. The output signal is computed as far ahead as the device
// under test lags (its models are centred filters), so the device's output lines up with
// its input exactly. Paced, the clock never runs ahead of the wall clock.
//
// Wiring: the output drives the device under test and also reaches the inputs directly, so
// each input channel hears either the device's output or the output itself. A device says
// what differs: how loud its output is, which signal each channel picks, what its
// converters' gain is and what happens between blocks (overruns, a device that goes away).

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hardware/backend.h"
#include "hardware/virtual_lab.h"

namespace vorn {

class PacedStream {
 public:
  struct Options {
    std::string device_name;  // what the device lists are told
    std::string dut = "wire";
    double noise = 0;  // volts rms at each input
    std::uint64_t seed = 1;
    // Frames between the playback position and the converter: what the positions show.
    int latency = 0;
    // Frames more before a sample reaches the device under test that the positions do not
    // show (converters, transport).
    int hidden_latency = 0;
    int poll_frames = 4;  // frames the clock moves per position read once reads spin
    bool paced = false;
    std::int64_t block = 4096;  // frames computed at once

    // The settings every lab's own options hold under the same names.
    template <class LabOptions>
    static Options Of(const LabOptions& lab, std::string device, std::int64_t block_frames) {
      Options o;
      o.device_name = std::move(device);
      o.dut = lab.dut;
      o.noise = lab.noise;
      o.seed = lab.seed;
      o.poll_frames = lab.poll_frames;
      o.paced = lab.paced;
      o.block = block_frames;
      return o;
    }
  };

  explicit PacedStream(const Options& options);
  virtual ~PacedStream() = default;
  PacedStream(const PacedStream&) = delete;
  PacedStream& operator=(const PacedStream&) = delete;

  // ---- Clock
  void SleepMs(double ms);
  double NowMs() const { return now_ms_; }

  // ---- Streams
  std::vector<std::string> DeviceNames() const;
  virtual bool OpenOutput(int rate);
  void CloseOutput();
  virtual bool OpenInput(int rate, int channels);
  void CloseInput();
  int Channels() const { return in_open_ ? channels_ : 0; }
  int StreamRate() const { return out_open_ || in_open_ ? stream_rate_ : 0; }
  void StartPlayback(const std::int16_t* samples, std::size_t n, std::uint32_t loops);
  void StopPlayback();
  void StartCapture(std::int16_t* buffer, std::size_t ring, std::uint64_t total);
  void StopCapture();
  std::int64_t PlayPosition();
  std::int64_t CapturePosition();
  // Overruns since the device was created, and whether it has gone.
  std::uint64_t Gaps() const { return gaps_; }
  bool Gone() const { return gone_; }

 protected:
  // Which signal each input channel hears, and in what units it is converted.
  struct InputWiring {
    double counts_per_volt = 0;  // sample value of a 1 V peak
    // 0: the device under test's output; 1: the output itself.
    int source[2] = {0, 1};
    // True: each channel adds its own noise after it picked its signal. False: each of the
    // two signals carries its noise, so channels that pick the same one read the same
    // samples.
    bool channel_noise = false;
  };
  // Volts at the output per sample count, 0 where nothing reaches the device under test.
  virtual double OutputVoltsPerCount() const = 0;
  virtual InputWiring Wiring() const = 0;
  // Called before each block of `frames` frames is computed while a stream runs.
  virtual void BlockStarts(std::int64_t /*frames*/) {}
  // Moves the clock by `frames` after pacing; a device that changes state at a given frame
  // splits the move there.
  virtual void Move(std::int64_t frames) { MoveStreams(frames); }

  // Moves the clock and computes the audio of the frames it passes.
  void MoveStreams(std::int64_t frames);
  // The device goes away: positions stand still, nothing arrives, nothing opens again.
  void Vanish();
  // An overrun: one more gap, and the capture loses its next `frames` input frames.
  void Overrun(std::int64_t frames);

  // Another device under test (throws std::invalid_argument for a bad name, keeping the
  // previous one), and its name.
  void ChangeDut(const std::string& text);
  const std::string& DutName() const { return dut_text_; }
  void ChangeNoise(double volts_rms) { noise_ = volts_rms; }
  // The converters' rate (the device's clock); the device under test runs at it.
  void SetRate(int rate);
  // The rate the streams were last opened at.
  int OpenedRate() const { return stream_rate_; }
  std::int64_t Frames() const { return now_; }
  bool OutputOpen() const { return out_open_; }
  // Rms sample value of the transfer that plays (0 when none does).
  double PlayingRms() const;

 private:
  void Advance(std::int64_t frames);
  void Spin();
  void Pace(std::int64_t frames);
  void ResetAhead();
  void Generate(std::int64_t frames);
  std::int64_t PlayedFrames() const;
  std::int64_t CapturedFrames() const;

  std::string device_name_, dut_text_;
  double noise_;
  int latency_, hidden_latency_, poll_frames_;
  bool paced_;
  std::int64_t block_;
  Dut dut_;
  std::mt19937_64 rng_;
  std::normal_distribution<double> normal_{0.0, 1.0};

  std::int64_t now_ = 0;
  double now_ms_ = 0, frac_ = 0;
  int spin_ = 0;
  int rate_ = 48000, stream_rate_ = 48000;
  std::chrono::steady_clock::time_point due_{};

  bool out_open_ = false, in_open_ = false, playing_ = false, capturing_ = false;
  bool gone_ = false;
  int channels_ = 2;
  const std::int16_t* play_ = nullptr;
  std::size_t play_n_ = 0;
  std::uint32_t play_loops_ = 0;
  std::int64_t tp_ = 0;
  std::int16_t* cap_ = nullptr;
  std::size_t ring_ = 0;
  std::int64_t total_ = 0, tc_ = 0, cap_last_ = 0, cap_seen_ = 0;
  std::int64_t dropped_ = 0, drop_until_ = 0;
  std::uint64_t gaps_ = 0;
  std::int64_t play_frozen_ = 0, cap_frozen_ = 0;
  std::vector<double> out_, dut_out_;
  std::vector<double> ahead_;  // output already given to the DUT, for the frames it lags
};

// The lab device's streams and clock as the backend hands them to the program.
std::unique_ptr<AudioStreams> MakeLabStreams(std::shared_ptr<PacedStream> lab);
std::unique_ptr<Clock> MakeLabClock(std::shared_ptr<PacedStream> lab);

}  // namespace vorn
