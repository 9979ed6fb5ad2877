#include "graph/audio_graph_lin.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <cmath>
#include <vector>

#include "files/window_messages.h"
#include "graph/model/colour_scheme.h"
#include "graph_test_support.h"
#include "test_support.h"

namespace vorn {
namespace {

class AudioGraphLinTest : public test::WithApp, public ::testing::Test {
 protected:
  AudioGraphLinTest() : samples(960) {
    ApplyColourScheme(InitialColourSets(), kSchemeDefault);
    ApplyLineWidths(1, 1);
    // 20 ms at 48 kHz: a ramp from 0 to 0.959 (sample i holds i / 1000).
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i) / 1000;
    owner.resize(900, 400);
    owner.show();
    graph = new TAudioGraphLin(&owner);
    graph->show();
    graph->SampleData = samples.data();
    graph->SampleCount = static_cast<int>(samples.size());
    graph->DataTime0 = 0;
    graph->DataTime1 = 20;
    graph->TimeMin = graph->DefaultTimeMin = 0;
    graph->TimeMax = graph->DefaultTimeMax = 10;
    graph->WindowStart = 0;
    graph->WindowStop = 959;
    graph->Redraw();
    log.Attach(*graph);
  }

  int XOfTime(float t) const {
    const TPlotRect p = graph->Plot();
    return p.Left + static_cast<int>(std::lround(t / 10.0 * p.Width));
  }

