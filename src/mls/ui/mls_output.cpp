// The MLS window's pictures, pages and imported reference curves.
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "mls/ui/mls_main_form.h"
#include "ui/graph_output.h"

namespace vorn {

TPageTexts TMlsMainForm::PageTexts() const {
  const TMlsProcess& p = MlsProcess();
  return WindowPageTexts(*this, StatusSettingsText().toStdString(), p.name_notes.Notes,
                         p.name_notes.Name, p.settings.running.Date);
}

TAudioGraphBase* TMlsMainForm::GraphInView() const {
  if (domain_ == 1) return time_;
  return freq_;
}

void TMlsMainForm::ExportPicture(const PictureExport& e) {
  ExportGraphPictures(e, GraphInView(), nullptr, PageTexts());
}

void TMlsMainForm::Print(bool graph1, bool) {
  PrintGraphs(graph1, false, GraphInView(), nullptr, PageTexts());
}

void TMlsMainForm::ImportCurve(const std::string& path) {
  ImportMainCurve(*freq_, path);
}

}  // namespace vorn
