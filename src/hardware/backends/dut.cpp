#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "hardware/virtual_lab.h"

namespace vorn {

namespace {

constexpr double kPi = std::numbers::pi;
// Air density times the speed of sound squared (1.18 kg/m^3, 344 m/s).
constexpr double kRhoC2 = 139636.48;

using Poly = std::vector<double>;  // ascending powers

Poly Mul(const Poly& a, const Poly& b) {
  Poly r(a.size() + b.size() - 1, 0.0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) r[i + j] += a[i] * b[j];
  return r;
}

Poly Pow(const Poly& p, std::size_t k) {
  Poly r{1.0};
  for (std::size_t i = 0; i < k; ++i) r = Mul(r, p);
  return r;
}

Poly Add(Poly a, const Poly& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0.0);
  for (std::size_t i = 0; i < b.size(); ++i) a[i] += b[i];
  return a;
}

Poly Scale(Poly a, double k) {
  for (double& v : a) v *= k;
  return a;
}

// A rational transfer function of s, made discrete by the bilinear transform with
// s = K (1 - z^-1) / (1 + z^-1), run in transposed direct form II in double precision.
class RationalStage : public DutStage {
 public:
  RationalStage(Poly num, Poly den, double k) {
    const std::size_t order = std::max(num.size(), den.size()) - 1;
    num.resize(order + 1, 0.0);
    den.resize(order + 1, 0.0);
    Poly b(order + 1, 0.0), a(order + 1, 0.0);
    for (std::size_t i = 0; i <= order; ++i) {
      const Poly term = Mul(Pow({1.0, -1.0}, i), Pow({1.0, 1.0}, order - i));
      const double kk = std::pow(k, static_cast<double>(i));
      b = Add(b, Scale(term, num[i] * kk));
      a = Add(a, Scale(term, den[i] * kk));
    }
    const double a0 = a[0];
    for (double& v : b) v /= a0;
    for (double& v : a) v /= a0;
    b_ = b;
    a_ = a;
    z_.assign(order + 1, 0.0);
  }

  void Process(double* x, std::size_t n) override {
    const std::size_t order = a_.size() - 1;
    if (order == 0) {
      for (std::size_t i = 0; i < n; ++i) x[i] *= b_[0];
      return;
    }
    double* z = z_.data();
    const double* b = b_.data();
    const double* a = a_.data();
    for (std::size_t i = 0; i < n; ++i) {
      const double in = x[i];
      const double out = b[0] * in + z[0];
      for (std::size_t k = 1; k < order; ++k) z[k - 1] = b[k] * in - a[k] * out + z[k];
      z[order - 1] = b[order] * in - a[order] * out;
      x[i] = out;
    }
  }

  void Reset() override { std::fill(z_.begin(), z_.end(), 0.0); }

  std::complex<double> Response(double hz, double rate) const override {
    const std::complex<double> zi = std::polar(1.0, -2.0 * kPi * hz / rate);
    std::complex<double> nb = 0, da = 0, p = 1;
    for (std::size_t i = 0; i < b_.size(); ++i) {
      nb += b_[i] * p;
      da += a_[i] * p;
      p *= zi;
    }
    return nb / da;
  }

 private:
  Poly b_, a_, z_;
};

class DelayStage : public DutStage {
 public:
  explicit DelayStage(std::size_t frames) : line_(frames, 0.0) {}
  void Process(double* x, std::size_t n) override {
    if (line_.empty()) return;
    for (std::size_t i = 0; i < n; ++i) {
      const double out = line_[pos_];
      line_[pos_] = x[i];
      x[i] = out;
      pos_ = pos_ + 1 == line_.size() ? 0 : pos_ + 1;
    }
  }
  void Reset() override {
    std::fill(line_.begin(), line_.end(), 0.0);
    pos_ = 0;
  }
  std::complex<double> Response(double hz, double rate) const override {
    return std::polar(1.0, -2.0 * kPi * hz * static_cast<double>(line_.size()) / rate);
  }

