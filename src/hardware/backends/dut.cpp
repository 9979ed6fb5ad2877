/*
 * Turns a text description of a device under test into a chain of processing segments and one
 * combined analog response. The text holds stages joined by '+', each "name" or
 * "name:key=value,...". Parse splits the stages, ParseStage reads each stage's parameters, and
 * MakeDevice checks them against the allowed keys and builds either a rational factor in s with an
 * optional pure delay, or a segment of its own. Each run of consecutive linear devices becomes one
 * LinearSegment, which the distortion and room stages break. Process, Reset and Latency go through
 * the segments in text order.
 */
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "hardware/backends/analog_filter.h"
#include "hardware/backends/lab_room.h"
#include "hardware/virtual_lab.h"

namespace vorn {

namespace {

constexpr double kPi = std::numbers::pi;
// Air density times the speed of sound squared (1.18 kg/m^3, 344 m/s).
constexpr double kRhoC2 = 139636.48;

using Poly = AnalogPoly;  // ascending powers

// Multiplies two polynomials by convolving their coefficients, e.g. {1, 2} times {3, 4} gives {3,
// 10, 8}; both operands need at least one coefficient for the size to come out right.
Poly Mul(const Poly& a, const Poly& b) {
  Poly r(a.size() + b.size() - 1, 0.0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) r[i + j] += a[i] * b[j];
  return r;
}

// Pads the shorter operand with zeros, so {1, 2} plus {0, 0, 3} gives {1, 2, 3}.
Poly Add(Poly a, const Poly& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0.0);
  for (std::size_t i = 0; i < b.size(); ++i) a[i] += b[i];
  return a;
}

Poly Scale(Poly a, double k) {
  for (double& v : a) v *= k;
  return a;
}

// A stretch of linear devices, run as one analog filter.
class LinearSegment : public DutSegment {
 public:
  // The analog filter is designed once, here, from the merged response of the whole run.
  LinearSegment(const AnalogResponse& h, double rate) : filter_(h, rate) {}
  void Process(double* x, std::size_t n) override { filter_.Process(x, n); }
  void Reset() override { filter_.Reset(); }
  int Latency() const override { return filter_.Latency(); }

 private:
  AnalogFilter filter_;
};

// y = x + 2 h2 x^2 + 4 h3 x^3 on x normalised to the full-scale output peak: a full-scale
// sine comes out with 2nd and 3rd harmonics of h2 and h3 times the fundamental.
class DistortStage : public DutSegment {
 public:
  // With u = sin wt, 2 h2 u^2 = h2 - h2 cos 2wt and 4 h3 u^3 = 3 h3 sin wt - h3 sin 3wt, so
  // besides the stated harmonics a DC offset of h2 appears and the fundamental grows by 3 h3.
  DistortStage(double h2, double h3, double full_scale)
      : a2_(2 * h2), a3_(4 * h3), fs_(full_scale) {}
  void Process(double* x, std::size_t n) override {
    for (std::size_t i = 0; i < n; ++i) {
      const double u = x[i] / fs_;
      x[i] = fs_ * (u + a2_ * u * u + a3_ * u * u * u);
    }
  }
  void Reset() override {}
  int Latency() const override { return 0; }

