// The file commands of the main window: Open with the dispatch by extension, Save As, the
// file named at start or handed over by a second start, and the calibration command.
#include <QAction>
#include <filesystem>

#include "app/autofile.h"
#include "app/autosave_dlg.h"
#include "app/main_form.h"
#include "app/techniques.h"
#include "files/data_root.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "ui/technique_window.h"

namespace vorn {

namespace {

constexpr const char* kCalibrationWarning =
    "The procedure will take several minutes.\r\nLeave input and output NOT connected\r\n"
    "Do you want to proceed?";

}  // namespace

std::string TMainForm::LastDataFolder() const {
  if (!last_folder_.empty()) return last_folder_;
  return DataPath("data").string();
}

void TMainForm::RememberFolder(const std::string& path) {
  last_folder_ = std::filesystem::path(path).parent_path().string();
  Setup().General.DataFolder = last_folder_.substr(0, 255);
}

void TMainForm::FileOpen() {
  const MeasurementWindow* w = ActiveMeasurement();
  FileDialogRequest req;
  req.save = false;
  req.title = "Open";
  req.filter = kAllFilesFilter;
  req.default_ext = "mls";
  if (w) {
    const TechniqueRow& row = RowOf(w->Kind());
    req.filter = row.open_filter + ";;" + req.filter;
    req.default_ext = row.open_ext;
  }
  req.directory = LastDataFolder();
  const auto path = Dialogs().FileName(req);
  if (!path) return;
  OpenFile(*path);
  RememberFolder(*path);
}

void TMainForm::FileSaveAs() {
  MeasurementWindow* w = ActiveMeasurement();
  if (!w || !w->HoldsMeasurement()) return;
  const TechniqueRow& row = RowOf(w->Kind());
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

bool TMainForm::OpenFile(const std::string& path) {
  pending_ = false;
  const std::optional<Technique> t = TechniqueForFile(path);
  bool opened = false;
  if (t) {
    if (MeasurementWindow* w = OpenTechnique(*t)) {
      w->OpenFile(path);
      opened = true;
      ShowStatus(QStringLiteral("Opened %1").arg(QString::fromStdString(path)));
    } else {
      ShowMessage("The " + QString(RowOf(*t).menu_text).replace("&&", "&").toStdString() +
                      " window is not available in this version, so \"" + path +
                      "\" cannot be opened.",
                  "INFO");
    }
  }
  RefreshMenu();
  return opened;
}

void TMainForm::AutoSaveSettings() {
  TAutoSaveDlg dlg(LastDataFolder(), this);
  dlg.exec();
  if (dlg.ChosenFile()) RememberFolder(*dlg.ChosenFile());
}

void TMainForm::SetPendingFile(const std::string& path) {
  pending_file_ = path.substr(0, 200);
  pending_ = !pending_file_.empty();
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
  if (auto file = ReadAutoFile()) SetPendingFile(*file);
  RefreshLevels();
  update();
}

void TMainForm::RestoreInstance() {
  if (isMinimized()) {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  }
  show();
  raise();
  activateWindow();
}

void TMainForm::Calibration() {
  SetAutorange(false);
  if (ShowMessage(kCalibrationWarning, "WARNING!", MsgButtons::OkCancel) != MsgAnswer::Ok) return;
  if (hw_.GeneratorOn()) {
    hw_.GeneratorOff();
    RefreshLevels();
  }
  Setup().OutputLevel = output_level_;
  Setup().InputRange = input_range_;
  try {
    SaveSetup();
  } catch (const std::exception& e) {
    ShowMessage(std::string("The general setup could not be saved: ") + e.what(), "ERROR");
  }
  // The MLS window owns its calibration procedure.
  if (MeasurementWindow* w = OpenTechnique(Technique::Mls)) w->RunCalibration();
  RefreshLevels();
}

}  // namespace vorn
