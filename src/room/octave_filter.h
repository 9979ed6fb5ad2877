#pragma once
// Octave-band filters for room acoustics: the base-ten octave bands 63 Hz ... 8 kHz, each a
// sixth-order Butterworth band-pass (third-order prototype) with its -3 dB points on the
// exact band edges, times a low-pass far above the band. A whole impulse response is at hand, so
// the bank filters in the frequency domain with the analog filter's exact response: no warping near
// half the rate and no loss of precision in the low bands, which a recursive filter would suffer.

#include <array>
#include <complex>
#include <span>
#include <vector>

namespace vorn {

// Frequency ratio of one octave in the base-ten system, 10^(3/10).
inline constexpr double kOctaveRatio = 1.9952623149688795;
inline constexpr int kOctaveBandCount = 8;
// Nominal labels of the bands, lowest first.
inline constexpr std::array<const char*, kOctaveBandCount> kOctaveBandLabels = {
    "63", "125", "250", "500", "1k", "2k", "4k", "8k"};
// Exact mid-band frequency of band `index` (0 = 63 Hz): 1000 * G^(index - 4).
double OctaveBandCentre(int index);
// True when the band lies far enough below half the rate to be filtered faithfully
// (upper band edge at most a quarter of the rate: 8 kHz at 48 kHz, 1 kHz at 8 kHz).
bool OctaveBandFits(double centre, double rate);

// The response at `hz` of the band around `centre` at `rate`: the band-pass and a low-pass
// at 0.32 of the rate (the bank also fades it to zero from 0.45 of the rate on).
std::complex<double> OctaveFilterResponse(double centre, double hz, double rate);

// A response split into octave bands. The response is transformed once (padded with half
// a second of silence, so that the filters' ringing does not wrap around); each band is
// one product and one inverse transform, as long as the response.
class OctaveFilterBank {
 public:
  OctaveFilterBank(std::span<const float> x, double rate);
  // The band around `centre`; `reversed`: filtered backwards in time (the filter's
  // response mirrored), so that its ringing precedes what it filters instead of lengthening
  // the decay.
  std::vector<double> Band(double centre, bool reversed = false) const;

 private:
  std::size_t length_;
  double rate_;
  int size_;
  std::vector<float> re_, im_;
};

}  // namespace vorn