 private:
  double a2_, a3_, fs_;
};

// One device of the description as written: its name and its parameters.
struct DutDescription {
  std::string name;
  std::map<std::string, double> values;
};

// Every error quotes the whole description, not just the failing stage.
[[noreturn]] void Bad(const std::string& text, const std::string& why) {
  throw std::invalid_argument("Invalid device under test \"" + text + "\": " + why);
}

// A later duplicate key overwrites the earlier one; "a,,b" style empty pairs fail the key=value
// check because they have no '='.
DutDescription ParseStage(const std::string& whole, const std::string& item) {
  DutDescription s;
  const auto colon = item.find(':');
  s.name = item.substr(0, colon);
  if (s.name.empty()) Bad(whole, "a stage has no name");
  if (colon == std::string::npos) return s;
  std::stringstream params(item.substr(colon + 1));
  std::string kv;
  while (std::getline(params, kv, ',')) {
    const auto eq = kv.find('=');
    if (eq == std::string::npos || eq == 0) Bad(whole, "expected key=value in \"" + kv + "\"");
    const std::string key = kv.substr(0, eq);
    const std::string val = kv.substr(eq + 1);
    char* end = nullptr;
    const double v = std::strtod(val.c_str(), &end);
    // The end pointer rejects trailing text such as "1k", and isfinite rejects the "inf" and "nan"
    // that strtod accepts.
    if (val.empty() || *end != '\0' || !std::isfinite(v))
      Bad(whole, "\"" + val + "\" is not a number");
    s.values[key] = v;
  }
  return s;
}

// Takes the stage's parameters: allowed keys with their defaults (NAN = required).
std::map<std::string, double> Params(const std::string& whole, const DutDescription& s,
                                     const std::map<std::string, double>& allowed) {
  // Values from ParseStage are always finite, so a NaN left in the map can only be a default that
  // nobody replaced, which marks a missing required key.
  std::map<std::string, double> out = allowed;
  for (const auto& [k, v] : s.values) {
    if (!allowed.count(k)) Bad(whole, s.name + " has no parameter \"" + k + "\"");
    out[k] = v;
  }
  for (const auto& [k, v] : out) {
    if (std::isnan(v)) Bad(whole, s.name + " needs " + k + "=");
  }
  return out;
}

void RequirePositive(const std::string& whole, const std::string& what, double v) {
  // Written as !(v > 0) so that zero, negatives and NaN all fail.
  if (!(v > 0)) Bad(whole, what + " must be positive");
}

double Frequency(const std::string& whole, double fc) {
  RequirePositive(whole, "fc", fc);
  if (fc > 1e9) Bad(whole, "fc must not exceed 1e9 Hz");
  return fc;
}

struct Mech {
  double bl2, rms, m, c;
};

// Builds the mechanical model from the speaker's parameters. Compliance comes from Vas in litres
// as Cms = Vas / (rho c^2 Sd^2), moving mass from the resonance ws^2 = 1 / (Mms Cms), Rms = ws Mms
// / Qms and Bl^2 = ws Mms Re / Qes. Added mass is taken in grams. A box adds its air compliance in
// series, so a box equal to Vas gives Cmb = Cms and halves c.
Mech SpeakerMech(const SpeakerParams& p) {
  const double cms = (p.vas / 1000.0) / (kRhoC2 * p.sd * p.sd);
  const double ws = 2 * kPi * p.fs;
  const double mms = 1.0 / (ws * ws * cms);
  Mech m;
  m.rms = ws * mms / p.qms;
  m.bl2 = ws * mms * p.re / p.qes;
  m.m = mms + p.mass / 1000.0;
  m.c = cms;
  if (p.box > 0) {
    const double cmb = (p.box / 1000.0) / (kRhoC2 * p.sd * p.sd);
    m.c = cms * cmb / (cms + cmb);
  }
  return m;
}

// One device: a linear analog response, or a device run as its own segment (the static
// nonlinearity, the room).
struct Device {
  // A wire leaves all three empty, a delay stage sets only delay, and a nonlinear stage sets only
  // segment.
  std::optional<AnalogResponse::Factor> factor;
  double delay = 0;
  std::shared_ptr<DutSegment> segment;
};

Device MakeDevice(const std::string& whole, const DutDescription& s, double rate) {
  const double nan = std::nan("");
  Device d;
  auto rational = [&](Poly num, Poly den) {
    d.factor = AnalogResponse::Factor{std::move(num), std::move(den)};
  };
  if (s.name == "wire") {
    Params(whole, s, {});
  } else if (s.name == "lowpass1" || s.name == "highpass1") {
    const auto p = Params(whole, s, {{"fc", nan}});
    // For fc = 1000 Hz, tau is about 159 microseconds. The lowpass is 1 / (1 + s tau) and the
    // highpass s tau / (1 + s tau).
    const double tau = 1.0 / (2 * kPi * Frequency(whole, p.at("fc")));
    rational(s.name == "lowpass1" ? Poly{1.0} : Poly{0.0, tau}, Poly{1.0, tau});
  } else if (s.name == "lowpass2" || s.name == "highpass2") {
    const auto p = Params(whole, s, {{"fc", nan}, {"q", 0.707}});
    RequirePositive(whole, "q", p.at("q"));
    const double w = 2 * kPi * Frequency(whole, p.at("fc"));
    // At s = jw this denominator is 1 + j/Q - 1 = j/Q, so the lowpass gain at fc is Q; the default
    // 0.707 puts it about 3 dB down.
    Poly den{1.0, 1.0 / (w * p.at("q")), 1.0 / (w * w)};
    rational(s.name == "lowpass2" ? Poly{1.0} : Poly{0.0, 0.0, 1.0 / (w * w)}, den);
  } else if (s.name == "delay") {
    const auto p = Params(whole, s, {{"ms", nan}});
    // The negated test also rejects NaN; the value is stored in seconds.
    if (!(p.at("ms") >= 0) || p.at("ms") > 10000) Bad(whole, "ms must be 0 ... 10000");
    d.delay = p.at("ms") / 1000.0;
  } else if (s.name == "resistor") {
    const auto p = Params(whole, s, {{"r", nan}});
    RequirePositive(whole, "r", p.at("r"));
    // Each passive element is the upper arm of a divider over kDividerOhms, giving Z / (Z +
    // kDividerOhms); a resistor equal to kDividerOhms gives 0.5.
    rational(Poly{p.at("r")}, Poly{kDividerOhms + p.at("r")});
  } else if (s.name == "capacitor") {
    const auto p = Params(whole, s, {{"c", nan}});
    RequirePositive(whole, "c", p.at("c"));
    // With Z = 1 / (s C) the divider reduces to a first-order lowpass with corner 1 / (2 pi
    // kDividerOhms C).
    rational(Poly{1.0}, Poly{1.0, kDividerOhms * p.at("c")});
  } else if (s.name == "inductor") {
    const auto p = Params(whole, s, {{"l", nan}, {"r", 0.0}});
    RequirePositive(whole, "l", p.at("l"));
    if (p.at("r") < 0) Bad(whole, "r must not be negative");
    // Z = r + s l, so the response rises from r / (kDividerOhms + r) at DC towards 1.
    rational(Poly{p.at("r"), p.at("l")}, Poly{kDividerOhms + p.at("r"), p.at("l")});
  } else if (s.name == "speaker") {
    const SpeakerParams def;
    const auto p = Params(whole, s,
                          {{"re", def.re},
                           {"le", def.le},
                           {"fs", def.fs},
                           {"qms", def.qms},
                           {"qes", def.qes},
                           {"vas", def.vas},
                           {"sd", def.sd},
                           {"mass", 0.0},
                           {"box", 0.0}});
    SpeakerParams sp{p.at("re"),  p.at("le"), p.at("fs"),   p.at("qms"), p.at("qes"),
                     p.at("vas"), p.at("sd"), p.at("mass"), p.at("box")};
    // These appear as divisors in SpeakerMech, so only le, mass and box may be zero.
    for (const char* key : {"re", "fs", "qms", "qes", "vas", "sd"})
      RequirePositive(whole, key, p.at(key));
    if (sp.le < 0 || sp.mass < 0 || sp.box < 0) Bad(whole, "le, mass and box must not be negative");
    // Z = Re + s Le + Bl^2 / (Rms + s M + 1 / (s C)): with dz = 1 + s Rms C + s^2 M C,
    // Z dz = (Re + s Le) dz + s Bl^2 C, and the divider gives Z dz / (Z dz + 149.65 dz).
    const Mech m = SpeakerMech(sp);
    const Poly dz{1.0, m.rms * m.c, m.m * m.c};
    const Poly nz = Add(Mul({sp.re, sp.le}, dz), Poly{0.0, m.bl2 * m.c});
    rational(nz, Add(nz, Scale(dz, kDividerOhms)));
  } else if (s.name == "distort") {
    const auto p = Params(whole, s, {{"h2", 0.0}, {"h3", 0.0}});
    // Full scale is the peak of the maximum rms output, hence the factor sqrt2.
    d.segment = std::make_shared<DistortStage>(p.at("h2"), p.at("h3"),
                                               kSimMaxOutVolts * std::numbers::sqrt2);
  } else if (s.name == "room") {
    const auto p = Params(whole, s, {{"t60", nan}, {"drr", 0.0}, {"position", 1.0}});
    if (!(p.at("t60") >= 0.05 && p.at("t60") <= 10)) Bad(whole, "t60 must be 0.05 ... 10 s");
    if (!(p.at("drr") >= -30 && p.at("drr") <= 30)) Bad(whole, "drr must be -30 ... 30 dB");
    const double position = p.at("position");
    // The floor test rejects fractional positions such as 1.5.
    if (!(position >= 1 && position <= 1000) || position != std::floor(position))
      Bad(whole, "position must be a whole number 1 ... 1000");
    d.segment = std::make_shared<RoomDevice>(
        LabRoom{p.at("t60"), p.at("drr"), static_cast<int>(position)}, rate);
  } else {
    Bad(whole, "unknown device \"" + s.name + "\"");
  }
  return d;
}

}  // namespace

