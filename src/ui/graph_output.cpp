#include "ui/graph_output.h"

#include <QPrintDialog>

#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "graph/page_output.h"
#include "ui/file_errors.h"

namespace vorn {

namespace {

std::function<bool(QPrinter&)>& Chooser() {
  static std::function<bool(QPrinter&)> chooser;
  return chooser;
}

}  // namespace

QPrinter& SharedPrinter() {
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
  printer.setPageOrientation(QPageLayout::Landscape);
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
  const bool mono = e.black_and_white && format == PictureFormat::Bmp;
  ShowingFileErrors([&] {
    if (graph1 && !e.graph1_path.empty()) graph1->RenderTo(format, mono, e.graph1_path, texts);
    if (graph2 && !e.graph2_path.empty()) graph2->RenderTo(format, mono, e.graph2_path, texts);
  });
}

void ImportMainCurve(TAudioGraph& graph, const std::string& path) {
  if (!graph.ImportTextCurve(path)) return;
  graph.MainInput = graph.ImportRecord;
  graph.LeftLabel = UnitName(graph.ImportRecord.UnitCode);
  graph.RedrawCurves();
}

void PrintGraphs(bool want1, bool want2, TAudioGraphBase* graph1, TAudioGraphBase* graph2,
                 const TPageTexts& texts) {
  std::vector<TPrintJob> jobs;
  if (want1 && graph1) jobs.push_back({graph1, texts});
  if (want2 && graph2) jobs.push_back({graph2, texts});
  if (jobs.empty()) return;
  if (!PrintPages(SharedPrinter(), jobs))
    ShowMessage("The printer could not print the graph.", "ERROR");
}

}  // namespace vorn