 private:
  std::vector<double> line_;
  std::size_t pos_ = 0;
};

// y = x + 2 h2 x^2 + 4 h3 x^3 on x normalised to the full-scale output peak: a full-scale
// sine comes out with 2nd and 3rd harmonics of h2 and h3 times the fundamental.
class DistortStage : public DutStage {
 public:
  DistortStage(double h2, double h3, double full_scale)
      : a2_(2 * h2), a3_(4 * h3), fs_(full_scale) {}
  void Process(double* x, std::size_t n) override {
    for (std::size_t i = 0; i < n; ++i) {
      const double u = x[i] / fs_;
      x[i] = fs_ * (u + a2_ * u * u + a3_ * u * u * u);
    }
  }
  void Reset() override {}
  std::complex<double> Response(double, double) const override { return 1.0; }

 private:
  double a2_, a3_, fs_;
};

struct Spec {
  std::string name;
  std::map<std::string, double> values;
};

[[noreturn]] void Bad(const std::string& text, const std::string& why) {
  throw std::invalid_argument("Invalid device under test \"" + text + "\": " + why);
}

Spec ParseStage(const std::string& whole, const std::string& item) {
  Spec s;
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
    if (val.empty() || *end != '\0' || !std::isfinite(v))
      Bad(whole, "\"" + val + "\" is not a number");
    s.values[key] = v;
  }
  return s;
}

// Takes the stage's parameters: allowed keys with their defaults (NAN = required).
std::map<std::string, double> Params(const std::string& whole, const Spec& s,
                                     const std::map<std::string, double>& allowed) {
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
  if (!(v > 0)) Bad(whole, what + " must be positive");
}

double Prewarp(const std::string& whole, double fc, double rate) {
  RequirePositive(whole, "fc", fc);
  if (fc >= rate / 2) Bad(whole, "fc must be below half the sampling rate");
  const double w = 2 * kPi * fc;
  return w / std::tan(w / (2 * rate));
}

struct Mech {
  double bl2, rms, m, c;
};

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

