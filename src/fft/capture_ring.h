#pragma once
// Position arithmetic of the free-running capture: the capture service records endlessly
// into a ring of R stereo frames and reports how many frames it has recorded since it
// started (a 32-bit counter). Each analyser pass takes one block of N frames; a pass that
// finds no new frames does nothing, and one that finds more than N new frames drops them
// (the analysis cannot keep up), so nothing ever queues up.

#include <cstdint>
#include <optional>

namespace vorn {

class CaptureRing {
 public:
  // A ring of `frames` frames (a power of two, at least 2 N).
  void Reset(std::uint32_t frames) {
    ring_ = frames;
    last_ = 0;
    count_ = 0;
    read_ = frames / 2;
  }
  // After a completed buffer (start, or resynchronisation after a range change): the
  // recorded position becomes the reference and the count since the last pass 0.
  void Sync(std::uint32_t position) {
    last_ = position;
    count_ = 0;
    read_ = Wrap(position);
  }

  // One pass at recorded position `position`: the ring index of the first frame of the
  // block of `n` frames to analyse (the newest complete block, ending at `position`), or
  // nothing when the pass must be skipped. A position below the previous one (a restarted
  // or wrapped counter) counts as a huge number of frames and skips the pass once.
  std::optional<std::uint32_t> Advance(std::uint32_t position, std::uint32_t n) {
    count_ = position >= last_ ? position - last_ : position - last_ - 1u;
    last_ = position;
    if (count_ > n || count_ == 0) return std::nullopt;
    read_ = Wrap(read_ + count_);
    return Wrap(position - n);
  }

  std::uint32_t Frames() const { return ring_; }
  // Frames recorded between the last two passes (the count that decided the last pass).
  std::uint32_t LastCount() const { return count_; }
  std::uint32_t LastPosition() const { return last_; }
  // The ring index of the newest recorded frame + 1 after the last accepted pass.
  std::uint32_t ReadPosition() const { return read_; }

 private:
  std::uint32_t Wrap(std::uint32_t i) const { return ring_ ? i % ring_ : 0; }
  std::uint32_t ring_ = 0;
  std::uint32_t last_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t read_ = 0;
};

}  // namespace vorn
