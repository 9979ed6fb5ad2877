#include "graph/raster_lines.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graph_test_support.h"

namespace vorn {
namespace {

class RasterLinesTest : public test::WithApp, public ::testing::Test {
 protected:
  RasterLinesTest() : img(40, 30, QImage::Format_RGB32) { img.fill(Qt::black); }

  // Rows of column x that carry any of the line's colour.
  std::vector<int> LitRows(int x) const {
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
      if (img.pixelColor(x, y) != QColor(Qt::black)) rows.push_back(y);
    return rows;
  }

  QImage img;
};

TEST_F(RasterLinesTest, FlatLinesCoverWholeRowsOfTheirWidth) {
  const QPoint pts[] = {{5, 10}, {20, 10}, {35, 10}};
  {
    QPainter p(&img);
    TRasterLines lines(p);
    ASSERT_TRUE(lines.Direct());
    lines.AaPolyline(pts, 3, Qt::white, img.rect());
  }
  EXPECT_EQ(LitRows(20), std::vector<int>{10});
  EXPECT_EQ(img.pixelColor(20, 10), QColor(Qt::white));
  EXPECT_EQ(LitRows(4), std::vector<int>{});

  for (int width : {2, 3}) {
    img.fill(Qt::black);
    {
      QPainter p(&img);
      TRasterLines(p).AaWidePolyline(pts, 3, Qt::white, width, img.rect());
    }
    // Width 2 straddles the row edge above the points (as a painter draws it); width 3 is
    // centred on them.
    const std::vector<int> want = width == 2 ? std::vector<int>{9, 10} : std::vector{9, 10, 11};
    EXPECT_EQ(LitRows(20), want) << width;
    for (int y : want) EXPECT_EQ(img.pixelColor(20, y), QColor(Qt::white)) << width;
  }
}

TEST_F(RasterLinesTest, DiagonalCoverageSumsToOneAndClipHolds) {
  const QPoint pts[] = {{0, 0}, {20, 10}};
  {
    QPainter p(&img);
    TRasterLines(p).AaPolyline(pts, 2, Qt::white, QRect(0, 0, 15, 30));
  }
  // At x = 5 the exact line is at y = 2.5: two pixels share it half and half.
  EXPECT_EQ(LitRows(5), (std::vector<int>{2, 3}));
  EXPECT_NEAR(img.pixelColor(5, 2).red() + img.pixelColor(5, 3).red(), 255, 2);
  EXPECT_TRUE(LitRows(16).empty());  // outside the clip
}

}  // namespace
}  // namespace vorn
