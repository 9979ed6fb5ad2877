// Stepped-sine results as FRD and ZMA files: the fundamental's table, on the log grid of the
// MLS export, against the analytic response it was filled from.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>

#include "interchange/sine_interchange.h"
#include "test_support.h"

namespace vorn {
namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;

// The fundamental of a first-order low-pass at `fc` driven with `volts`, at 1/6-octave steps
// from 20 Hz up to 20 kHz (the last at 18.2 kHz), as a sweep fills the table.
SinMeasurement LowPass(std::uint8_t unit, double volts, double fc) {
  SinMeasurement m;
  m.name = "lp.sin";
  m.settings.Unit = unit;
  int n = 0;
  for (double f = 20.0; f <= 20000.0 * 1.0001; f *= std::exp2(1.0 / 6.0), ++n) {
    const std::complex<double> h = volts / std::complex<double>(1.0, f / fc);
    m.results.Fundamental[n] = {static_cast<float>(f), static_cast<float>(h.real()),
                                static_cast<float>(h.imag())};
  }
  return m;
}

TEST(SinInterchange, TheFundamentalOnTheLogGridFollowsTheAnalyticResponse) {
  const SinMeasurement m = LowPass(kSinDbv, 0.5, 1000.0);
  for (int ppo : {48, 384}) {
    SCOPED_TRACE(ppo);
    const std::vector<FrdPoint> points = SinResponsePoints(m, ppo);
    ASSERT_FALSE(points.empty());
    EXPECT_FLOAT_EQ(points.front().freq, 20.0);
    // Up to the end of the curve's grid, one 2048th of the sweep below its last step.
    const double last = m.results.Fundamental[SinTableCount(m.results.Fundamental) - 1].Freq;
    const double grid_end = 20.0 * std::pow(last / 20.0, 2047.0 / 2048.0);
    EXPECT_LE(points.back().freq, grid_end * 1.0001);
    EXPECT_GT(points.back().freq * std::exp2(1.0 / ppo), grid_end * 0.9999);
    double worst_db = 0.0, worst_deg = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const FrdPoint& p = points[i];
      if (i > 0) {
        ASSERT_NEAR(p.freq / points[i - 1].freq, std::exp2(1.0 / ppo), 1e-9);
      }
      const std::complex<double> h = 0.5 / std::complex<double>(1.0, p.freq / 1000.0);
      ASSERT_TRUE(p.has_phase);
      worst_db = std::max(worst_db, std::abs(p.value - 20.0 * std::log10(std::abs(h))));
      worst_deg = std::max(worst_deg, std::abs(p.phase - std::arg(h) * kDeg));
    }
    EXPECT_LT(worst_db, 0.01);
    EXPECT_LT(worst_deg, 0.1);
  }
}

// As displayed: smoothed with the measurement's smoothing, which leaves a first-order
// low-pass within a tenth of a dB away from the sweep's ends (where the mean runs out of
// points on one side); without smoothing the points stay the same.
TEST(SinInterchange, AsDisplayedAppliesTheSmoothing) {
  SinMeasurement m = LowPass(kSinDbv, 0.5, 1000.0);
  const std::vector<FrdPoint> plain = SinResponsePoints(m, 48);
  EXPECT_EQ(SinResponsePoints(m, 48, true), plain);
  m.settings.Smoothing = 4;  // 1/2 octave
  const std::vector<FrdPoint> smoothed = SinResponsePoints(m, 48, true);
  ASSERT_EQ(smoothed.size(), plain.size());
  double largest = 0.0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (plain[i].freq > 100.0 && plain[i].freq < 5000.0) {
      ASSERT_NEAR(smoothed[i].value, plain[i].value, 0.1) << plain[i].freq;
    }
    largest = std::max(largest, std::abs(smoothed[i].value - plain[i].value));
  }
  EXPECT_GT(largest, 0.005);
}

TEST(SinInterchange, EachUnitIsWrittenAsTheWindowScalesIt) {
  struct Case {
    std::uint8_t unit;
    bool zma;
    double expected;  // at 20 Hz of the table of 2 V (ohm, pascal) below the corner
    const char* header;
  };
  const double top = 20.0 * std::log10(2.0 / std::abs(std::complex<double>(1.0, 0.02)));
  const Case cases[] = {
      {kSinVrms, false, top, "Magnitude [dBV]"},
      {kSinDbv, false, top, "Magnitude [dBV]"},
      {kSinDbu, false, top + 2.214, "Magnitude [dBu]"},
      {kSinDbspl, false, top + 94.0, "Magnitude [dBSPL]"},
      {kSinOhm, true, 2.0 / std::abs(std::complex<double>(1.0, 0.02)), "Impedance [Ohm]"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const SinMeasurement m = LowPass(c.unit, 2.0, 1000.0);
    const auto out = dir / (c.zma ? "x.zma" : "x.frd");
    WriteSinFrequencyFile(m, c.zma, out, 96);
    const FrdTable t = ReadFrdFile(out);
    const std::vector<FrdPoint> points = SinResponsePoints(m, 96);
    ASSERT_EQ(t.points.size(), points.size());
    EXPECT_NEAR(t.points[0].value, c.expected, 1e-4);
    EXPECT_NEAR(t.points[0].phase, -std::atan(0.02) * kDeg, 1e-3);
    for (std::size_t i = 0; i < points.size(); ++i) {
      ASSERT_NEAR(t.points[i].value, points[i].value, 1e-5) << i;
      ASSERT_NEAR(t.points[i].phase, points[i].phase, 1e-4) << i;
    }
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("* VORN Sinusoidal lp.sin"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find(c.header), std::string::npos) << text.substr(0, 200);
  }
}

TEST(SinInterchange, AFileThatCannotHoldTheMeasurementIsNotWritten) {
  struct Case {
    std::uint8_t unit;
    bool zma;
    int per_octave;
    bool empty;
    const char* reason;
  };
  const Case cases[] = {
      {kSinDbv, true, 48, false, "export it as FRD"},
      {kSinOhm, false, 48, false, "export it as ZMA"},
      {kSinDbv, false, 47, false, "points per octave"},
      {kSinOhm, true, 385, false, "points per octave"},
      {kSinDbv, false, 48, true, "no results"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SinMeasurement m = LowPass(c.unit, 1.0, 1000.0);
    if (c.empty) m.results = {};
    const auto out = dir / "x.out";
    try {
      WriteSinFrequencyFile(m, c.zma, out, c.per_octave);
      ADD_FAILURE() << "written";
    } catch (const InterchangeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
}  // namespace vorn
