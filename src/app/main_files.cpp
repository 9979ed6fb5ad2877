// The file commands of the main window: Open with the dispatch by extension, Save As,
// Import, Export Data, Export Graphics, Print, the file named at start or handed over by a
// second start, and the calibration command.
#include <QAction>
#include <QApplication>
#include <filesystem>

#include "app/autofile.h"
#include "app/autosave_dlg.h"
#include "app/export_form.h"
#include "app/main_form.h"
#include "app/techniques.h"
#include "files/data_root.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/model/print_page.h"
#include "hardware/calibration_sequence.h"
#include "ui/graph_output.h"
#include "ui/technique_window.h"

namespace vorn {

namespace {

constexpr const char* kCalibrationWarning =
    "The procedure will take several minutes.\r\nLeave input and output NOT connected\r\n"
    "Do you want to proceed?";

}  // namespace

std::string TMainForm::LastDataFolder() const {
  // An empty remembered folder falls back to the "data" folder under DataPath.
  if (!last_folder_.empty()) return last_folder_;
  return DataPath("data").string();
}

void TMainForm::RememberFolder(const std::string& path) {
  last_folder_ = std::filesystem::path(path).parent_path().string();
  // The setup keeps at most the first 255 characters of the folder, while last_folder_ keeps the
  // whole path.
  Setup().General.DataFolder = last_folder_.substr(0, 255);
}

// Returns false only when the active window is the multimeter and an FFT window is open, which
// makes the caller drop the command. Otherwise a multimeter or FFT window has its loop stopped
// before any dialog appears. No active window passes.
bool TMainForm::PrepareFileCommand(MeasurementWindow* w) {
  if (!w) return true;
  if (w->Kind() == Technique::MultiMeter) {
    if (MeasurementOf(Technique::Fft)) return false;
    w->StopLoop();
  }
  if (w->Kind() == Technique::Fft) w->StopLoop();
  return true;
}

std::optional<std::string> TMainForm::AskFile(bool save, const std::string& title,
                                              const std::string& filter, const std::string& ext) {
  FileDialogRequest req;
  req.save = save;
  req.title = title;
  req.filter = filter;
  req.default_ext = ext;
  req.directory = LastDataFolder();
  auto path = Dialogs().FileName(req);
  // The folder is remembered only when the user picked a file; cancelling leaves the last folder
  // as it was.
  if (path) RememberFolder(*path);
  return path;
}

void TMainForm::FileOpen() {
  MeasurementWindow* w = ActiveMeasurement();
  if (!PrepareFileCommand(w)) return;
  FileDialogRequest req;
  req.save = false;
  req.title = "Open";
  req.filter = kAllFilesFilter;
  req.default_ext = "mls";
  if (w) {
    const TechniqueRow& row = RowOf(w->Kind());
    // The technique's own filter goes first so the dialog starts on it, with the all-files filter
    // after it, separated by ";;".
    req.filter = row.open_filter + ";;" + req.filter;
    req.default_ext = row.open_ext;
  }
  req.directory = LastDataFolder();
  const auto path = Dialogs().FileName(req);
  if (!path) return;
  // The folder is remembered after OpenFile whether or not the file could be opened.
  OpenFile(*path);
  RememberFolder(*path);
}

void TMainForm::FileSaveAs() {
  MeasurementWindow* w = ActiveMeasurement();
  // The measurement check comes before PrepareFileCommand, so an empty window's loop is not
  // stopped for a save that cannot happen.
  if (!w || !w->HoldsMeasurement()) return;
  if (!PrepareFileCommand(w)) return;
  const TechniqueRow& row = RowOf(w->Kind());
  // A window in impedance mode uses the row's impedance save kind when the row has one; otherwise
  // the plain save kind.
  const SaveKind& choice =
      w->ImpedanceMode() && row.save_impedance ? *row.save_impedance : row.save;
  FileDialogRequest req;
  req.save = true;
  req.title = "Save As";
  req.filter = choice.filter;
  req.default_ext = choice.ext;
  req.directory = LastDataFolder();
  const auto path = Dialogs().FileName(req);
  if (!path) return;
  RememberFolder(*path);
  w->SaveFile(*path);
  ShowStatus(QStringLiteral("Saved %1").arg(QString::fromStdString(*path)));
}

void TMainForm::FileImport() {
  MeasurementWindow* w = ActiveMeasurement();
  if (!w || !RowOf(w->Kind()).imports_text) return;
  const std::string& filter = RowOf(w->Kind()).import_filter;
  // The row's own import filter is used when it is set, otherwise the text-files filter.
  const auto path = AskFile(false, "Import", filter.empty() ? kTextFilesFilter : filter, "txt");
  if (!path) return;
  w->ImportCurve(*path);
}

void TMainForm::ExportData() {
  MeasurementWindow* w = ActiveMeasurement();
  if (!w) return;
  const TechniqueRow& row = RowOf(w->Kind());
  if (row.export_items.empty()) return;
  // The built-in export items come first and the file items after them, with a per-octave flag for
  // each; the built-in ones are always false.
  std::vector<std::string> items = row.export_items;
  std::vector<bool> per_octave(items.size(), false);
  for (const ExportFileItem& f : row.export_files) {
    items.push_back(f.item);
    per_octave.push_back(f.per_octave);
  }
  TExportForm form(this, "Export Data To ASCII File", TExportForm::Mode::Text, items,
                   row.export_point_counts, per_octave);
  if (form.exec() != QDialog::Accepted) return;
  const ExportChoices& c = LastExportChoices();
  // text_item indexes the combined list, so subtracting the built-in count gives the file item:
  // with 3 built-in items, choice 4 gives file item 1, while choice 2 gives -1 and the plain
  // text-or-CSV dialog.
  const int file_item = c.text_item - static_cast<int>(row.export_items.size());
  const auto path = file_item < 0
                        ? AskFile(true, "Save As", kTextOrCsvFilter, "txt")
                        : AskFile(true, "Save As", row.export_files[file_item].kind.filter,
                                  row.export_files[file_item].kind.ext);
  if (!path) return;
  w->ExportText(
      {*path, c.text_item, c.points, TExportForm::PointsPerOctave(c.per_octave), c.as_displayed});
}

void TMainForm::ExportGraphics() {
  MeasurementWindow* w = ActiveMeasurement();
  if (!w || !RowOf(w->Kind()).exports_pictures) return;
  TExportForm form(this, "Export Graphic File", TExportForm::Mode::Picture, {}, false);
  if (form.exec() != QDialog::Accepted) return;
  const ExportChoices& c = LastExportChoices();
  const PictureFormatInfo& f = FormatInfo(static_cast<PictureFormat>(c.format));
  PictureExport e;
  e.format = c.format;
  e.black_and_white = c.black_and_white;
  // With two graphs each gets its own dialog; a cancelled one leaves its path empty, and the
  // export goes ahead unless both are cancelled.
  if (w->PictureGraphs() > 1) {
    e.graph1_path = AskFile(true, "Graph 1 Save As", f.filter, f.ext).value_or("");
    e.graph2_path = AskFile(true, "Graph 2 Save As", f.filter, f.ext).value_or("");
    if (e.graph1_path.empty() && e.graph2_path.empty()) return;
  } else {
    const auto path = AskFile(true, "Save As", f.filter, f.ext);
    if (!path) return;
    e.graph1_path = *path;
  }
  w->ExportPicture(e);
}

void TMainForm::PrintGraphs() {
  MeasurementWindow* w = ActiveMeasurement();
  if (!w) return;
  // A single-graph window prints graph 1 without asking.
  bool graph1 = true, graph2 = false;
  if (w->PictureGraphs() > 1) {
    graph1 = ShowMessage("Print Graph 1?", "Confirm", MsgButtons::YesNo) == MsgAnswer::Yes;
    graph2 = ShowMessage("Print Graph 2?", "Confirm", MsgButtons::YesNo) == MsgAnswer::Yes;
    if (!graph1 && !graph2) return;
  }
  if (!ChoosePrinter(this)) return;
  w->Print(graph1, graph2);
}

bool TMainForm::OpenFile(const std::string& path) {
  // Clearing pending_ here keeps an already queued OpenPendingFile from opening a file a second
  // time.
  pending_ = false;
  // When no technique matches the file, nothing is opened, no message appears and false is
  // returned.
  const std::optional<Technique> t = TechniqueForFile(path);
  bool opened = false;
  if (t) {
    if (MeasurementWindow* w = OpenTechnique(*t)) {
      w->OpenFile(path);
      opened = true;
      ShowStatus(QStringLiteral("Opened %1").arg(QString::fromStdString(path)));
    } else {
      // The menu text's doubled ampersand becomes a single one for the message.
      ShowMessage("The " + QString(RowOf(*t).menu_text).replace("&&", "&").toStdString() +
                      " window is not available in this version, so \"" + path +
                      "\" cannot be opened.",
                  "INFO");
    }
  }
  // The menu is refreshed in every case, since OpenTechnique may have added or activated a window.
  RefreshMenu();
  return opened;
}

void TMainForm::AutoSaveSettings() {
  TAutoSaveDlg dlg(LastDataFolder(), this);
  dlg.exec();
  if (dlg.ChosenFile()) RememberFolder(*dlg.ChosenFile());
}

void TMainForm::SetPendingFile(const std::string& path) {
  // Keeps at most 200 characters; an empty path clears the pending flag.
  pending_file_ = path.substr(0, 200);
  pending_ = !pending_file_.empty();
  // While the window is hidden the file stays pending until OpenPendingFile is called. When
  // visible, the call is queued so the opening runs after the current event handling returns.
  if (pending_ && isVisible()) {
    QMetaObject::invokeMethod(this, &TMainForm::OpenPendingFile, Qt::QueuedConnection);
  }
}

void TMainForm::OpenPendingFile() {
  if (!pending_) return;
  pending_ = false;
  OpenFile(pending_file_);
}

void TMainForm::OpenAutoFile() {
  // RefreshLevels runs whether or not an auto file was found.
  if (auto file = ReadAutoFile()) SetPendingFile(*file);
  RefreshLevels();
  update();
}

void TMainForm::RestoreInstance() {
  if (isMinimized()) {
    // Only the minimized bit is cleared, so a window that was maximized before being minimized
    // comes back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  }
  show();
  raise();
  activateWindow();
}

void TMainForm::Calibration() {
  // Autorange is switched off before the question, so it stays off even when the user cancels.
  SetAutorange(false);
  if (ShowMessage(kCalibrationWarning, "WARNING!", MsgButtons::OkCancel) != MsgAnswer::Ok) return;
  // The generator is stopped before calibrating, and the levels are read back because stopping it
  // may change them.
  if (hw_.GeneratorOn()) {
    hw_.GeneratorOff();
    RefreshLevels();
  }
  // The current level and range go into the setup before it is saved; a failed save is reported
  // but the calibration still runs.
  Setup().OutputLevel = output_level_;
  Setup().InputRange = input_range_;
  try {
    SaveSetup();
  } catch (const std::exception& e) {
    ShowMessage(std::string("The general setup could not be saved: ") + e.what(), "ERROR");
  }
  // The level calibration is the board's own; the sinusoidal and MLS windows own their
  // calibration procedures and report their own failures.
  auto sine = [this](const CalibrationProgress&) {
    // The progress argument is ignored; the step opens or activates the sinusoidal window and runs
    // its calibration.
    if (MeasurementWindow* w = OpenTechnique(Technique::Sinusoidal)) w->RunCalibration();
  };
  auto mls = [this](const CalibrationProgress&) {
    if (MeasurementWindow* w = OpenTechnique(Technique::Mls)) w->RunCalibration();
  };
  // The calibration talks to the box itself: a watch tick in between (the progress window
  // lets timers run) would put its own queries into that exchange and report the box's
  // silence a second time.
  const bool watch = timer_wanted_;
  EnableBoxWatch(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const CalibrationOutcome out =
      RunCalibrationSequence(CalibrationSteps(sine, mls),
                             [this](int pct, const std::string& text) { ShowProgress(pct, text); });
  // The cursor and the watch come back only after the whole sequence returns.
  QApplication::restoreOverrideCursor();
  EnableBoxWatch(watch);
  // The calibration changes the board's range and level, so the controls and the hardware badge
  // are re-read.
  RefreshLevels();
  UpdateHardwareBadge();
  if (!out.Ok()) {
    // On failure the progress is set to 100 with no title before the error message appears.
    ShowProgress(100, "");
    ShowMessage(out.message, "ERROR");
  }
}

}  // namespace vorn
