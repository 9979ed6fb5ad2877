// The analyser window's pictures, pages and imported reference curves.
#include "fft/fft_analyser.h"
#include "fft/ui/fft_main_form.h"
#include "graph/audio_graph.h"
#include "ui/graph_output.h"

namespace vorn {

TPageTexts TFFTMainForm::PageTexts() const {
  const FftAnalyser& a = FftProcess();
  return WindowPageTexts(*this, StatusInfoText().toStdString(), FftNotes(), a.file_name,
                         a.Running().Date);
}

void TFFTMainForm::ExportPicture(const PictureExport& e) {
  ExportGraphPictures(e, graph1_, SecondGraphVisible() ? graph2_ : nullptr, PageTexts());
}

void TFFTMainForm::Print(bool graph1, bool graph2) {
  PrintGraphs(graph1, graph2, graph1_, SecondGraphVisible() ? graph2_ : nullptr, PageTexts());
}

void TFFTMainForm::ImportCurve(const std::string& path) {
  ImportMainCurve(*graph1_, path);
}

}  // namespace vorn
