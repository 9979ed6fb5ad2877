// The sweep, its inverse filter and the separation of the responses, against signals whose
// responses are known exactly: delays and gains, and static polynomials whose harmonics
// follow from the trigonometric identities.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "core/fft.h"
#include "sweep/sweep_deconvolve.h"
#include "sweep/sweep_distortion.h"
#include "sweep/sweep_signal.h"

namespace vorn {
namespace {

constexpr double kAmplitude = 30000.0;

struct Plan {
  double f1, f2, seconds, tail;
};

// Spectrum of a response (its n samples laid out with the lead at the end) at the bin
// nearest f, the frequency written back into f.
std::complex<double> At(const std::vector<float>& h, double& f, double rate) {
  f = std::round(f * static_cast<double>(h.size()) / rate) * rate / static_cast<double>(h.size());
  std::complex<double> sum;
  const int n = static_cast<int>(h.size());
  for (int i = 0; i < n; ++i) {
    const int t = i < n - kSweepLead ? i : i - n;
    sum += static_cast<double>(h[i]) * std::polar(1.0, -2.0 * std::numbers::pi * f * t / rate);
  }
  return sum;
}

TEST(SweepSignal, FrequencyRisesExponentiallyAndHarmonicsLandAtTheirOffsets) {
  const SweepPlan p = PlanSweep(20.0, 20000.0, 2.0, 0.5, 48000.0);
  EXPECT_EQ(p.sweep_samples, 96000);
  EXPECT_EQ(p.Total(), 120000);
  EXPECT_NEAR(p.FrequencyAt(0), 20.0, 1e-9);
  EXPECT_NEAR(p.FrequencyAt(96000), 20000.0, 1e-6);
  for (int k = 2; k <= 5; ++k)
    EXPECT_NEAR(p.HarmonicOffset(k), 2.0 * std::log(k) / std::log(1000.0) * 48000.0, 1e-6);
  // Zero crossings of the waveform follow the phase 2 pi f1 L (e^(t/L) - 1): between
  // samples n and n+1 the phase passes a multiple of pi exactly where the sign changes.
  const std::vector<double> x = SweepWaveform(p);
  const double k = 2.0 * std::numbers::pi * p.f1 * p.L;
  int checked = 0;
  for (int n = p.fade_in; n + 1 < p.sweep_samples - p.fade_out; n += 7) {
    const double a = k * std::expm1(n / p.rate / p.L) / std::numbers::pi;
    const double b = k * std::expm1((n + 1) / p.rate / p.L) / std::numbers::pi;
    const bool crossing = std::floor(a) != std::floor(b);
    if (std::fabs(x[n]) > 1e-6 && std::fabs(x[n + 1]) > 1e-6) {
      EXPECT_EQ(crossing, (x[n] > 0) != (x[n + 1] > 0)) << n;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10000);
  // The fades start and end at zero and reach the full amplitude.
  EXPECT_EQ(x.front(), 0.0);
  EXPECT_NEAR(x.back(), 0.0, 1e-12);
}

// A capture that is the excitation delayed by d samples and scaled by g: the linear
// response is g e^(-i 2 pi f d / fs) across the band, the harmonic responses are empty.
TEST(SweepDeconvolve, DelayedScaledCaptureGivesItsDelayAndGainAcrossTheBand) {
  for (const Plan& c :
       {Plan{10, 22000, 1.0, 0.4}, Plan{20, 20000, 0.5, 0.2}, Plan{100, 24000, 2.0, 0.3}}) {
    SCOPED_TRACE(c.f1);
    const SweepPlan p = PlanSweep(c.f1, c.f2, c.seconds, c.tail, 48000.0);
    const std::vector<std::int16_t> x = SweepExcitation(p, kAmplitude);
    const SweepInverse inv(p, x);
    for (const int d : {0, 5, -3, 700}) {
      const double g = 0.37;
      std::vector<float> capture(static_cast<std::size_t>(p.Total()));
      for (int i = 0; i < p.Total(); ++i) {
        const int j = i - d;
        capture[i] = j >= 0 && j < p.Total() ? static_cast<float>(g * x[j]) : 0.0f;
      }
      std::vector<float> response;
      inv.Deconvolve(capture, response);
      EXPECT_EQ(ReferenceLag(response), d);
      const SweepResponses r = SeparateResponses(response, p, 4096);
      for (double f : {c.f1 * 1.2, 100.0, 1000.0, 10000.0, c.f2 * 0.9}) {
        if (f < c.f1 || f > c.f2) continue;
        const std::complex<double> h = At(r.linear, f, 48000.0);
        EXPECT_NEAR(20 * std::log10(std::abs(h) / g), 0.0, 0.005) << f << " Hz, delay " << d;
        const double want = -2.0 * std::numbers::pi * f * d / 48000.0;
        EXPECT_NEAR(std::remainder(std::arg(h) - want, 2 * std::numbers::pi), 0.0, 1e-3)
            << f << " Hz, delay " << d;
      }
      if (d != 0) continue;
      for (const auto& harmonic : r.harmonics) {
        double peak = 0.0;
        for (float v : harmonic) peak = std::max(peak, std::fabs(static_cast<double>(v)));
        EXPECT_LT(peak, 1e-3 * g);
      }
    }
  }
}

// y = u + 2 h2 u^2 + 4 h3 u^3 on u = x / A of a sine of amplitude a gives a 2nd harmonic of
// h2 a^2 and a 3rd of h3 a^3 beside the fundamental a (1 + 3 h3 a^2).
TEST(SweepDeconvolve, PolynomialGivesItsHarmonicsAtTheirOffsets) {
  const SweepPlan p = PlanSweep(20, 20000, 1.0, 0.4, 48000.0);
  const std::vector<std::int16_t> x = SweepExcitation(p, kAmplitude);
  const SweepInverse inv(p, x);
  struct Case {
    double h2, h3;
  };
  for (const Case& c : {Case{0.01, 0.0}, Case{0.0, 0.003}, Case{0.03, 0.01}}) {
    std::vector<float> capture(static_cast<std::size_t>(p.Total()));
    for (int i = 0; i < p.Total(); ++i) {
      const double u = x[i] / kAmplitude;
      capture[i] = static_cast<float>(kAmplitude * (u + 2 * c.h2 * u * u + 4 * c.h3 * u * u * u));
    }
    std::vector<float> response;
    inv.Deconvolve(capture, response);
    TSweepResult r;
    SweepResponses parts = SeparateResponses(response, p, 8192);
    r.N = 8192;
    r.linear = parts.linear;
    r.harmonics = parts.harmonics;
    r.harmonic_size = static_cast<int>(parts.harmonics[0].size());
    TSweepSettings s;
    s.StartFreq = 20;
    s.StopFreq = 20000;
    // The harmonic responses hold 1024 samples: 4 bins are 187.5 Hz.
    ASSERT_EQ(r.harmonic_size, 1024);
    const std::vector<double> f = {200, 300, 1000, 3000, 6000};
    const double fundamental = 1 + 3 * c.h3;
    for (int k : {2, 3, 4, 5}) {
      const std::vector<double> ratio = HarmonicRatios(r, s, k, f);
      const double want = k == 2 ? c.h2 / fundamental : k == 3 ? c.h3 / fundamental : 0.0;
      for (std::size_t i = 0; i < f.size(); ++i) {
        if (k * f[i] > s.StopFreq) continue;
        if (want > 0)
          EXPECT_NEAR(20 * std::log10(ratio[i] / want), 0.0, 0.1) << "H" << k << " " << f[i];
        else
          EXPECT_LT(ratio[i], 1e-4) << "H" << k << " " << f[i];
      }
    }
    // Outside the sweep, and below what the harmonic responses resolve, nothing is claimed.
    for (double v : HarmonicRatios(r, s, 3, std::vector<double>{7000.0, 150.0}))
      EXPECT_TRUE(std::isnan(v));
  }
}

TEST(SweepDeconvolve, InverseFilterTimesSweepIsAPulseInsideTheBand) {
  const SweepPlan p = PlanSweep(50, 15000, 0.5, 0.2, 48000.0);
  const std::vector<std::int16_t> x = SweepExcitation(p, kAmplitude);
  const SweepInverse inv(p, x);
  const std::vector<float> g = inv.Impulse();
  const int m = inv.Size();
  // Circular convolution of the excitation with the filter, by its definition.
  std::vector<float> re(m, 0.0f), im(m, 0.0f), gre(g), gim(m, 0.0f);
  for (std::size_t i = 0; i < x.size(); ++i) re[i % m] += x[i];
  const Twiddles& t = TwiddlesFor(m);
  FFT(m, re.data(), im.data(), t.Sin.data(), t.Cos.data());
  FFT(m, gre.data(), gim.data(), t.Sin.data(), t.Cos.data());
  for (int k : {static_cast<int>(60.0 * m / 48000), static_cast<int>(1000.0 * m / 48000),
                static_cast<int>(14000.0 * m / 48000)}) {
    const std::complex<double> y =
        std::complex<double>(re[k], im[k]) * std::complex<double>(gre[k], gim[k]);
    EXPECT_NEAR(std::abs(y), 1.0, 1e-3) << k;
  }
  const int far = static_cast<int>(30.0 * m / 48000);  // below the taper
  EXPECT_LT(std::abs(std::complex<double>(gre[far], gim[far])), 1e-6);
}

}  // namespace
}  // namespace vorn
