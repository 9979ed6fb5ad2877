#pragma once
// A linear analog device run on a sampled stream: its response equals the analog transfer
// function (rational factors in s and a pure delay) from DC to 0.45 of the sampling rate
// to about 1e-5, for continuous streams fed in blocks of any size.
//
// Realisation: the poles and finite zeros are mapped exactly (z = e^(sT)) into cascaded
// second-order recursive sections, which carry the long low-frequency memory; a 96-tap FIR
// designed by weighted least squares corrects the rest (what the mapping gets wrong towards
// the top of the band, the gain and the fractional part of the delay); the whole samples of
// the delay run through a delay line. The FIR is centred, so the output lags the analog
// response by a fixed number of frames (Latency): a caller that knows its input ahead (the
// virtual lab computes its output signal in advance) feeds it that much earlier.

#include <complex>
#include <cstddef>
#include <vector>

namespace vorn {

// Polynomial in s, ascending powers.
using AnalogPoly = std::vector<double>;

// H(s) = prod num_i(s) / den_i(s) * e^(-s delay).
struct AnalogResponse {
  struct Factor {
    AnalogPoly num, den;
  };
  std::vector<Factor> factors;
  double delay = 0;  // seconds

  // H(j 2 pi hz) without the delay term.
  std::complex<double> Rational(double hz) const;
  // H(j 2 pi hz) with it.
  std::complex<double> At(double hz) const;
  // True when a factor depends on s (the delay aside).
  bool Dynamic() const;
};

// Roots of a real polynomial (ascending powers; leading zeros ignored).
std::vector<std::complex<double>> PolynomialRoots(AnalogPoly p);

class AnalogFilter {
 public:
  AnalogFilter(const AnalogResponse& h, double rate);
  // Frames by which the output lags the analog response.
  int Latency() const { return fir_.empty() ? 0 : kLookahead; }
  void Process(double* x, std::size_t n);
  void Reset();

  static constexpr int kTaps = 96;
  static constexpr int kLookahead = kTaps / 2;

 private:
  struct Section {
    double b[3] = {1, 0, 0}, a[3] = {1, 0, 0};
    double z1 = 0, z2 = 0;
  };
  std::complex<double> RecursiveResponse(double w) const;
  void DesignFir(const AnalogResponse& h, double rate, double fraction);
  void RunFir(double* x, std::size_t n);

  double gain_ = 1;  // for a static device
  std::vector<Section> sections_;
  std::vector<double> fir_;      // taps, empty when not needed
  std::vector<double> history_;  // the last kTaps - 1 inputs of the FIR
  std::vector<double> work_;
  std::vector<double> line_;  // whole-sample delay
  std::size_t line_pos_ = 0;
};

}  // namespace vorn
