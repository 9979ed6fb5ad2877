// The Log Sweep window's files: open, save, text and other tools' formats, pictures and
// pages.
#include <QToolButton>
#include <filesystem>

#include "files/text_table.h"
#include "graph/audio_graph.h"
#include "interchange/mls_export_files.h"
#include "mls/mls_export.h"
#include "sweep/sweep_export.h"
#include "sweep/sweep_views.h"
#include "sweep/ui/sweep_main_form.h"
#include "ui/file_errors.h"
#include "ui/graph_output.h"

namespace vorn {

namespace {

// Export Data's items: the linear response's three text items (as MLS writes them), the
// harmonic distortion, then FRD of the linear response and WAV of its impulse.
constexpr int kLinearTextItems = 3;
constexpr int kDistortionItem = 3;
constexpr int kFrdItem = 4;

}  // namespace

void TSweepMainForm::OpenFile(const std::string& path) {
  if (IsMeasuring()) return;
  SweepDocument doc;
  if (!ShowingFileErrors([&] { doc = ReadSweepFile(path); })) return;
  doc.name_notes.Name = std::filesystem::path(path).filename().string();
  ShowDocument(std::move(doc));
}

void TSweepMainForm::SaveFile(const std::string& path) {
  TSweepProcess& p = SweepProcess();
  if (!p.data_present) return;
  ShowingFileErrors([&] {
    SaveSweepFile(path, p.shown);
    p.shown.name_notes.Name = std::filesystem::path(path).filename().string();
  });
  RefreshStatus();
}

void TSweepMainForm::ExportText(const TextExport& e) {
  const TSweepProcess& p = SweepProcess();
  if (!p.data_present) return;
  ShowingFileErrors([&] {
    if (e.item == kDistortionItem) {
      ExportSweepDistortion(p.shown, ExportRowStep(e.points), e.path);
      return;
    }
    const MlsDocument linear = SweepLinearDocument(p.shown);
    MlsFileExportOptions o;
    o.per_octave = e.per_octave;
    o.as_displayed = e.as_displayed;
    o.view = {views_->TimeView(), false};
    if (e.item >= kFrdItem) {
      WriteMlsFile(linear, e.item == kFrdItem ? MlsFileFormat::Frd : MlsFileFormat::Wav, e.path, o);
    } else if (IsCsvPath(e.path)) {
      o.csv_mode = e.item;
      o.csv_step = e.points;
      WriteMlsFile(linear, MlsFileFormat::Csv, e.path, o);
    } else if (e.item < kLinearTextItems) {
      ExportMlsText(linear, e.item, e.points, e.path, o.view);
    }
  });
}

void TSweepMainForm::AutoSaveMeasurement() {
  TSweepProcess& p = SweepProcess();
  AutoSaveWriters w;
  w.binary_extension = kSweepExtension;
  w.save_binary = [&](const std::filesystem::path& path) {
    SaveSweepFile(path, p.shown);
    p.shown.name_notes.Name = path.filename().string();
    RefreshStatus();
  };
  // The text beside it is the linear response as Export Data's first item writes it.
  w.export_text = [&](const std::filesystem::path& path, int points) {
    ExportMlsText(SweepLinearDocument(p.shown), 0, points, path, {views_->TimeView(), false});
  };
  autosave_.Save(w, Button("LoopTB"));
}

TPageTexts TSweepMainForm::PageTexts() const {
  const TSweepProcess& p = SweepProcess();
  return WindowPageTexts(*this, StatusSettingsText().toStdString(), p.shown.name_notes.Notes,
                         p.shown.name_notes.Name, p.shown.settings.Date);
}

void TSweepMainForm::ExportPicture(const PictureExport& e) {
  ExportGraphPictures(e, GraphInView(), nullptr, PageTexts());
}

void TSweepMainForm::Print(bool graph1, bool) {
  PrintGraphs(graph1, false, GraphInView(), nullptr, PageTexts());
}

}  // namespace vorn
