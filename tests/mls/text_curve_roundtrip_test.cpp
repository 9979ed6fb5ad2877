// The program's own frequency-response text export, read back as a reference curve.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "graph/model/text_curve.h"
#include "mls/mls_export.h"
#include "mls/mls_views.h"

namespace vorn {
namespace {

TEST(TextCurveRoundTrip, OwnExportReadsBackWithin0p01Db) {
  const int n = 16384;
  MlsDocument d;
  d.settings.Size = n;
  d.settings.Rate = 48000;
  d.settings.WindowStop = n - 1;
  d.settings.Smoothing = 0;
  d.arrays.Resize(n);
  // A second-order low-pass at 2 kHz with Q 2: a peak, then 40 dB per decade.
  for (int k = 0; k < n; ++k) {
    const double f = std::min(k, n - k) * 48000.0 / n;
    const std::complex<double> s(0.0, f / 2000.0);
    const std::complex<double> h = 1.0 / (s * s + s / 2.0 + 1.0);
    d.arrays.spectrum_re[k] = static_cast<float>(h.real());
    d.arrays.spectrum_im[k] = static_cast<float>(k <= n / 2 ? h.imag() : -h.imag());
  }
  const TCurveRecord shown =
      MagnitudeCurve(d.arrays.spectrum_re, d.arrays.spectrum_im, ViewContextFor(d.settings)).curve;
  const std::string text = MlsExportText(d, 0, 3, {});  // all 2048 points
  const auto r = ParseTextCurve(text, 0);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->UnitCode, kUnitDbv);
  EXPECT_NEAR(r->FirstX, shown.FirstX, 0.006);
  // The shown curve at any frequency, interpolated between its points in log frequency.
  const double span = std::log(static_cast<double>(shown.LastX) / shown.FirstX);
  auto shown_at = [&](double f) {
    const double pos = std::log(f / shown.FirstX) / span * kCurvePoints;
    const int i = std::clamp(static_cast<int>(pos), 0, kCurvePoints - 2);
    const double t = pos - i;
    return shown.Points[i] * (1.0 - t) + shown.Points[i + 1] * t;
  };
  double worst = 0;
  const double step = std::log(static_cast<double>(r->LastX) / r->FirstX) / kCurvePoints;
  for (int j = 0; j < kCurvePoints; ++j) {
    const double f = r->FirstX * std::exp(step * j);
    worst = std::max(worst, std::abs(r->Points[j] - shown_at(f)));
  }
  EXPECT_LT(worst, 0.01);
}

}  // namespace
}  // namespace vorn
