#include <gtest/gtest.h>

#include <cmath>

#include "waterfall/waterfall_geometry.h"

namespace vorn {
namespace {

TEST(WaterfallGeometry, PlotAndSliceSpacing) {
  // 800 x 600 client, toolbar 30, status bar 28, 30 spectra: plot 472 high (a multiple of
  // 8), dy = 472 / 60 = 7, dx = 3, Wf = 690 - 90, Hf = 262 rounded down to 260.
  const WaterfallGeometry g = ComputeGeometry(800, 600, 30, 28, 30);
  EXPECT_EQ(g.x0, 55);
  EXPECT_EQ(g.x1, 745);
  EXPECT_EQ(g.yt, 55);
  EXPECT_EQ(g.W, 690);
  EXPECT_EQ(g.PlotHeight, 472);
  EXPECT_EQ(g.dy, 7);
  EXPECT_EQ(g.dx, 3);
  EXPECT_EQ(g.Wf, 600);
  EXPECT_EQ(g.Hf, 260);
  EXPECT_EQ(g.H, 470);
  EXPECT_EQ(g.yb, 525);
  // Many spectra in a low plot: the step stays 2 pixels, the front plane positive.
  const WaterfallGeometry low = ComputeGeometry(400, 200, 30, 28, 60);
  EXPECT_EQ(low.dy, 2);
  EXPECT_EQ(low.dx, 1);
  EXPECT_EQ(low.PlotHeight, 72);
  EXPECT_GE(low.Hf, 4);
  EXPECT_EQ(low.H, 60 * 2 + low.Hf);
  EXPECT_LT(low.PlotHeight, 120);
}

TEST(WaterfallGeometry, PointsOfASlice) {
  const WaterfallGeometry g = ComputeGeometry(800, 600, 30, 28, 30);
  EXPECT_EQ(SliceY(g, 0, 0.0f, 0.0f, 40), 525 - 260);    // the top plane
  EXPECT_EQ(SliceY(g, 0, -10.0f, 0.0f, 40), 330);        // a quarter of the span down
  EXPECT_EQ(SliceY(g, 0, -40.0f, 0.0f, 40), 525);        // the base
  EXPECT_EQ(SliceY(g, 0, -90.0f, 0.0f, 40), 525);        // below the span: on the base
  EXPECT_EQ(SliceY(g, 30, 100.0f, 0.0f, 40), g.yt + 3);  // above the plot: at its top
  EXPECT_EQ(SliceY(g, 2, -40.0f, 0.0f, 40), 525 - 14);   // slice 2's base
  EXPECT_EQ(SliceY(g, 0, std::nanf(""), 0.0f, 40), 525);
  EXPECT_EQ(FrequencyOffset(g, 20.0, 20.0, 22339.2), 0);
  EXPECT_EQ(FrequencyOffset(g, 22339.2, 20.0, 22339.2), 600);

  TWtfSettings w;
  TCurveRecord c;
  c.FirstX = 20.0f;
  c.LastX = 22339.2f;
  c.Points.fill(-10.0f);
  const auto pts = SlicePolygon(g, c, 1, w, 0.0);
  ASSERT_EQ(pts.size(), 2048u + 2u);
  EXPECT_EQ(pts.front().x, 55 + 0 + 3);
  EXPECT_EQ(pts.front().y, 330 - 7);
  EXPECT_EQ(pts[pts.size() - 2].y, 525 - 7);  // closed at the base
  EXPECT_EQ(pts.back().x, pts.front().x);
  // Below the slice's lowest valid frequency the points lie on the base.
  const auto cut = SlicePolygon(g, c, 0, w, 1000.0);
  EXPECT_EQ(cut[0].y, 525);
  EXPECT_EQ(cut[2000].y, 330);
  // A range narrower than the curve's: the points outside it are left out.
  w.StartFreq = 100.0f;
  w.StopFreq = 1000.0f;
  const auto narrow = SlicePolygon(g, c, 0, w, 0.0);
  EXPECT_LT(narrow.size(), 700u);
  EXPECT_GE(narrow.front().x, 55);
  EXPECT_LE(narrow[narrow.size() - 3].x, 55 + 600);
}

TEST(WaterfallGeometry, AxisTicks) {
  const WaterfallGeometry g = ComputeGeometry(800, 600, 30, 28, 30);
  TWtfSettings w;
  w.ZTop = 10.0f;
  const auto level = LevelTicks(g, w);
  ASSERT_EQ(level.size(), 5u);
  EXPECT_EQ(level[0].label, "10");
  EXPECT_EQ(level[4].label, "-30");
  EXPECT_EQ(level[1].y, 525 - 260 + 65);
  w.ZStep = 2.0f;
  const auto depth = DepthTicks(g, w);
  ASSERT_EQ(depth.size(), 4u);
  EXPECT_EQ(depth[0].label, "0.00");
  EXPECT_EQ(depth[3].label, "60.00");
  EXPECT_EQ(depth[0].x, 745);
  EXPECT_EQ(depth[0].y, 55 + 260);
  EXPECT_EQ(depth[3].x, 745 - 90);
  EXPECT_EQ(depth[3].y, 525);
  w.Mode = kWtfFile;
  w.ZStart = 5.0f;
  const auto set_depth = DepthTicks(g, w);
  ASSERT_EQ(set_depth.size(), 3u);
  EXPECT_EQ(set_depth[1].label, "35.00");
  const auto freq = FrequencyTicks(g, w);
  std::vector<std::string> labels;
  for (const auto& t : freq)
    if (!t.label.empty()) labels.push_back(t.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"20", "100", "1k", "10k", "20k"}));
  EXPECT_EQ(freq.size(), 1u + 7u + 9u + 9u + 2u);  // f_lo; 30..90; 100..900; 1k..9k; 10k, 20k
}

