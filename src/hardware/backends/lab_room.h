#pragma once
// The virtual lab's room (room:t60=S[,drr=DB][,position=N]): a direct sound and, from the next
// sample on, a reverberant tail of random noise from a fixed seed (the same room every time) whose
// energy falls 60 dB in t60 seconds, the same in every band. The noise comes in frames of 4096
// samples, each with a flat spectrum and random phases, so that not only its expectation but the
// tail itself decays in every band as the envelope does. The direct and the reverberant energy
// stand in the ratio drr (dB) and add up to 1, so white noise passes at its own rms. The tail runs
// until it is 120 dB down.

#include <complex>
#include <cstdint>
#include <vector>

#include "hardware/virtual_lab.h"

namespace vorn {

inline constexpr std::uint64_t kLabRoomSeed = 3382;  // of position 1
inline constexpr int kLabRoomFrame = 4096;

struct LabRoom {
  double t60 = 1.0;  // seconds
  double drr = 0.0;  // dB
  // Another seed is another source and microphone position in the same room: the same
  // decay, another tail.
  int position = 1;
};
std::vector<double> LabRoomImpulse(const LabRoom& room, double rate);

class RoomDevice : public DutSegment {
 public:
  RoomDevice(const LabRoom& room, double rate);
  void Process(double* x, std::size_t n) override;
  void Reset() override;
  int Latency() const override { return kPartition; }
  std::complex<double> SampledResponse(double hz) const override;

  static constexpr int kPartition = 4096;

 private:
  void Convolve();

  std::vector<double> h_;
  double rate_;
  std::vector<std::vector<float>> parts_re_, parts_im_;      // spectra of the partitions
  std::vector<std::vector<float>> history_re_, history_im_;  // spectra of the input
  std::size_t newest_ = 0;
  std::vector<double> input_;   // the previous and the current input partition
  std::vector<double> output_;  // the output of the last complete partition
  std::size_t fill_ = 0;
};

}  // namespace vorn
