// The measurement in passes: where time zero lands for each alignment on an interface with
// a long round trip, averaging that lowers the noise as the number of passes, and a
// measurement given up part-way that leaves the previous result whole.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "generic_lab_support.h"
#include "hardware/generic_interface.h"
#include "sweep/sweep_engine.h"
#include "test_support.h"

namespace vorn {
namespace {

TSweepSettings Short() {
  TSweepSettings s;
  s.StartFreq = 20.0f;
  s.StopFreq = 20000.0f;
  s.Seconds = 0.5f;
  s.TailSeconds = 0.2f;
  s.Size = 8192;
  return s;
}

int PeakIndex(const std::vector<float>& h) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(h.size()); ++i)
    if (std::fabs(h[i]) > std::fabs(h[best])) best = i;
  return best;
}

// The generic interface's round trip is 2211 frames, 1187 of them in its converters, which
// the stream positions do not show. A 1 ms delay (48 frames) must land at sample 48.
TEST(SweepEngine, AlignmentByCalibratedLatencyOrLoopBackReference) {
  test::TempDataRoot root;
  struct Case {
    std::uint8_t alignment;
    int converter_latency;  // as a calibration would have stored it
    int peak;
  };
  for (const Case& c : {Case{kAlignLatency, 0, 48 + 1187}, Case{kAlignLatency, 1187, 48},
                        Case{kAlignReference, 0, 48}, Case{kAlignReference, 1187, 48}}) {
    SCOPED_TRACE(testing::Message() << int(c.alignment) << " " << c.converter_latency);
    HardwareSession hw(test::InterfaceLab("delay:ms=1"));
    SetConverterLatency(c.converter_latency);
    TSweepSettings s = Short();
    s.Alignment = c.alignment;
    TSweepEngine e;
    MeasureSweep(e, s);
    EXPECT_EQ(PeakIndex(e.result.linear), c.peak);
    // What the alignment took out: the round trip the positions show, the stored converter
    // latency, and with the reference what was left of the round trip.
    EXPECT_EQ(e.result.latency, c.alignment == kAlignReference ? 2211 : 1024 + c.converter_latency);
  }
}

// Noise of a result: its rms distance from the noiseless result.
double Noise(const TSweepResult& r, const TSweepResult& clean) {
  double sum = 0;
  for (std::size_t i = 0; i < r.linear.size(); ++i) {
    const double d = double(r.linear[i]) - clean.linear[i];
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(r.linear.size()));
}

TEST(SweepEngine, AveragingLowersTheNoiseAsTheSquareRootOfThePasses) {
  test::TempDataRoot root;
  TSweepSettings s = Short();
  auto measure = [&](double noise, int passes) {
    HardwareSession hw({.backend = "sim", .dut = "wire", .noise = noise});
    TSweepEngine e;
    s.Averages = passes;
    MeasureSweep(e, s);
    return e.result;
  };
  const TSweepResult clean = measure(0, 1);
  const double one = Noise(measure(1e-3, 1), clean);
  const double sixteen = Noise(measure(1e-3, 16), clean);
  EXPECT_NEAR(20 * std::log10(one / sixteen), 12.0, 1.5);
}

TEST(SweepEngine, GivingUpBetweenPassesKeepsThePreviousResult) {
  test::TempDataRoot root;
  HardwareSession hw({.backend = "sim", .dut = "lowpass1:fc=1000", .noise = 0});
  TSweepEngine e;
  std::vector<int> told;
  e.callbacks.pass_done = [&](int pass) { told.push_back(pass); };
  TSweepSettings s = Short();
  MeasureSweep(e, s);
  const TSweepResult before = e.result;
  ASSERT_FALSE(before.Empty());
  told.clear();
  s.Averages = 3;
  {
    SweepAveraging run(e, s);
    EXPECT_FALSE(run.Step());
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(run.PassesDone(), 2);
  }  // given up before the last pass
  EXPECT_EQ(e.result, before);
  EXPECT_EQ(told, (std::vector<int>{1, 2}));
  SweepAveraging run(e, s);
  while (!run.Step()) {
  }
  EXPECT_EQ(run.PassesDone(), 3);
  // Three identical passes of a noiseless lab: the same response.
  for (std::size_t i = 0; i < before.linear.size(); ++i)
    ASSERT_NEAR(e.result.linear[i], before.linear[i], 1e-6 * std::fabs(before.linear[0]) + 1e-9);
}

TEST(SweepEngine, SettingsTheRulesRefuseAreNotMeasured) {
  TSweepEngine e;
  TSweepSettings s = Short();
  s.Seconds = 61.0f;
  EXPECT_THROW(SweepAveraging(e, s), std::invalid_argument);
}

}  // namespace
}  // namespace vorn
