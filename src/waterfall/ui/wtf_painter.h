#pragma once
// Draws the three-dimensional waterfall: the sunken frame, the outline of the plot box, the
// level, depth and frequency scales, the slices from the farthest (M) to the nearest (0) as
// filled polygons so nearer slices hide farther ones, and the marker in XOR mode. The same
// drawing serves the window's off-screen bitmap, printing and the benchmark.

#include <QColor>
#include <optional>
#include <vector>

#include "graph/graph_style.h"
#include "graph/model/print_page.h"
#include "waterfall/waterfall_geometry.h"

class QImage;
class QPainter;

namespace vorn {

struct WaterfallPicture {
  TWtfSettings settings;                              // the working record
  const std::vector<TCurveRecord>* curves = nullptr;  // nullptr or empty: axes only
  // Per slice, the frequency below which it holds no valid point (drawn on its base); empty:
  // every point is drawn.
  std::vector<double> lowest_valid;
  std::optional<WaterfallMarker> marker;
};

// The plot box, the scales and the slices inside the geometry's frame, labels in the
// painter's font; no frame and no marker (those are the window's).
void PaintWaterfall(QPainter& p, const WaterfallGeometry& g, const WaterfallPicture& pic,
                    const TGraphPalette& colours);

// The waterfall as a printed or exported page of w x h: the page texts, frame and brand box
// of every graph page around the drawing, without the marker.
void PaintWaterfallPage(QPainter& p, int w, int h, const TPageTexts& texts,
                        const TGraphPalette& colours, const WaterfallPicture& pic);

// Draws into `image` (an RGB32 image, the whole client area), face being the colour of
// the window around the frame.
void DrawWaterfall(QImage& image, const WaterfallGeometry& g, const WaterfallPicture& pic,
                   const TGraphPalette& colours, QColor face);

}  // namespace vorn
