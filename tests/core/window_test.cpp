/*
 * Checks the window tables built by MakeWindow: every kind from Hanning to FlatTop is scaled to a
 * mean square of one, Hanning and Bartlett have their exact shapes, and the rectangular kind and
 * kind 6 leave the buffer as it was. Also checks that PrepareTransform sizes the shared transform
 * buffers and that the two-argument MakeWindow fills their window table.
 */
#include "core/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/transform_buffers.h"

namespace vorn {
namespace {

TEST(WindowTest, EveryWindowHasUnitMeanSquare) {
  for (int N : {1024, 4095, 65536}) {
    // The loop relies on the kinds from kWindowHanning to kWindowFlatTop being consecutive
    // numbers.
    for (int kind = kWindowHanning; kind <= kWindowFlatTop; ++kind) {
      std::vector<float> w(N);
      MakeWindow(kind, N, w.data());
      double ms = 0;
      for (float v : w) ms += double(v) * v;
      ms /= N;
      EXPECT_NEAR(ms, 1.0, 0.002) << WindowName(kind) << " N=" << N;
    }
  }
}

TEST(WindowTest, HanningShape) {
  const int N = 1025;
  std::vector<float> w(N);
  MakeWindow(kWindowHanning, N, w.data());
  EXPECT_NEAR(w[0], 0, 1e-7);
  EXPECT_NEAR(w[N - 1], 0, 1e-7);
  EXPECT_FLOAT_EQ(w[N / 2], 1.6333f);
  EXPECT_EQ(*std::max_element(w.begin(), w.end()), w[N / 2]);
  std::vector<float> b(N);
  MakeWindow(kWindowBartlett, N, b.data());
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[N - 1], 0);
  // Bartlett rises linearly from zero, so sample 511 is 511 × 3.4636 / 1024.
  EXPECT_FLOAT_EQ(b[N / 2 - 1], (N / 2 - 1) * 3.4636f / (N - 1));
}

TEST(WindowTest, RectangularWritesNothing) {
  std::vector<float> w(64, 7.0f);
  MakeWindow(kWindowRectangular, 64, w.data());
  MakeWindow(6, 64, w.data());
  EXPECT_EQ(w, std::vector<float>(64, 7.0f));
  EXPECT_EQ(std::string(WindowName(kWindowRectangular)), "Rectangular");
  EXPECT_EQ(std::string(WindowName(kWindowFlatTop)), "FlatTop");
}

TEST(WindowTest, SharedTableFollowsPreparedSize) {
  PrepareTransform(512);
  const TransformBuffers& b = SharedTransform();
  EXPECT_EQ(b.N, 512);
  EXPECT_EQ(b.Capture.size(), 32768u);
  // After PrepareTransform(512), HalfSin has N/4 entries and FullCos has N/2.
  EXPECT_EQ(b.HalfSin.size(), 128u);
  EXPECT_EQ(b.FullCos.size(), 256u);
  EXPECT_EQ(b.HalfSin[64], 1.0f);  // sin(2 pi 64/256)
  EXPECT_EQ(b.FullCos[0], 1.0f);
  // Without an output buffer the window goes into the shared WindowTable, which must equal a
  // separately built one.
  MakeWindow(kWindowHamming, 512);
  std::vector<float> w(512);
  MakeWindow(kWindowHamming, 512, w.data());
  EXPECT_EQ(b.WindowTable, w);
  EXPECT_EQ(CaptureSamplesFor(16384), 65536);
  EXPECT_EQ(CaptureSamplesFor(65536), 262144);
}

}  // namespace
}  // namespace vorn
