#include "graph/model/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graph/model/scaling.h"

namespace vorn {
namespace {

TEST(Geometry, PlotRectHeightIsMadeEven) {
  // Height 300: bottom = 299 - 30 = 269, top 31, height 237 (odd) -> bottom 270, height 238.
  const TPlotRect p = FreqPlotRect(600, 300, false, true);
  EXPECT_EQ(p.Left, 51);
  EXPECT_EQ(p.Right, 574);
  EXPECT_EQ(p.Top, 31);
  EXPECT_EQ(p.Bottom, 270);
  EXPECT_EQ(p.Height, 238);
  EXPECT_EQ(p.Width, 524);
  const TPlotRect q = FreqPlotRect(600, 301, true, false);
  EXPECT_EQ(q.Right, 549);
  EXPECT_EQ(q.Top, 11);
  EXPECT_EQ(q.Bottom, 270);
  EXPECT_EQ(q.Height, 258);
}

std::vector<float> Values(const std::vector<TGridLine>& lines, bool labelled_only) {
  std::vector<float> v;
  for (const TGridLine& l : lines)
    if (!labelled_only || l.Labelled) v.push_back(l.Value);
  return v;
}

TEST(Geometry, LogGridTwentyHertzToTwentyKilohertz) {
  const TPlotRect p = FreqPlotRect(1000, 600, false, true);
  const auto lines = LogGridLines(20, 20000, p);
  std::vector<float> want;
  for (float decade : {10.0f, 100.0f, 1000.0f})
    for (int n = decade == 10.0f ? 2 : 1; n <= 9; ++n) want.push_back(n * decade);
  want.push_back(10000);
  EXPECT_EQ(Values(lines, false), want);
  EXPECT_EQ(Values(lines, true), (std::vector<float>{100, 1000, 10000}));
  EXPECT_EQ(lines.front().X, p.Left);
  // 100 Hz lies log(5) / log(1000) of the way across.
  EXPECT_EQ(lines[8].X,
            static_cast<int>(std::lround(p.Left + p.Width * std::log(5.0) / std::log(1000.0))));
  // Up to 22 kHz the line at 20 kHz is drawn and labelled.
  const auto wide = LogGridLines(20, 22000, p);
  EXPECT_FLOAT_EQ(wide.back().Value, 20000);
  EXPECT_TRUE(wide.back().Labelled);
  EXPECT_EQ(FormatFrequency(wide.back().Value), "20k");
}

TEST(Geometry, LogGridStopsNearRightEdge) {
  // 20000 lands within a pixel of the right edge and must not double the closing line.
  const TPlotRect p = FreqPlotRect(1000, 600, false, true);
  const auto lines = LogGridLines(20, 20010, p);
  EXPECT_FLOAT_EQ(lines.back().Value, 10000);
}

TEST(Geometry, PolylineReductionAndClamping) {
  const TPlotRect p = FreqPlotRect(1000, 600, false, true);
  TCurveRecord r;
  r.FirstX = 20;
  r.LastX = 20000;
  for (int i = 0; i < kCurvePoints; ++i) r.Points[i] = i < 1024 ? 0.0f : 1000.0f;
  r.Points[5] = std::nanf("");
  TCurveMapping m{kXLog, 20, 20000, p.Top + 80.0f * p.Height / 100, p.Height / 100.0f, 1};
  std::vector<TPixelPoint> pts;
  CurvePolyline(r, p, m, pts);
  ASSERT_FALSE(pts.empty());
  EXPECT_EQ(pts.front().X, p.Left);
  const int y0 = RoundToInt(m.TopY);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const int dx = pts[i].X - pts[i - 1].X, dy = std::abs(pts[i].Y - pts[i - 1].Y);
    EXPECT_TRUE(dx > 2 || dy > 2) << i;
    EXPECT_TRUE(pts[i].Y == y0 || pts[i].Y == p.Top) << pts[i].Y;
  }
  EXPECT_EQ(pts.back().Y, p.Top);  // 1000 is clamped to the plot top
  EXPECT_LE(pts.size(), static_cast<std::size_t>(p.Width / 3 + 2));
  // A curve that lies wholly above the visible range gives no points.
  r.FirstX = 30000;
  r.LastX = 40000;
  CurvePolyline(r, p, m, pts);
  EXPECT_TRUE(pts.empty());
}

}  // namespace
}  // namespace vorn