TEST(WaterfallGeometry, MarkerMovesSpanStepsAndReadout) {
  const WaterfallGeometry g = ComputeGeometry(800, 600, 30, 28, 30);
  WaterfallMarker m{30, 50};
  EXPECT_EQ(MoveMarker(m, 30, true).s, 30);  // at slice M, up stays M
  EXPECT_EQ(MoveMarker(m, 30, false).s, 29);
  EXPECT_EQ(MoveMarker({0, 50}, 30, false).s, 0);
  EXPECT_EQ(MarkerAtX(g, {2, 0}, 55 + 6 + 100).p, 100);
  EXPECT_EQ(MarkerAtX(g, {2, 0}, 0).p, 0);
  EXPECT_EQ(MarkerAtX(g, {2, 0}, 5000).p, 598);

  EXPECT_EQ(ExpandedSpan(20), 20);
  EXPECT_EQ(ExpandedSpan(40), 20);
  EXPECT_EQ(ExpandedSpan(80), 40);
  EXPECT_EQ(CompressedSpan(80), 80);
  EXPECT_EQ(CompressedSpan(20), 40);

  TWtfSettings w;
  std::vector<TCurveRecord> curves(31);
  for (auto& c : curves) {
    c.FirstX = 20.0f;
    c.LastX = 22339.2f;
    c.Points.fill(-12.345f);
  }
  EXPECT_EQ(MarkerReadout(g, w, curves, {15, 300}), " Marker:  15.0ms  668.4Hz  -12.30dB");
  curves[0].Points.fill(0.123456f);
  EXPECT_EQ(MarkerReadout(g, w, curves, {0, 100}), " Marker:  30.0ms  64.4Hz  0.12dB");
  EXPECT_STREQ(ModeStatusText(kWtfCsd), " Cumulative Spectral Decay");
  EXPECT_STREQ(ModeStatusText(kWtfEtf), " Energy Time Frequency");
  EXPECT_STREQ(ModeStatusText(kWtfFile), " File Display");
}

}  // namespace
}  // namespace vorn
