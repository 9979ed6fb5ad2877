// The play-and-capture cycle's latency rules over streams whose lag is chosen per attempt,
// and the pieces of the cycle on their own.
#include <deque>

#include "hw_fixture.h"

namespace vorn::test {
namespace {

// Streams that complete every transfer at once and report a chosen capture - playback
// difference on each attempt (the last value repeats). A stalled stream never advances.
class ScriptedStreams : public AudioStreams {
 public:
  // lags holds the capture-minus-playback difference for each successive attempt. A stalled stream
  // reports position 0 on both sides.
  ScriptedStreams(std::deque<int> lags, bool stalled) : lags_(std::move(lags)), stalled_(stalled) {}
  std::vector<std::string> CaptureDeviceNames() override { return {kBoardName}; }
  std::vector<std::string> PlaybackDeviceNames() override { return {kBoardName}; }
  void SelectDevices(int, int) override {}
  bool OpenOutput(int) override { return true; }
  void CloseOutput() override {}
  bool OpenInput(int, int) override { return true; }
  void CloseInput() override {}
  int InputChannels() const override { return 2; }
  int StreamRate() const override { return 48000; }
  void StartPlayback(const std::int16_t*, std::size_t, std::uint32_t) override {}
  void StopPlayback() override {}
  // Each call counts one attempt and takes the next lag, keeping the last one so that later
  // attempts repeat it. With {-3, -3, -3, 40}, attempts 1 to 3 see -3 and every later attempt sees
  // 40. The ring is filled as A = i and B = -i, so the channel and the rotation can be read back
  // from the result.
  void StartCapture(std::int16_t* buffer, std::size_t ring, std::uint64_t total) override {
    ++attempts;
    lag_ = lags_.front();
    if (lags_.size() > 1) lags_.pop_front();
    total_ = static_cast<std::int64_t>(total);
    for (std::size_t i = 0; i < ring; ++i) {  // channel A = i, channel B = -i
      buffer[2 * i] = static_cast<std::int16_t>(i);
      buffer[2 * i + 1] = static_cast<std::int16_t>(-static_cast<int>(i));
    }
  }
  void StopCapture() override {}
  // Capture reports total and playback reports total - lag, so their difference is exactly the
  // scripted lag.
  std::int64_t PlaybackPosition() override { return stalled_ ? 0 : total_ - lag_; }
  std::int64_t CapturePosition() override { return stalled_ ? 0 : total_; }
  int attempts = 0;

