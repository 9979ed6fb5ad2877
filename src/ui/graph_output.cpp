/*
 * Sends the windows' graph pictures and prints through one shared printer. ChoosePrinter sets that
 * printer up, by the dialog or by a chooser installed with SetPrinterChooser. PrintGraphs and
 * PrintPage then build one PagePainter per page and print them, showing a box when printing fails.
 * Picture exports render inside ShowingFileErrors, so a file failure becomes a message instead of
 * an exception.
 */
#include "ui/graph_output.h"

#include <QPrintDialog>

#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "graph/overlay_box.h"
#include "graph/page_output.h"
#include "ui/file_errors.h"

namespace vorn {

namespace {

// This is a function-local static that stays empty until SetPrinterChooser installs a chooser;
// while it is empty, ChoosePrinter falls back to the dialog.
std::function<bool(QPrinter&)>& Chooser() {
  static std::function<bool(QPrinter&)> chooser;
  return chooser;
}

void PrintOrTell(const std::vector<PagePainter>& pages) {
  // With no pages (nothing asked for, or no graph), nothing is printed and no box is shown.
  if (pages.empty()) return;
  if (!PrintPainted(SharedPrinter(), pages))
    ShowMessage("The printer could not print the graph.", "ERROR");
}

// Black and white applies to bitmaps only.
bool MonoFor(const PictureExport& e) {
  return e.black_and_white && static_cast<PictureFormat>(e.format) == PictureFormat::Bmp;
}

}  // namespace

QPrinter& SharedPrinter() {
  // The printer is built once on the first call and kept for the whole process, so the user's
  // dialog choices carry over between prints. It starts landscape at high resolution.
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    p->setPageOrientation(QPageLayout::Landscape);
    p->setDocName(QStringLiteral("VORN"));
    return p;
  }();
  return *printer;
}

bool ChoosePrinter(QWidget* parent) {
  QPrinter& printer = SharedPrinter();
  // The orientation is reset to landscape before each choice, so every choice starts from
  // landscape.
  printer.setPageOrientation(QPageLayout::Landscape);
  // An installed chooser answers instead of the dialog, and its result is returned as it is.
  if (Chooser()) return Chooser()(printer);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Print"));
  return dialog.exec() == QDialog::Accepted;
}

void SetPrinterChooser(std::function<bool(QPrinter&)> chooser) {
  Chooser() = std::move(chooser);
}

TPageTexts WindowPageTexts(const QWidget& window, const std::string& settings,
                           const std::string& notes, const std::string& file_name, double date) {
  TPageTexts t;
  t.Company = GeneralSetup().General.CompanyName;
  t.Title = window.windowTitle().toStdString();
  t.Settings = settings;
  t.Notes = notes;
  t.FileName = file_name;
  t.Date = date;
  return t;
}

void ExportGraphPictures(const PictureExport& e, TAudioGraphBase* graph1, TAudioGraphBase* graph2,
                         const TPageTexts& texts) {
  const auto format = static_cast<PictureFormat>(e.format);
  const bool mono = MonoFor(e);
  // Both renders share one guard, so a FileError on graph 1 also skips graph 2.
  ShowingFileErrors([&] {
    if (graph1 && !e.graph1_path.empty()) graph1->RenderTo(format, mono, e.graph1_path, texts);
    if (graph2 && !e.graph2_path.empty()) graph2->RenderTo(format, mono, e.graph2_path, texts);
  });
}

void ImportMainCurve(TAudioGraph& graph, const std::string& path) {
  if (!graph.ImportTextCurve(path)) return;
  PlaceImportedCurve(graph, graph.ImportRecord, false);
}

void PlaceImportedCurve(TAudioGraph& graph, const TCurveRecord& curve, bool beside_measurement) {
  if (!beside_measurement) {
    graph.MainInput = curve;
    graph.LeftLabel = UnitName(curve.UnitCode);
    graph.RedrawCurves();
    return;
  }
  // Overlay slots are numbered 1 to 5 and the first empty one takes the curve; with 1 and 2
  // filled, it goes to 3.
  for (int k = 1; k <= 5; ++k) {
    if (!graph.Display[k].IsEmpty()) continue;
    // Ticked even before anything is measured: the click rule that unticks a box with no
    // main curve on screen is for the user's clicks, and would hide the import until the
    // user found and ticked it again.
    graph.Display[k] = curve;
    graph.Display[k].Shown = 1;
    graph.OverlayBox(k)->setChecked(true);
    graph.RedrawCurves();
    return;
  }
  ShowMessage("All five overlays hold curves: clear one before importing another.", "WARNING");
}

void ExportPagePicture(const PictureExport& e, const std::string& title, const PagePainter& page) {
  if (e.graph1_path.empty()) return;
  const auto format = static_cast<PictureFormat>(e.format);
  const bool mono = MonoFor(e);
  ShowingFileErrors([&] { RenderPageTo(format, mono, e.graph1_path, title, page); });
}

void PrintPage(const PagePainter& page) {
  PrintOrTell({page});
}

void PrintGraphs(bool want1, bool want2, TAudioGraphBase* graph1, TAudioGraphBase* graph2,
                 const TPageTexts& texts) {
  std::vector<PagePainter> pages;
  // Each graph that is asked for and present adds one page, so asking for both with graph2 null
  // prints one page.
  if (want1 && graph1) pages.push_back(GraphPage(graph1, texts));
  if (want2 && graph2) pages.push_back(GraphPage(graph2, texts));
  PrintOrTell(pages);
}

}  // namespace vorn
