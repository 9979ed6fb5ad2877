// The sinusoidal window's pictures, pages and imported reference curves.
#include "graph/audio_graph.h"
#include "sine/ui/sin_main_form.h"
#include "ui/graph_output.h"

namespace vorn {

// Both picture export and printing use these page texts: the running settings' info text, the
// shared notes, the file name and the running settings' date.
TPageTexts TSinMainForm::PageTexts() const {
  return WindowPageTexts(*this, SinInfoText(SinProcess().running), SinNotes(), file_name_,
                         SinProcess().running.Date);
}

void TSinMainForm::ExportPicture(const PictureExport& e) {
  ExportGraphPictures(e, graph_, nullptr, PageTexts());
}

// The window has one graph, so the second flag is ignored and no second graph is passed on.
void TSinMainForm::Print(bool graph1, bool) {
  PrintGraphs(graph1, false, graph_, nullptr, PageTexts());
}

void TSinMainForm::ImportCurve(const std::string& path) {
  ImportMainCurve(*graph_, path);
}

}  // namespace vorn
