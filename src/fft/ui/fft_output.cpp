// The analyser window's pictures, pages and imported reference curves.
#include "fft/fft_analyser.h"
#include "fft/ui/fft_main_form.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "interchange/frd_curve.h"
#include "ui/file_errors.h"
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
  if (!IsFrequencyFile(path)) return ImportMainCurve(*graph1_, path);
  // A response curve (a target, another tool's measurement) lies beside the spectrum as an
  // overlay, as the spectrum owns the main curve; an impedance has no place on the
  // analyser's scales.
  if (IsImpedanceFile(path)) {
    ShowMessage("A ZMA file holds an impedance: the analyser shows spectra. Import an FRD file.",
                "WARNING");
    return;
  }
  TCurveRecord curve;
  if (!ShowingFileErrors([&] { curve = CurveFromFrd(ReadFrdFile(path), false, false); })) return;
  PlaceImportedCurve(*graph1_, curve, true);
}

}  // namespace vorn