  std::vector<float> samples;
  QWidget owner;
  TAudioGraphLin* graph;
  test::MessageLog log;
};

TEST_F(AudioGraphLinTest, ScaleButtons) {
  struct Case {
    int action;
    TScaleLimits want;
  };
  for (const Case& c : {Case{kExpandScale, {-0.5f, 0.5f, 1}}, Case{kCompressScale, {-2, 2, 4}},
                        Case{kMoveCurveUp, {-1.2f, 0.8f, 2}}}) {
    graph->YMin = -1;
    graph->YMax = 1;
    graph->YSpan = 2;
    QTest::mouseClick(graph->ScaleToolButton(c.action), Qt::LeftButton);
    EXPECT_FLOAT_EQ(graph->YMin, c.want.Min) << c.action;
    EXPECT_FLOAT_EQ(graph->YMax, c.want.Max) << c.action;
    EXPECT_FLOAT_EQ(graph->YSpan, c.want.Span) << c.action;
    EXPECT_EQ(log.messages.back(), std::make_pair(int{WM_GRAPH_SCALE}, c.action));
  }
  // An owner-scaled graph only tells its owner.
  graph->OwnerScaled = true;
  QTest::mouseClick(graph->ScaleToolButton(kExpandScale), Qt::LeftButton);
  EXPECT_FLOAT_EQ(graph->YSpan, 2);
  EXPECT_EQ(log.messages.size(), 4u);
}

TEST_F(AudioGraphLinTest, ShortZoomNearHalfAMillisecondOpensZeroToTwo) {
  QTest::mouseClick(graph->ZoomInButton(), Qt::LeftButton);
  EXPECT_TRUE(graph->ReadoutSuppressed);
  const int y = graph->Plot().Top + 30;
  test::Drag(*graph, {XOfTime(0.4f), y}, {XOfTime(0.6f), y});
  EXPECT_FLOAT_EQ(graph->TimeMin, 0);
  EXPECT_FLOAT_EQ(graph->TimeMax, 2);
  EXPECT_TRUE(graph->Zoomed);
  EXPECT_FALSE(graph->ZoomInButton()->isChecked());
  EXPECT_FALSE(graph->ReadoutSuppressed);
  EXPECT_EQ(log.messages, (std::vector<std::pair<int, int>>{{WM_GRAPH_XRANGE, 0}}));

  // A longer drag, leftwards, takes the range as dragged.
  graph->TimeMin = 0;
  graph->TimeMax = 10;
  QTest::mouseClick(graph->ZoomInButton(), Qt::LeftButton);
  test::Drag(*graph, {XOfTime(7), y}, {XOfTime(3), y});
  EXPECT_NEAR(graph->TimeMin, 3, 0.02);
  EXPECT_NEAR(graph->TimeMax, 7, 0.02);

  QTest::mouseClick(graph->ZoomOutButton(), Qt::LeftButton);
  EXPECT_FLOAT_EQ(graph->TimeMin, 0);
  EXPECT_FLOAT_EQ(graph->TimeMax, 10);
  EXPECT_FALSE(graph->Zoomed);
}

TEST_F(AudioGraphLinTest, CursorReadoutsAndWindowMarkers) {
  const int y = graph->Plot().Top + 30;
  const int x = XOfTime(5);
  const float t = graph->TimeAt(x);
  test::SendMouse(*graph, QEvent::MouseButtonPress, {x, y});
  test::SendMouse(*graph, QEvent::MouseButtonRelease, {x, y}, Qt::NoButton);
  EXPECT_TRUE(graph->CursorShown());  // stays after release
  const int i = static_cast<int>(std::lround(t / 20.0 * 960));
  EXPECT_EQ(graph->TimeText.Text, QString::number(t, 'f', 5) + QStringLiteral(" ms"));
  EXPECT_EQ(graph->DistanceText.Text,
            QString::number(t / 1000.0f * 344.0f, 'f', 5) + QStringLiteral(" m"));
  EXPECT_EQ(graph->ValueText.Text, QString::number(samples[i], 'f', 3));

  QTest::mouseClick(graph->WindowButton(0), Qt::LeftButton);  // Set Start Window
  EXPECT_EQ(graph->WindowStart, i);
  EXPECT_EQ(log.messages.back(), std::make_pair(int{WM_GRAPH_WINDOW}, 0));
  // A stop at or before the start is refused.
  const std::size_t sent = log.messages.size();
  QTest::mouseClick(graph->WindowButton(1), Qt::LeftButton);
  EXPECT_EQ(graph->WindowStop, 959);
  EXPECT_EQ(log.messages.size(), sent);
  QTest::mouseClick(graph->WindowButton(2), Qt::LeftButton);  // Init Window
  EXPECT_EQ(graph->WindowStart, 0);
  EXPECT_EQ(graph->WindowStop, 959);

  // Zoomed out beyond the data, a stop marker at the far right stays on the last sample.
  graph->TimeMax = 40;
  graph->Redraw();
  const int right = graph->Plot().Right - 2;
  test::SendMouse(*graph, QEvent::MouseButtonPress, {right, y});
  test::SendMouse(*graph, QEvent::MouseButtonRelease, {right, y}, Qt::NoButton);
  QTest::mouseClick(graph->WindowButton(1), Qt::LeftButton);
  EXPECT_EQ(graph->WindowStop, 959);
  graph->TimeMax = 10;

  // The window part is drawn in the main-curve colour (aqua), the rest in overlay 1 (red);
  // antialiasing blends both into the navy background, so look for the dominant channel.
  graph->WindowStart = 240;  // 5 ms
  graph->WindowStop = 480;   // 10 ms, past the visible end
  graph->Redraw();
  const QImage img = graph->Canvas();
  auto column_has = [&](int cx, auto pred) {
    for (int yy = graph->Plot().Top + 1; yy < graph->Plot().Bottom; ++yy)
      if (pred(img.pixelColor(cx, yy))) return true;
    return false;
  };
  auto aqua = [](QColor c) { return c.green() > 120 && c.red() < 40; };
  auto red = [](QColor c) { return c.red() > 120 && c.green() < 40; };
  EXPECT_TRUE(column_has(XOfTime(7) + 3, aqua));
  EXPECT_FALSE(column_has(XOfTime(7) + 3, red));
  EXPECT_TRUE(column_has(XOfTime(2) + 3, red));
  EXPECT_FALSE(column_has(XOfTime(2) + 3, aqua));
}

TEST_F(AudioGraphLinTest, WindowButtonsNeedADrawnCurve) {
  graph->SampleData = nullptr;
  graph->Redraw();
  EXPECT_FALSE(graph->CurveDrawn);
  graph->WindowStart = 5;
  QTest::mouseClick(graph->WindowButton(2), Qt::LeftButton);
  EXPECT_EQ(graph->WindowStart, 5);
  EXPECT_TRUE(log.messages.empty());
}

// The time labels thin out by the room they need: every division on a wide graph, every
// 2nd, 5th or 10th on narrower ones, the unit between the last two; no two texts meet.
TEST_F(AudioGraphLinTest, TimeLabelsThinOutByTheRoomTheyNeed) {
  graph->TimeMin = 0;
  graph->TimeMax = 1365;  // labels of up to four digits
  struct Case {
    int width;
    std::size_t labels;  // values and the unit
  };
  for (const Case c :
       {Case{900, 12}, Case{420, 7}, Case{230, 4}, Case{150, 3}, Case{120, 2}, Case{80, 1}}) {
    graph->resize(c.width, 300);
    (void)graph->Canvas();
    const std::vector<TAudioGraphLin::AxisLabel> l = graph->TimeAxisLabels();
    EXPECT_EQ(l.size(), c.labels) << c.width;
    for (std::size_t i = 0; i < l.size(); ++i)
      for (std::size_t j = i + 1; j < l.size(); ++j)
        EXPECT_FALSE(l[i].rect.intersects(l[j].rect))
            << c.width << ": " << l[i].text.toStdString() << " meets " << l[j].text.toStdString();
    ASSERT_GE(l.size(), 1u);
    EXPECT_EQ(l.front().text, "0") << c.width;
    if (l.size() < 2) continue;
    // The last division keeps its label, the unit after it while there is room.
    EXPECT_EQ(l[l.size() - (l.size() > 2 ? 2 : 1)].text, "1365") << c.width;
    if (l.size() > 2) {
      EXPECT_EQ(l.back().text, "ms") << c.width;
    }
  }
}

TEST_F(AudioGraphLinTest, StateFileRoundTripsExactly) {
  graph->YMin = -0.5f;
  graph->YMax = 0.5f;
  graph->YSpan = 1;
  graph->TimeMax = 4;
  graph->Zoomed = true;
  graph->WindowStart = 12;
  graph->Redraw();
  test::TempDir dir;
  graph->SaveState(dir / "t.grf");
  QWidget owner2;
  owner2.resize(500, 300);
  owner2.show();
  TAudioGraphLin* other = new TAudioGraphLin(&owner2);
  other->show();
  other->LoadState(dir / "t.grf");
  EXPECT_EQ(other->SampleData, nullptr);  // the owner attaches its own buffer
  EXPECT_EQ(other->SampleCount, 960);
  EXPECT_TRUE(other->CurveDrawn);
  other->SaveState(dir / "u.grf");
  EXPECT_EQ(ReadFileBytes(dir / "u.grf"), ReadFileBytes(dir / "t.grf"));
  EXPECT_EQ(other->State(), graph->State());
  // Painting without the buffer draws no curve and reads no memory.
  other->Redraw();
  EXPECT_FALSE(other->CurveDrawn);
}

}  // namespace
}  // namespace vorn
