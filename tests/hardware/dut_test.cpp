// The virtual lab's devices under test against their analytic responses.
#include <numbers>

#include "hw_fixture.h"

namespace vorn::test {
namespace {

constexpr double kRate = 48000;

// Runs a sine of `hz` (peak 1) through the DUT and returns the complex gain of the last
// `n` samples (whole periods) against the input.
std::complex<double> Measure(Dut& dut, double hz, std::size_t settle, std::size_t n) {
  std::vector<double> x(settle + n);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate);
  std::vector<double> y = x;
  dut.Process(y.data(), y.size());
  std::complex<double> in = 0, out = 0;
  for (std::size_t i = settle; i < x.size(); ++i) {
    const auto w = std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(i) / kRate);
    in += x[i] * w;
    out += y[i] * w;
  }
  return out / in;
}

struct ResponseCase {
  std::string dut;
  double hz;
  std::complex<double> expected;  // analytic
  double tolerance;
};

void PrintTo(const ResponseCase& c, std::ostream* os) {
  *os << c.dut << " at " << c.hz;
}

class DutResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(DutResponse, MatchesTheAnalyticResponse) {
  const ResponseCase& c = GetParam();
  Dut d = Dut::Parse(c.dut, kRate);
  const auto measured = Measure(d, c.hz, 48000, 4800);
  EXPECT_NEAR(std::abs(measured - c.expected), 0.0, c.tolerance) << c.dut << " at " << c.hz;
  EXPECT_NEAR(std::abs(d.Response(c.hz) - measured), 0.0, 1e-6);
}

std::complex<double> Divider(std::complex<double> z) {
  return z / (kDividerOhms + z);
}

const double kW1k = 2 * std::numbers::pi * 1000;
INSTANTIATE_TEST_SUITE_P(
    Cases, DutResponse,
    ::testing::Values(
        ResponseCase{"wire", 1000, 1.0, 1e-12},
        ResponseCase{"lowpass1:fc=1000", 1000, std::complex<double>(0.5, -0.5), 1e-9},
        ResponseCase{"highpass1:fc=1000", 1000, std::complex<double>(0.5, 0.5), 1e-9},
        // Second order at its corner: -j q (lowpass), +j q (highpass).
        ResponseCase{"lowpass2:fc=1000,q=2", 1000, std::complex<double>(0, -2), 1e-8},
        ResponseCase{"highpass2:fc=100,q=0.707", 100, std::complex<double>(0, 0.707), 1e-8},
        ResponseCase{"delay:ms=1", 1000, 1.0, 1e-9},  // 48 samples = one period
        ResponseCase{"resistor:r=100", 500, Divider(100.0), 1e-12},
        ResponseCase{"capacitor:c=1e-6", 200,
                     Divider(1.0 / std::complex<double>(0, 2 * std::numbers::pi * 200 * 1e-6)),
                     2e-4},
        ResponseCase{"inductor:l=1e-3,r=0.5", 1000, Divider(std::complex<double>(0.5, kW1k * 1e-3)),
                     2e-4},
        ResponseCase{"speaker", 50, Divider(SpeakerImpedance(SpeakerParams{}, 50)), 2e-4},
        ResponseCase{"speaker:re=8,fs=40,qms=3,qes=0.4,vas=30,sd=0.02", 120,
                     Divider(SpeakerImpedance({8, 0.5e-3, 40, 3, 0.4, 30, 0.02}, 120)), 2e-4}));

TEST(Speaker, ResonanceMovesWithMassAndBox) {
  const SpeakerParams free;
  // At the free-air resonance the impedance is real: Re (1 + Qms / Qes).
  const auto z = SpeakerImpedance(free, free.fs);
  EXPECT_NEAR(z.real(), free.re * (1 + free.qms / free.qes), 1e-6);
  EXPECT_NEAR(z.imag(), 2 * std::numbers::pi * free.fs * free.le, 1e-6);

  // Mass: fs' = fs sqrt(Mms / (Mms + m)); a closed box of Vb: fc = fs sqrt(1 + Vas / Vb).
  const double cms = 0.020 / (139636.48 * free.sd * free.sd);
  const double mms = 1 / (std::pow(2 * std::numbers::pi * free.fs, 2) * cms);
  SpeakerParams mass = free;
  mass.mass = 10;
  const double fm = free.fs * std::sqrt(mms / (mms + 0.010));
  SpeakerParams box = free;
  box.box = 20;
  const double fb = free.fs * std::sqrt(1 + free.vas / box.box);
  for (auto [p, f] : {std::pair{mass, fm}, std::pair{box, fb}}) {
    const auto zr =
        SpeakerImpedance(p, f) - std::complex<double>(0, 2 * std::numbers::pi * f * p.le);
    EXPECT_NEAR(zr.imag() / zr.real(), 0.0, 1e-9) << f;
  }
}

TEST(Distortion, HarmonicRatiosAtFullScale) {
  Dut d = Dut::Parse("distort:h2=0.01,h3=0.001", kRate);
  const double fs = kSimMaxOutVolts * std::numbers::sqrt2;
  const std::size_t n = 4800;
  std::vector<double> y(n);
  for (std::size_t i = 0; i < n; ++i)
    y[i] = fs * std::sin(2 * std::numbers::pi * 10 * static_cast<double>(i) / n);
  d.Process(y.data(), n);
  auto bin = [&](int k) {
    std::complex<double> acc = 0;
    for (std::size_t i = 0; i < n; ++i)
      acc += y[i] * std::polar(1.0, -2 * std::numbers::pi * k * static_cast<double>(i) / n);
    return std::abs(acc);
  };
  EXPECT_NEAR(bin(20) / bin(10), 0.01, 1e-4);
  EXPECT_NEAR(bin(30) / bin(10), 0.001, 1e-5);
}

TEST(DutParse, ChainsMultiply) {
  Dut chain = Dut::Parse("highpass2:fc=60+lowpass1:fc=2000", kRate);
  Dut a = Dut::Parse("highpass2:fc=60", kRate);
  Dut b = Dut::Parse("lowpass1:fc=2000", kRate);
  for (double f : {20.0, 60.0, 1000.0, 2000.0, 10000.0})
    EXPECT_NEAR(std::abs(chain.Response(f) - a.Response(f) * b.Response(f)), 0.0, 1e-12);
}

TEST(DutParse, RejectsBadDescriptions) {
  for (const char* bad : {"", "foo", "lowpass1", "lowpass1:fc=abc", "lowpass1:fc=30000",
                          "lowpass1:fc=-5", "wire+", "+wire", "resistor:x=1", "resistor:r",
                          "speaker:qms=0", "delay:ms=1e9", "capacitor:c=1e-6,,"}) {
    EXPECT_THROW(Dut::Parse(bad, kRate), std::invalid_argument) << bad;
  }
  HardwareOptions o;
  o.backend = "sim";
  o.dut = "nonsense";
  EXPECT_THROW(HardwareSession hw(o), std::invalid_argument);
  o.backend = "bogus";
  EXPECT_THROW(HardwareSession hw(o), std::invalid_argument);
  EXPECT_EQ(BackendName(), "none");
}

}  // namespace
}  // namespace vorn::test
