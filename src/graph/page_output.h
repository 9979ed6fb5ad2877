#pragma once
// Pages on the printer and in picture files: each page asked for becomes one landscape page
// of the printer's page size, drawn by the same painter as the picture exports. A graph's
// page is its PaintPage; a window with a drawing of its own (the waterfall) gives the
// drawing inside the frame and PaintPageAround adds the texts, frame and brand box.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graph/graph_style.h"
#include "graph/model/geometry.h"
#include "graph/model/print_page.h"

class QPainter;
class QPrinter;

namespace vorn {

class TAudioGraphBase;

// Draws a whole page of w x h in the colours given.
using PagePainter = std::function<void(QPainter& p, int w, int h, const TGraphPalette& pal)>;
// Draws a plot inside the page's frame (labels in the painter's font, the page font).
using PlotPainter = std::function<void(QPainter& p, const TPlotRect& plot)>;

// A graph's page (its PaintPage with these texts).
PagePainter GraphPage(TAudioGraphBase* graph, const TPageTexts& texts);

// The page texts the print switches allow, the frame with `plot` drawn in it and the brand
// box, over a w x h page in the colours `pal` (page_painter.cpp). `wide_right`: the plot
// reaches W/32 further right.
void PaintPageAround(QPainter& p, int w, int h, const TPageTexts& texts, const TGraphPalette& pal,
                     bool wide_right, const PlotPainter& plot);

// Writes a page to a picture file of 1024 x 768 in the printing colours; `mono` draws it in
// black on white (and a bitmap with 1 bit per pixel). `title` names SVG and PDF documents.
// Throws FileError; an existing file stays as it was when writing fails.
void RenderPageTo(PictureFormat format, bool mono, const std::filesystem::path& path,
                  const std::string& title, const PagePainter& page);

// Prints the pages as one document on `printer` (set to landscape here), one page each.
// False when the printer could not start the document.
bool PrintPainted(QPrinter& printer, const std::vector<PagePainter>& pages);

struct TPrintJob {
  TAudioGraphBase* graph = nullptr;
  TPageTexts texts;
};

// Prints the pages as one document on `printer` (set to landscape here), one page per
// job. False when the printer could not start the document.
bool PrintPages(QPrinter& printer, const std::vector<TPrintJob>& pages);

}  // namespace vorn
