// Start-up and shutdown of the main window: setups, hardware, geometry, colours and the
// caption at start; the general setup saved and the hardware closed at the end.
#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "app/levels.h"
#include "app/main_form.h"
#include "files/data_root.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/model/colour_scheme.h"
#include "hardware/generator.h"
#include "hardware/generic_interface.h"
#include "hardware/parallel_port.h"
#include "ui/status_panels.h"

namespace vorn {

namespace {

constexpr const char* kCaption = "VORN - ELECTRICAL & ACOUSTICAL TESTS";
constexpr const char* kLabCaption = " \u2014 VIRTUAL LAB (simulated hardware)";

}  // namespace

void TMainForm::StartUp(const HardwareStart& hardware) {
  // Setup files first; a missing or damaged file leaves the defaults.
  LoadSetup();
  SetupRecord& setup = Setup();
  last_folder_ = setup.General.DataFolder;
  TakeExternalHardwareSetup(setup.General);
  output_level_ = std::clamp(setup.OutputLevel, kMinOutputLevel, kMaxOutputLevel);
  input_range_ = std::clamp(static_cast<int>(setup.InputRange), kMinInputRange, kMaxInputRange);
  // Presence test, devices opened at 48000 Hz; any failure means no-hardware mode.
  hw_.Start(hardware, input_range_, output_level_);
  mic_power_ = hw_.MicPower();

  if (hw_.Present()) {
    EnableBoxWatch(true);
    BoxWatchTick();
  }
  // Saved input full scale, output level and microphone power.
  hw_.ApplyInputRange(input_range_);
  hw_.ApplyOutputLevel(output_level_);
  hw_.SetMicPower(mic_power_);

  UpdateCaption();
  const GeneralSettings& g = setup.General;
  if (g.WindowState != 2 && g.WindowWidth > 0 && g.WindowHeight > 0) {
    QRect r(g.WindowLeft, g.WindowTop, g.WindowWidth, g.WindowHeight);
    // A saved position on a screen that is no longer there would hide the window.
    if (QScreen* s = QGuiApplication::screenAt(r.center())) {
      setGeometry(r.intersected(s->availableGeometry()));
    } else {
      resize(g.WindowWidth, g.WindowHeight);
    }
  } else {
    resize(1200, 780);
  }
  if (g.WindowState == 2) setWindowState(windowState() | Qt::WindowMaximized);
  // Saved box switch state is applied by the hardware start; then colours and widths.
  ApplyColourScheme(setup.ColourTable, static_cast<std::size_t>(g.ActiveScheme));
  ApplyLineWidths(g.ScreenLineWidth, g.PrintLineWidth);
  // The generator's file signal starts as the stock sweep.
  GeneratorSettings().FilePath = DataPath("signal/ALL4096.SIG").string();
  Action("prompt_on_play")->setChecked(g.PromptOnPlay);

  UpdateHardwareBadge();
  lab_badge_->setVisible(hw_.VirtualLab());
  if (hw_.VirtualLab()) {
    lab_badge_->setToolTip(
        QStringLiteral("The virtual lab simulates the board: results are not measurements of "
                       "real devices.\nDevice under test: %1")
            .arg(QString::fromStdString(hw_.LabDut())));
  }
  if (!hw_.StartError().empty()) {
    // A backend or device under test that does not exist: say so instead of quietly
    // running without the hardware that was asked for.
    ShowStatus(QString::fromStdString(hw_.StartError()));
    ShowMessage(hw_.StartError() + "\r\nThe program runs without measurement hardware.", "ERROR");
  } else if (hw_.VirtualLab()) {
    ShowStatus("Virtual lab active: every result is simulated");
  } else {
    ShowStatus(hw_.Present() ? "Ready" : "Ready \u2014 no measurement hardware found");
  }
  RefreshLevels();
  RefreshMenu();
}

void TMainForm::UpdateHardwareBadge() {
  // A generic interface without its level calibration: every window says so.
  const bool uncalibrated = hw_.Present() && hw_.LevelsUncalibrated();
  SetLevelsNotice(uncalibrated, QString::fromUtf8(kNotCalibratedText));
  if (uncalibrated) {
    hardware_badge_->setText(QStringLiteral("Levels not calibrated"));
    hardware_badge_->setToolTip(QString::fromUtf8(kNotCalibratedText));
    hardware_badge_->setVisible(true);
    return;
  }
  hardware_badge_->setText(hw_.Present() ? QString() : QStringLiteral("No hardware"));
  hardware_badge_->setToolTip(
      hw_.Present() ? QString()
                    : QStringLiteral("Hardware is not present (error code %1): files can be "
                                     "opened and saved; measurements return the played signal")
                          .arg(hw_.ErrorCode()));
  hardware_badge_->setVisible(!hw_.Present());
}

void TMainForm::UpdateCaption() {
  QString caption = kCaption;
  if (hw_.VirtualLab()) caption += kLabCaption;
  setWindowTitle(caption);
}

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  RefreshLevels();
  if (pending_) QMetaObject::invokeMethod(this, &TMainForm::OpenPendingFile, Qt::QueuedConnection);
}

void TMainForm::closeEvent(QCloseEvent* e) {
  // Measurement windows close first so that they write their temporary dumps.
  mdi_->closeAllSubWindows();
  if (!mdi_->subWindowList().isEmpty()) {
    // A window in the middle of a pass (a box of that pass is up) closes when the pass
    // ends; the program then closes too.
    close_pending_ = true;
    e->ignore();
    return;
  }
  Shutdown();
  e->accept();
}

void TMainForm::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  box_timer_->stop();
  SetupRecord& setup = Setup();
  GeneralSettings& g = setup.General;
  g.PromptOnPlay = PromptOnPlay();
  g.WindowState = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
  if (!isMaximized()) {
    const QRect r = isMinimized() ? normalGeometry() : geometry();
    g.WindowLeft = r.left();
    g.WindowTop = r.top();
    g.WindowWidth = r.width();
    g.WindowHeight = r.height();
  }
  g.DataFolder = last_folder_.substr(0, 255);
  setup.OutputLevel = output_level_;
  setup.InputRange = input_range_;
  KeepExternalHardwareSetup(g);
  try {
    SaveSetup();
  } catch (const std::exception& e) {
    ShowMessage(std::string("The general setup could not be saved: ") + e.what(), "ERROR");
  }
  hw_.Shutdown();
}

}  // namespace vorn