 private:
  std::deque<int> lags_;
  bool stalled_;
  int lag_ = 0;
  std::int64_t total_ = 0;
};

// A sleep only advances now, so the retries and waits of the cycle cost no real time.
class FastClock : public Clock {
 public:
  void SleepMs(double ms) override { now += ms; }
  double NowMs() override { return now; }
  double now = 0;
};

class Cycle : public ::testing::Test {
 protected:
  // Starts a session with no backend, swaps in the scripted streams and the fast clock, and then
  // turns hardware mode back on with audio present, so that the acquisition runs over these
  // streams. The returned pointer is owned by the backend and stays valid until session_ is reset.
  ScriptedStreams* Install(std::deque<int> lags, bool stalled = false) {
    HardwareOptions none;
    none.backend = "none";
    session_ = std::make_unique<HardwareSession>(none);
    auto s = std::make_unique<ScriptedStreams>(std::move(lags), stalled);
    ScriptedStreams* raw = s.get();
    ActiveBackend().streams = std::move(s);
    ActiveBackend().clock = std::make_unique<FastClock>();
    SetNoHardware(false);
    SetAudioPresent(true);
    return raw;
  }
  void TearDown() override { session_.reset(); }
  std::unique_ptr<HardwareSession> session_;
};

struct LagCase {
  std::deque<int> lags;
  int attempts;
  int delay;
};
// Names each parameter case by its first lag in the test output.
void PrintTo(const LagCase& c, std::ostream* os) {
  *os << "first lag " << c.lags.front();
}

class CycleLag : public Cycle, public ::testing::WithParamInterface<LagCase> {};

TEST_P(CycleLag, RetriesUntilTheDelayIsInRange) {
  const LagCase& c = GetParam();
  ScriptedStreams* s = Install(c.lags);
  const std::size_t n = 100;
  std::vector<std::int16_t> signal(n, 0), capture(2 * n);
  int delay = -99;
  PlayAndCapture(n, 2, 0, signal.data(), capture.data(), delay);
  EXPECT_EQ(s->attempts, c.attempts);
  EXPECT_EQ(delay, c.delay);
}

// Three lags of -3 and then 40 end on the fourth attempt with delay 40. A lag that never comes
// into range takes six attempts, and the delay is then clamped to 0 or 2047. 2047 itself also
// takes six attempts, while 2046 and 0 are accepted at once, so the accepted range is 0 to 2046.
INSTANTIATE_TEST_SUITE_P(Cases, CycleLag,
                         ::testing::Values(LagCase{{-3, -3, -3, 40}, 4, 40},
                                           LagCase{{-3}, 6, 0},       // six failures clamp to 0
                                           LagCase{{5000}, 6, 2047},  // ... or to 2047
                                           LagCase{{2047}, 6, 2047}, LagCase{{2046}, 1, 2046},
                                           LagCase{{0}, 1, 0}));

TEST_F(Cycle, ReducesAndRotatesTheLastPeriod) {
  Install({10});
  const std::size_t n = 100;
  std::vector<std::int16_t> signal(n, 0), capture(2 * n);
  int delay = 0;
  // Mode 1 keeps channel B (-i), rotated left by the delay of 10: capture[0] = -10, capture[89] =
  // -99, capture[90] = 0 and capture[99] = -9. The peak is the largest magnitude, 99.
  const int peak = PlayAndCapture(n, 2, 1, signal.data(), capture.data(), delay);
  EXPECT_EQ(delay, 10);
  // Channel B holds -i; captured sample 10 becomes sample 0, the first ten move to 90 ... 99.
  EXPECT_EQ(capture[0], -10);
  EXPECT_EQ(capture[89], -99);
  EXPECT_EQ(capture[90], 0);
  EXPECT_EQ(capture[99], -9);
  EXPECT_EQ(peak, 99);
}

TEST_F(Cycle, AStalledDeviceEndsWithAnError) {
  // With positions that stay at 0, each of the three capture paths throws AudioError.
  Install({10}, true);
  std::vector<std::int16_t> signal(1000, 0), capture(2000);
  int delay = 0;
  EXPECT_THROW(PlayAndCapture(1000, 2, 0, signal.data(), capture.data(), delay), AudioError);
  EXPECT_THROW(CaptureBlock(1000, true, capture.data()), AudioError);
  EXPECT_THROW(CaptureSynced(100, 1000, true, capture.data()), AudioError);
}

TEST(CyclePieces, DelayFromEntriesReplacesTheExtremes) {
  // 100 x 50 plus single spikes: the spikes become the mean, the rest stays.
  std::vector<std::int64_t> e(100, 50);
  e.push_back(400);
  e.push_back(-300);
  EXPECT_EQ(DelayFromEntries(e), 50);
  EXPECT_EQ(DelayFromEntries({7, 7, 7, 7}), 7);
  EXPECT_EQ(DelayFromEntries({}), 0);
}

TEST(CyclePieces, BalancedModeHoldsTheDifference) {
  // Balanced mode stores A - B with clamping: 30000 - (-30000) = 60000 becomes 32767, -60000
  // becomes -32767 (not -32768), and 5 - 7 = -2.
  const std::int16_t stereo[] = {30000, -30000, -30000, 30000, 5, 7};
  std::int16_t mono[3];
  ReduceToMono(3, 2, stereo, mono);
  EXPECT_EQ(mono[0], 32767);
  EXPECT_EQ(mono[1], -32767);
  EXPECT_EQ(mono[2], -2);
}

TEST(CyclePieces, RotateLeftByTheDelay) {
  std::vector<std::int16_t> x(100);
  for (int i = 0; i < 100; ++i) x[i] = static_cast<std::int16_t>(i);
  // x[10] moves to x[0], and the first ten samples wrap around to positions 90 to 99.
  RotateLeft(100, 10, x.data());
  EXPECT_EQ(x[0], 10);
  EXPECT_EQ(x[89], 99);
  EXPECT_EQ(x[90], 0);
  EXPECT_EQ(x[99], 9);
}

}  // namespace
}  // namespace vorn::test