std::shared_ptr<DutStage> MakeStage(const std::string& whole, const Spec& s, double rate) {
  const double nan = std::nan("");
  const double k2 = 2 * rate;  // bilinear without prewarping for the impedance models
  if (s.name == "wire") {
    Params(whole, s, {});
    return nullptr;
  }
  if (s.name == "lowpass1" || s.name == "highpass1") {
    const auto p = Params(whole, s, {{"fc", nan}});
    const double k = Prewarp(whole, p.at("fc"), rate);
    const double tau = 1.0 / (2 * kPi * p.at("fc"));
    Poly num = s.name == "lowpass1" ? Poly{1.0} : Poly{0.0, tau};
    return std::make_shared<RationalStage>(num, Poly{1.0, tau}, k);
  }
  if (s.name == "lowpass2" || s.name == "highpass2") {
    const auto p = Params(whole, s, {{"fc", nan}, {"q", 0.707}});
    RequirePositive(whole, "q", p.at("q"));
    const double k = Prewarp(whole, p.at("fc"), rate);
    const double w = 2 * kPi * p.at("fc");
    Poly den{1.0, 1.0 / (w * p.at("q")), 1.0 / (w * w)};
    Poly num = s.name == "lowpass2" ? Poly{1.0} : Poly{0.0, 0.0, 1.0 / (w * w)};
    return std::make_shared<RationalStage>(num, den, k);
  }
  if (s.name == "delay") {
    const auto p = Params(whole, s, {{"ms", nan}});
    if (!(p.at("ms") >= 0) || p.at("ms") > 10000) Bad(whole, "ms must be 0 ... 10000");
    return std::make_shared<DelayStage>(
        static_cast<std::size_t>(std::llround(p.at("ms") * rate / 1000.0)));
  }
  if (s.name == "resistor") {
    const auto p = Params(whole, s, {{"r", nan}});
    RequirePositive(whole, "r", p.at("r"));
    return std::make_shared<RationalStage>(Poly{p.at("r")}, Poly{kDividerOhms + p.at("r")}, k2);
  }
  if (s.name == "capacitor") {
    const auto p = Params(whole, s, {{"c", nan}});
    RequirePositive(whole, "c", p.at("c"));
    return std::make_shared<RationalStage>(Poly{1.0}, Poly{1.0, kDividerOhms * p.at("c")}, k2);
  }
  if (s.name == "inductor") {
    const auto p = Params(whole, s, {{"l", nan}, {"r", 0.0}});
    RequirePositive(whole, "l", p.at("l"));
    if (p.at("r") < 0) Bad(whole, "r must not be negative");
    return std::make_shared<RationalStage>(Poly{p.at("r"), p.at("l")},
                                           Poly{kDividerOhms + p.at("r"), p.at("l")}, k2);
  }
  if (s.name == "speaker") {
    const SpeakerParams d;
    const auto p = Params(whole, s,
                          {{"re", d.re},
                           {"le", d.le},
                           {"fs", d.fs},
                           {"qms", d.qms},
                           {"qes", d.qes},
                           {"vas", d.vas},
                           {"sd", d.sd},
                           {"mass", 0.0},
                           {"box", 0.0}});
    SpeakerParams sp{p.at("re"),  p.at("le"), p.at("fs"),   p.at("qms"), p.at("qes"),
                     p.at("vas"), p.at("sd"), p.at("mass"), p.at("box")};
    for (const char* key : {"re", "fs", "qms", "qes", "vas", "sd"})
      RequirePositive(whole, key, p.at(key));
    if (sp.le < 0 || sp.mass < 0 || sp.box < 0) Bad(whole, "le, mass and box must not be negative");
    const Mech m = SpeakerMech(sp);
    const Poly dz{1.0, m.rms * m.c, m.m * m.c};
    const Poly nz = Add(Mul({sp.re, sp.le}, dz), Poly{0.0, m.bl2 * m.c});
    return std::make_shared<RationalStage>(nz, Add(nz, Scale(dz, kDividerOhms)), k2);
  }
  if (s.name == "distort") {
    const auto p = Params(whole, s, {{"h2", 0.0}, {"h3", 0.0}});
    return std::make_shared<DistortStage>(p.at("h2"), p.at("h3"),
                                          kSimMaxOutVolts * std::numbers::sqrt2);
  }
  Bad(whole, "unknown device \"" + s.name + "\"");
}

}  // namespace

std::complex<double> SpeakerImpedance(const SpeakerParams& p, double hz) {
  const Mech m = SpeakerMech(p);
  const std::complex<double> s(0.0, 2 * kPi * hz);
  return p.re + s * p.le + m.bl2 / (m.rms + s * m.m + 1.0 / (s * m.c));
}

Dut Dut::Parse(const std::string& text, double rate) {
  Dut d;
  d.text_ = text;
  d.rate_ = rate;
  if (text.empty()) Bad(text, "empty description");
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, '+')) {
    if (item.empty()) Bad(text, "empty stage");
    auto stage = MakeStage(text, ParseStage(text, item), rate);
    if (stage) d.stages_.push_back(std::move(stage));
  }
  if (!text.empty() && text.back() == '+') Bad(text, "empty stage");
  return d;
}

void Dut::Process(double* samples, std::size_t n) {
  for (auto& s : stages_) s->Process(samples, n);
}

void Dut::Reset() {
  for (auto& s : stages_) s->Reset();
}

std::complex<double> Dut::Response(double hz) const {
  std::complex<double> r = 1.0;
  for (const auto& s : stages_) r *= s->Response(hz, rate_);
  return r;
}

}  // namespace vorn
