#pragma once
// What the frequency and the time graph have in common: the toolbar panel with its Y-scale
// and zoom groups, the plot rectangle of the last paint, the cursor line and the zoom drag
// between a press and a release on the plot.

#include <array>
#include <filesystem>

#include "graph/audio_frame.h"
#include "graph/graph_style.h"
#include "graph/model/geometry.h"
#include "graph/model/print_page.h"
#include "graph/model/scale_actions.h"

class QToolButton;

namespace vorn {

class TAudioGraphBase : public TAudioFrame {
  Q_OBJECT
 public:
  enum GraphMode : int { kModeCursor = 0, kModeZoom = 1 };

  void ShowScaleButtons(bool on);
  void ShowZoomButtons(bool on);

  void MoveCurveUp() { ScaleButton(kMoveCurveUp); }
  void MoveCurveDown() { ScaleButton(kMoveCurveDown); }
  void ExpandScale() { ScaleButton(kExpandScale); }
  void CompressScale() { ScaleButton(kCompressScale); }

  // Toolbar actions, also reachable through the toolbar buttons.
  virtual void ZoomInClicked() = 0;
  virtual void ZoomOutClicked() = 0;

  // Draws the graph as it stands into `p` over a w x h area with the given colours, as
  // pages and exports need it; the screen canvas is drawn the same way.
  virtual void Render(QPainter& p, int w, int h, const TGraphPalette& pal, bool with_frame) = 0;
  // Axes, grid, labels and curves inside `plot`, labels in the painter's font.
  virtual void RenderPlot(QPainter& p, const TPlotRect& plot, const TGraphPalette& pal) = 0;

  // The graph as a page of w x h (a printed page, an exported picture): the page texts the
  // print switches allow, the frame with the graph in it and the brand box, in the
  // printing colours `pal` (page_painter.cpp).
  void PaintPage(QPainter& p, int w, int h, const TPageTexts& texts, const TGraphPalette& pal);
  // Writes the page to a picture file of 1024 x 768 (page_output.cpp); `mono` draws it in
  // black on white (and a bitmap with 1 bit per pixel). Throws FileError; an existing file
  // stays as it was when writing fails.
  void RenderTo(PictureFormat format, bool mono, const std::filesystem::path& path,
                const TPageTexts& texts);

  TPlotRect Plot() const { return plot_; }

  bool ScaleGroup = true, ZoomGroup = true;
  bool Zoomed = false;
  int Mode = kModeCursor;

  QToolButton* ScaleToolButton(int action) const { return scale_buttons_[action]; }
  QToolButton* ZoomInButton() const { return zoom_in_; }
  QToolButton* ZoomOutButton() const { return zoom_out_; }
  bool CursorShown() const { return cursor_shown_; }

 protected:
  explicit TAudioGraphBase(QWidget* owner);

  // Creates the toolbar panel at (x, 3) with the four Y-scale buttons and the zoom pair;
  // the graph adds its own buttons to panel_ after them.
  void BuildScaleZoomButtons(int panel_x);
  // Shows the Y-scale and zoom buttons as their groups say.
  void ShowScaleZoomGroups();
  // Applies the group flags to the toolbar.
  virtual void LayoutToolbar() = 0;
  // A page's plot reaches W/32 further right (the frequency graph without right scale).
  virtual bool WidePageRight() const { return false; }
  // Brings the drawn records up to date before a page is drawn.
  virtual void PreparePage() {}
  // Performs a Y-scale action and tells the owner.
  virtual void ScaleButton(ScaleAction a) = 0;
  void WheelAction(int action) override { ScaleButton(static_cast<ScaleAction>(action)); }
  // The panel takes the background colour, the glyphs the variant that shows on it.
  void ColourPanel(const TGraphPalette& pal);

  // Starts a rendering: the sunken frame on screen, a plain background elsewhere.
  void PaintBackground(QPainter& p, int w, int h, const QColor& background, bool with_frame);
  // The dotted cursor line (when `cursor`) and the zoom start and end lines.
  void PaintMarkers(QPainter& p, const TGraphPalette& pal, bool cursor);
  // Pixel row of value v on a scale from min to max, kept inside the plot.
  int ValueRow(float v, float max, float min) const;

  // Common start of a left press: false when the control has no plot to click on.
  bool BeginPress(QPoint pos);
  // Zoom drag: starts at column x (kept on the plot), follows the mouse, ends.
  void StartZoomDrag(int x);
  void FollowZoomDrag(int x);
  void EndZoomDrag();
  // The axis value a zoom drag starting at plot column px starts from.
  virtual float ZoomStartValue(int px) const = 0;
  // Zoom In toggled: zoom mode while the button is down, cursor mode otherwise.
  bool ArmZoom();

  TPlotRect plot_;
  bool cursor_shown_ = false;
  int cursor_x_ = 0;
  bool zoom_pressed_ = false;
  float zoom_start_ = 0;
  int zoom_start_px_ = 0, zoom_end_px_ = 0;

  QWidget* panel_ = nullptr;
  std::array<QToolButton*, 4> scale_buttons_{};
  QToolButton* zoom_in_ = nullptr;
  QToolButton* zoom_out_ = nullptr;
};

}  // namespace vorn
