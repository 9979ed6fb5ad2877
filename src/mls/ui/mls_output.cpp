// The MLS window's exports (text, CSV, other tools' formats), pictures, pages and imported
// reference curves.
#include <algorithm>

#include "files/text_table.h"
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "interchange/mls_export_files.h"
#include "mls/ui/mls_main_form.h"
#include "ui/file_errors.h"
#include "ui/graph_output.h"

namespace vorn {

void TMlsMainForm::ExportText(const TextExport& e) {
  TMlsProcess& p = MlsProcess();
  if (!p.engine.data_present) return;
  MlsDocument doc;
  doc.name_notes = p.name_notes;
  doc.settings = p.settings.running;
  doc.arrays = p.engine.arrays;
  const MlsExportView view{time_view_, processed_relative_};
  ShowingFileErrors([&] {
    // After the three text items: FRD, ZMA, the whole impulse and the gated one as WAV.
    constexpr int kFileItems = 3;
    MlsFileExportOptions o;
    o.per_octave = e.per_octave;
    o.as_displayed = e.as_displayed;
    o.view = view;
    if (e.item >= kFileItems) {
      constexpr MlsFileFormat kFormats[] = {MlsFileFormat::Frd, MlsFileFormat::Zma,
                                            MlsFileFormat::Wav, MlsFileFormat::Wav};
      const int k = std::min(e.item - kFileItems, 3);
      o.gated = k == 3;
      WriteMlsFile(doc, kFormats[k], e.path, o);
    } else if (IsCsvPath(e.path)) {
      o.csv_mode = e.item;
      o.csv_step = e.points;
      WriteMlsFile(doc, MlsFileFormat::Csv, e.path, o);
    } else {
      ExportMlsText(doc, e.item, e.points, e.path, view);
    }
  });
}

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
  if (!freq_->ImportTextCurve(path)) return;
  freq_->MainInput = freq_->ImportRecord;
  freq_->LeftLabel = UnitName(freq_->ImportRecord.UnitCode);
  freq_->RedrawCurves();
}

}  // namespace vorn
