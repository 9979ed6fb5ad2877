// The octave filters against the class 1 acceptance limits of IEC 61260-1 at the
// standard's normalized frequencies, measured on the filter bank's own output for an
// impulse, in every band each rate carries.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "core/sample_rates.h"
#include "room/octave_filter.h"

namespace vorn {
namespace {

// Relative attenuation limits (dB) at Omega = G^x for an octave filter (b = 1), the same
// below the mid-band frequency at G^-x. Where the 2014 edition and the 1995 edition of
// the standard differ for class 1, the stricter value of the two stands here.
struct MaskPoint {
  double x, min_db, max_db;
};
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr MaskPoint kClass1[] = {
    {0.0, -0.3, 0.3},  {0.125, -0.3, 0.4}, {0.25, -0.3, 0.6}, {0.375, -0.3, 1.3}, {0.5, 2.0, 5.0},
    {1.0, 18.0, kInf}, {2.0, 42.5, kInf},  {3.0, 62.0, kInf}, {4.0, 75.0, kInf},
};

// The discrete-time Fourier sum of x at `hz`.
std::complex<double> Dtft(const std::vector<double>& x, double hz, double rate) {
  const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
  std::complex<double> z = 1.0, sum = 0.0;
  for (double v : x) {
    sum += v * z;
    z *= step;
  }
  return sum;
}

TEST(OctaveFilter, MeetsTheClassOneMaskInEveryBandAtEveryRate) {
  for (const std::uint16_t rate : kSampleRates) {
    std::vector<float> impulse(rate, 0.0f);  // one second
    impulse[0] = 1.0f;
    const OctaveFilterBank bank(impulse, rate);
    for (int band = 0; band < kOctaveBandCount; ++band) {
      const double fm = OctaveBandCentre(band);
      if (!OctaveBandFits(fm, rate)) continue;
      const std::vector<double> h = bank.Band(fm);
      for (const MaskPoint& p : kClass1) {
        for (const double sign : {1.0, -1.0}) {
          const double hz = fm * std::pow(kOctaveRatio, sign * p.x);
          if (hz >= rate / 2.0) continue;  // nothing above half the rate exists
          const double a = -20.0 * std::log10(std::abs(Dtft(h, hz, rate)));
          SCOPED_TRACE(testing::Message() << "rate " << rate << ", band " << fm << " Hz, at " << hz
                                          << " Hz (G^" << sign * p.x << ")");
          EXPECT_GE(a, p.min_db);
          EXPECT_LE(a, p.max_db);
        }
      }
    }
  }
}

TEST(OctaveFilter, BandsSitOnTheBaseTenMidBandFrequencies) {
  const double nominal[] = {63, 125, 250, 500, 1000, 2000, 4000, 8000};
  for (int band = 0; band < kOctaveBandCount; ++band) {
    EXPECT_NEAR(OctaveBandCentre(band) / nominal[band], 1.0, 0.02);
    EXPECT_NEAR(OctaveBandCentre(band), 1000.0 * std::pow(10.0, 0.3 * (band - 4)), 1e-9);
    // -3 dB on the band edges (at a rate where the low-pass far above does not count).
    const double fm = OctaveBandCentre(band);
    for (const double edge : {std::sqrt(kOctaveRatio), 1 / std::sqrt(kOctaveRatio)})
      EXPECT_NEAR(std::norm(OctaveFilterResponse(fm, fm * edge, 1e7)), 0.5, 1e-9);
  }
  EXPECT_TRUE(OctaveBandFits(OctaveBandCentre(7), 48000));
  EXPECT_FALSE(OctaveBandFits(OctaveBandCentre(7), 24000));
  EXPECT_TRUE(OctaveBandFits(OctaveBandCentre(6), 24000));
  EXPECT_TRUE(OctaveBandFits(OctaveBandCentre(4), 8000));
  EXPECT_FALSE(OctaveBandFits(OctaveBandCentre(5), 8000));
}

}  // namespace
}  // namespace vorn