// Uses the same mechanical model as the speaker stage, but evaluates the impedance directly at s =
// j 2 pi hz instead of going through the divider.
std::complex<double> SpeakerImpedance(const SpeakerParams& p, double hz) {
  const Mech m = SpeakerMech(p);
  const std::complex<double> s(0.0, 2 * kPi * hz);
  return p.re + s * p.le + m.bl2 / (m.rms + s * m.m + 1.0 / (s * m.c));
}

Dut Dut::Parse(const std::string& text, double rate) {
  Dut d;
  d.text_ = text;
  if (text.empty()) Bad(text, "empty description");
  // getline yields no empty last item for a trailing '+', so that case is caught here; leading and
  // inner empty stages are caught in the loop.
  if (text.back() == '+') Bad(text, "empty stage");
  // Consecutive linear devices make one analog response; the nonlinearity splits them.
  AnalogResponse whole, linear;
  bool pending = false;
  // pending is set only by a factor or a positive delay, so a run made only of wires adds no
  // segment, while its factors still join the whole response. Flushing before a nonlinear segment
  // keeps the segments in text order.
  auto flush = [&] {
    if (pending) d.segments_.push_back(std::make_shared<LinearSegment>(linear, rate));
    whole.factors.insert(whole.factors.end(), linear.factors.begin(), linear.factors.end());
    whole.delay += linear.delay;
    linear = AnalogResponse{};
    pending = false;
  };
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, '+')) {
    if (item.empty()) Bad(text, "empty stage");
    Device dev = MakeDevice(text, ParseStage(text, item), rate);
    if (dev.segment) {
      flush();
      d.segments_.push_back(dev.segment);
      continue;
    }
    if (dev.factor) linear.factors.push_back(*dev.factor);
    linear.delay += dev.delay;
    pending = pending || dev.factor.has_value() || dev.delay > 0;
  }
  flush();
  // Holds every linear factor and delay of the description in text order, whatever nonlinear
  // segments lie between them.
  d.response_ = std::make_shared<const AnalogResponse>(std::move(whole));
  return d;
}

void Dut::Process(double* samples, std::size_t n) {
  for (auto& s : segments_) s->Process(samples, n);
}

void Dut::Reset() {
  for (auto& s : segments_) s->Reset();
}

// Each linear segment adds its filter's lag (0 or kLookahead frames), so two linear runs split by
// a distort stage can lag up to 2 kLookahead.
int Dut::Latency() const {
  int frames = 0;
  for (const auto& s : segments_) frames += s->Latency();
  return frames;
}

// A Dut without a parsed response counts its linear part as 1; each segment's SampledResponse is
// multiplied in.
std::complex<double> Dut::Response(double hz) const {
  std::complex<double> h = response_ ? response_->At(hz) : 1.0;
  for (const auto& s : segments_) h *= s->SampledResponse(hz);
  return h;
}

}  // namespace vorn
