// The virtual lab's devices under test against their analytic responses.
#include <functional>
#include <numbers>
#include <string>

#include "hardware/backends/lab_room.h"
#include "hw_fixture.h"

namespace vorn::test {
namespace {

constexpr double kRate = 48000;
constexpr double kPi = std::numbers::pi;
using cd = std::complex<double>;

// Every rate the lab's codec runs at: the four stream rates and the codec's own clocks.
constexpr double kRates[] = {48000, 24000, 12000, 8000, 1600, 3200, 6400, 12800, 25600, 51200};

// ---- The devices' analytic responses, written out from their textbook formulas --------

cd Jw(double f) {
  return {0.0, 2 * kPi * f};
}
cd Divider(cd z) {
  return z / (149.65 + z);
}
// A moving-coil driver: Re + j w Le + Res / (1 + j Qms (f / fs - fs / f)) with
// Res = Re Qms / Qes. Added mass m and a closed box Vb move the mechanical resonance:
// Mms = 1 / ((2 pi fs)^2 Cms), Cms = Vas / (rho c^2 Sd^2), M = Mms + m, C = Cms Cb / (Cms + Cb);
// Res stays, fs' = 1 / (2 pi sqrt(M C)) and Qms' = Qms fs' M / (fs Mms).
cd Driver(double f, double re, double le, double fs, double qms, double qes, double vas, double sd,
          double grams = 0, double box_litres = 0) {
  const double rho_c2 = 1.18 * 344.0 * 344.0;
  const double cms = vas / 1000 / (rho_c2 * sd * sd);
  const double mms = 1 / (std::pow(2 * kPi * fs, 2) * cms);
  const double m = mms + grams / 1000;
  double c = cms;
  if (box_litres > 0) {
    const double cb = box_litres / 1000 / (rho_c2 * sd * sd);
    c = cms * cb / (cms + cb);
  }
  const double f0 = 1 / (2 * kPi * std::sqrt(m * c));
  const double q0 = qms * f0 * m / (fs * mms);
  const double res = re * qms / qes;
  return re + Jw(f) * le + res / (1.0 + cd(0, q0) * (f / f0 - f0 / f));
}

struct DeviceCase {
  std::string dut;
  std::function<cd(double)> h;  // analytic transfer (impedances: the divider's)
  bool impedance;               // check the impedance it reads instead of dB and degrees
};

std::vector<DeviceCase> Devices() {
  return {
      {"lowpass1:fc=1000", [](double f) { return 1.0 / (1.0 + cd(0, f / 1000)); }, false},
      {"highpass1:fc=50", [](double f) { return cd(0, f / 50) / (1.0 + cd(0, f / 50)); }, false},
      {"lowpass2:fc=3000,q=0.9",
       [](double f) {
         const double x = f / 3000;
         return 1.0 / cd(1 - x * x, x / 0.9);
       },
       false},
      {"highpass2:fc=60,q=0.707",
       [](double f) {
         const double x = f / 60;
         return -x * x / cd(1 - x * x, x / 0.707);
       },
       false},
      {"lowpass2:fc=15000,q=4",
       [](double f) {
         const double x = f / 15000;
         return 1.0 / cd(1 - x * x, x / 4);
       },
       false},
      {"delay:ms=0.7", [](double f) { return std::polar(1.0, -2 * kPi * f * 0.0007); }, false},
      {"delay:ms=3.01", [](double f) { return std::polar(1.0, -2 * kPi * f * 0.00301); }, false},
      {"resistor:r=100", [](double) { return Divider(100.0); }, true},
      {"capacitor:c=1e-6", [](double f) { return Divider(1.0 / (Jw(f) * 1e-6)); }, true},
      {"inductor:l=1e-3,r=0.5", [](double f) { return Divider(0.5 + Jw(f) * 1e-3); }, true},
      {"speaker", [](double f) { return Divider(Driver(f, 6, 0.5e-3, 50, 5, 0.5, 20, 0.0133)); },
       true},
      {"speaker:re=8,le=1e-3,fs=40,qms=3,qes=0.4,vas=30,sd=0.02,mass=10,box=20",
       [](double f) { return Divider(Driver(f, 8, 1e-3, 40, 3, 0.4, 30, 0.02, 10, 20)); }, true},
      {"highpass2:fc=60+delay:ms=0.25+lowpass1:fc=2000",
       [](double f) {
         const double x = f / 60;
         return -x * x / cd(1 - x * x, x / 0.707) * std::polar(1.0, -2 * kPi * f * 0.00025) /
                (1.0 + cd(0, f / 2000));
       },
       false},
  };
}

// Tones at whole hertz, log-spaced from 10 Hz to 0.45 of the rate.
std::vector<int> ToneFrequencies(double rate) {
  std::vector<int> f;
  for (double x = 10; x <= 0.45 * rate; x *= 1.12) {
    const int k = static_cast<int>(std::lround(x));
    if (f.empty() || k > f.back()) f.push_back(k);
  }
  f.push_back(static_cast<int>(std::floor(0.45 * rate)));
  return f;
}

// Complex amplitude of `hz` in the `p` samples from x (one second at `rate`).
cd ToneOf(const double* x, std::size_t p, double hz, double rate) {
  const cd step = std::polar(1.0, -2 * kPi * hz / rate);
  cd w = 1.0, acc = 0.0;
  for (std::size_t i = 0; i < p; ++i) {
    acc += x[i] * w;
    w *= step;
  }
  return acc;
}

// What a measured complex gain must meet: 0.01 dB and 0.1 deg, or for an impedance in the
// divider, the impedance it means within 0.05 %.
void ExpectMatches(cd measured, cd analytic, bool impedance, const std::string& where) {
  if (impedance) {
    const cd z = 149.65 * measured / (1.0 - measured);
    const cd z0 = 149.65 * analytic / (1.0 - analytic);
    EXPECT_LT(std::abs(z / z0 - 1.0), 5e-4) << where << ": " << z << " Ohm, want " << z0;
  } else {
    EXPECT_LT(std::abs(20 * std::log10(std::abs(measured / analytic))), 0.01) << where;
    EXPECT_LT(std::abs(std::arg(measured / analytic)) * 180 / kPi, 0.1) << where;
  }
}

// The devices run as the lab runs them: a continuous stream fed in blocks of changing size
// (a tone cannot tell where one block ends). A periodic multi-tone of one second settles
// for a second, then the next second of output is read against the input it answers.
TEST(DutResponse, EveryDeviceMatchesItsFormulaAtEveryRate) {
  const std::size_t blocks[] = {8192, 1, 37, 4096, 300, 5000, 2, 777};
  for (double rate : kRates) {
    const auto p = static_cast<std::size_t>(rate);
    const std::vector<int> tones = ToneFrequencies(rate);
    std::vector<double> period(p, 0.0);
    for (std::size_t t = 0; t < tones.size(); ++t)
      for (std::size_t i = 0; i < p; ++i)
        period[i] += std::sin(2 * kPi * tones[t] * static_cast<double>(i) / rate + 0.7 * t * t);
    for (const DeviceCase& c : Devices()) {
      Dut d = Dut::Parse(c.dut, rate);
      const auto lag = static_cast<std::size_t>(d.Latency());
      std::vector<double> y(2 * p + lag);
      for (std::size_t i = 0; i < y.size(); ++i) y[i] = period[i % p];
      for (std::size_t at = 0, b = 0; at < y.size(); ++b) {
        const std::size_t n = std::min(blocks[b % std::size(blocks)], y.size() - at);
        d.Process(y.data() + at, n);
        at += n;
      }
      for (int f : tones) {
        const cd in = ToneOf(period.data(), p, f, rate);
        const cd out = ToneOf(y.data() + p + lag, p, f, rate);
        ExpectMatches(out / in, c.h(f), c.impedance,
                      c.dut + " at " + std::to_string(f) + " Hz, rate " + std::to_string(rate));
      }
    }
  }
}

// The same through the lab's board: played and captured at each stream rate, channel A
// (the device's output) against channel B (its input), both through the 16-bit converters.
class DutOnTheBoard : public SimLab {};

TEST_F(DutOnTheBoard, ChannelAOverBMatchesTheFormulaAtEveryStreamRate) {
  for (const DeviceCase& c : Devices()) {
    session_.reset();
    StartLab(c.dut);
    UnityLoop();
    for (int rate : {48000, 24000, 12000, 8000}) {
      const auto p = static_cast<std::size_t>(rate);
      const std::vector<int> tones = ToneFrequencies(rate);
      std::vector<double> sum(p, 0.0);
      double peak = 0;
      for (std::size_t t = 0; t < tones.size(); ++t)
        for (std::size_t i = 0; i < p; ++i)
          sum[i] += std::sin(2 * kPi * tones[t] * static_cast<double>(i) / rate + 0.7 * t * t);
      for (double v : sum) peak = std::max(peak, std::abs(v));
      std::vector<std::int16_t> signal(p);
      for (std::size_t i = 0; i < p; ++i)
        signal[i] = static_cast<std::int16_t>(std::lround(sum[i] * 30000 / peak));
      CloseOutput();
      CloseInput();
      OpenOutput(rate);
      OpenInputStereo(rate);
      PlayLoop(p, signal.data());
      std::vector<std::int16_t> frames(2 * 2 * p);
      CaptureBlock(2 * p, true, frames.data());
      StopPlay();
      std::vector<double> a(p), b(p);
      for (std::size_t i = 0; i < p; ++i) {
        a[i] = frames[2 * (p + i)];
        b[i] = frames[2 * (p + i) + 1];
      }
      for (int f : tones) {
        const cd h = c.h(f);
        // Skip what the 16-bit converters cannot resolve to the tolerance: a device 30 dB
        // down, or an impedance so far above the divider's that the reading amplifies the
        // quantisation fifty times.
        if (std::abs(h) < 0.03 || (c.impedance && std::abs(1.0 - h) < 0.02)) continue;
        const cd ratio = ToneOf(a.data(), p, f, rate) / ToneOf(b.data(), p, f, rate);
        ExpectMatches(
            ratio, h, c.impedance,
            c.dut + " at " + std::to_string(f) + " Hz, stream rate " + std::to_string(rate));
      }
    }
  }
}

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

// The room plays its impulse response: fed in blocks of changing size, its output (read
// its latency later) is the direct convolution of the input with LabRoomImpulse, and its
// response is that impulse response's Fourier sum.
TEST(Room, PlaysItsImpulseResponse) {
  const double rate = 8000;
  const LabRoom room{0.3, -3.0, 2};
  const std::vector<double> h = LabRoomImpulse(room, rate);
  // Unit energy, split by the direct-to-reverberant ratio.
  double tail = 0;
  for (std::size_t k = 1; k < h.size(); ++k) tail += h[k] * h[k];
  EXPECT_NEAR(h[0] * h[0] + tail, 1.0, 1e-12);
  EXPECT_NEAR(10 * std::log10(h[0] * h[0] / tail), -3.0, 1e-9);
  Dut d = Dut::Parse("room:t60=0.3,drr=-3,position=2", rate);
  const auto lag = static_cast<std::size_t>(d.Latency());
  std::vector<double> x(20000), y;
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = std::sin(0.37 * i) + 0.5 * std::cos(0.011 * i * i);
  y = x;
  const std::size_t blocks[] = {1, 4096, 37, 5000, 2, 777};
  for (std::size_t at = 0, b = 0; at < y.size(); ++b) {
    const std::size_t n = std::min(blocks[b % std::size(blocks)], y.size() - at);
    d.Process(y.data() + at, n);
    at += n;
  }
  for (std::size_t n = 0; n + lag < y.size(); n += 7) {
    double want = 0;
    for (std::size_t k = 0; k <= n && k < h.size(); ++k) want += h[k] * x[n - k];
    ASSERT_NEAR(y[n + lag], want, 1e-5) << n;
  }
  for (double f : {50.0, 1000.0, 3000.0}) {
    cd sum = 0;
    for (std::size_t k = 0; k < h.size(); ++k)
      sum += h[k] * std::polar(1.0, -2 * kPi * f * static_cast<double>(k) / rate);
    EXPECT_LT(std::abs(d.Response(f) - sum), 1e-9) << f;
  }
}

TEST(DutParse, ResponseIsTheChainsAnalyticResponse) {
  Dut chain = Dut::Parse("highpass2:fc=60+distort:h2=0.01+lowpass1:fc=2000", kRate);
  for (double f : {20.0, 60.0, 1000.0, 2000.0, 10000.0, 23000.0}) {
    const double x = f / 60;
    const cd want = -x * x / cd(1 - x * x, x / 0.707) / (1.0 + cd(0, f / 2000));
    EXPECT_LT(std::abs(chain.Response(f) / want - 1.0), 1e-12) << f;
  }
}

// A device cut off above half the rate is still the device: its response in the band.
TEST(DutParse, CornersAboveHalfTheRateAreAccepted) {
  for (double rate : {1600.0, 8000.0}) {
    Dut d = Dut::Parse("lowpass1:fc=5000", rate);
    EXPECT_LT(std::abs(d.Response(100) / (1.0 / (1.0 + cd(0, 100.0 / 5000))) - 1.0), 1e-12);
  }
}

TEST(DutParse, RejectsBadDescriptions) {
  for (const char* bad :
       {"", "foo", "lowpass1", "lowpass1:fc=abc", "lowpass1:fc=0", "lowpass1:fc=-5", "wire+",
        "+wire", "resistor:x=1", "resistor:r", "speaker:qms=0", "delay:ms=1e9",
        "capacitor:c=1e-6,,", "room", "room:t60=0", "room:t60=0.6,drr=40",
        "room:t60=0.6,position=1.5", "room:t60=11"}) {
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
