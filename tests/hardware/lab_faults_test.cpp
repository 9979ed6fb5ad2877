// The virtual lab's audio faults as the acquisition sees them: a stalled or short-reading
// device stops moving, an overrunning one keeps moving but reports every loss of samples,
// an unplugged one is gone. Each ends a block capture with its own message.
#include <string>
#include <vector>

#include "hardware/backends/lab_faults.h"
#include "hw_fixture.h"
#include "lab_fault_reasons.h"

namespace vorn::test {
namespace {

class LabFaults : public SimLab {};

TEST_F(LabFaults, EachAudioFaultShowsInTheStreamsAndEndsACaptureWithItsMessage) {
  struct Case {
    const char* fault;
    bool moves;  // the capture position moves on after the fault
    bool gaps;   // the streams report lost samples
    bool gone;
  };
  StartLab("wire");
  AudioStreams& s = *ActiveBackend().streams;
  std::vector<std::int16_t> ring(2 * 8192);  // stereo frames
  for (const Case& c : {Case{"stall", false, false, false}, Case{"short", false, false, false},
                        Case{"overrun", true, true, false}, Case{"unplug", false, false, true}}) {
    SCOPED_TRACE(c.fault);
    SetLabFault(std::string(c.fault) + ":after=1000");
    const std::uint64_t gaps = s.Gaps();
    s.StartCapture(ring.data(), 4096, 0);
    HardwareSleepMs(50);  // 2400 frames: the fault fired at 1000
    const std::int64_t at = s.CapturePosition();
    HardwareSleepMs(50);
    const std::int64_t later = s.CapturePosition();
    s.StopCapture();
    EXPECT_EQ(later > at, c.moves) << at << " " << later;
    if (!c.moves) {
      EXPECT_EQ(at, 1000);
    }
    EXPECT_EQ(s.Gaps() > gaps, c.gaps);
    EXPECT_EQ(s.Gone(), c.gone);

    try {
      CaptureBlock(8192, true, ring.data());
      ADD_FAILURE() << "the capture completed";
    } catch (const AudioError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(AudioFaultReason(c.fault), 0), 0u) << e.what();
    }
    SetLabFault("");
    CaptureBlock(2048, true, ring.data());  // works again
  }
}

}  // namespace
}  // namespace vorn::test
