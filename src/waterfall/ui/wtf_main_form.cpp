/*
 * Runs the waterfall window. A computation takes the impulse of whichever MLS or Log Sweep window
 * holds data and was activated last, or a set of files. The results go into the process-wide
 * TWtfProcess record. Redraw paints that record into picture_, and the plot's event filter copies
 * picture_ to the screen. The working settings are what is shown and the edited settings are what
 * the dialog changes. Go reads the edited record, and the marker and span commands write to the
 * records. Every change to the data or the marker ends with Redraw and RefreshStatus, and UpdateGo
 * runs wherever the Go or marker buttons' state may change.
 */
#include "waterfall/ui/wtf_main_form.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "files/lab_notes.h"
#include "files/user_dialogs.h"
#include "graph/graph_style.h"
#include "mls/ui/mls_main_form.h"
#include "sweep/ui/sweep_main_form.h"
#include "ui/file_errors.h"
#include "ui/open_windows.h"
#include "ui/status_panels.h"
#include "ui/toolbar_row.h"
#include "waterfall/file_set.h"
#include "waterfall/ui/wtf_painter.h"
#include "waterfall/ui/wtf_set_dlg.h"
#include "waterfall/waterfall_compute.h"
#include "waterfall/wtf_export.h"
#include "waterfall/wtf_process.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it lives in this file-scope helper.
static void InitWaterfallIconResources() {
  Q_INIT_RESOURCE(waterfall_icons);
}

namespace vorn {
namespace {

// The impulse a waterfall in "CSD" or "ETF" is computed from: the MLS or the Log Sweep
// window's, of the one of them that holds data and was active last.
struct WindowImpulse {
  WaterfallSource source;
  const NameNotes* name_notes = nullptr;
};
// Goes through the MLS and Log Sweep windows in the order OpenMeasurementWindowsByActivation gives
// and returns the first one holding a measurement. It returns nullopt when neither holds one. The
// MLS window uses its running settings and engine arrays. The Log Sweep window uses its shown
// view.
std::optional<WindowImpulse> ImpulseOfWindows() {
  for (MeasurementWindow* w :
       OpenMeasurementWindowsByActivation({Technique::Mls, Technique::Sweep})) {
    if (!w->HoldsMeasurement()) continue;
    if (w->Kind() == Technique::Mls) {
      const TMlsProcess& mls = MlsProcess();
      return WindowImpulse{WaterfallSourceOf(mls.settings.running, mls.engine.arrays),
                           &mls.name_notes};
    }
    const TSweepProcess& sweep = SweepProcess();
    return WindowImpulse{WaterfallSourceOf(sweep.shown.view, sweep.arrays),
                         &sweep.shown.name_notes};
  }
  return std::nullopt;
}

// Rows of the text export for the export dialog's point choice (0 = 256 ... 3 = 2048).
int ExportRowStep(int points) {
  // Choice 1 (512 points) gives step 4, and choice 3 (2048) gives step 1. Choice 0 and any value
  // outside 1 to 3 give step 8.
  switch (points) {
    case 1:
      return 4;
    case 2:
      return 2;
    case 3:
      return 1;
    default:
      return 8;
  }
}

}  // namespace

TWtfMainForm::TWtfMainForm(QWidget* parent) : MeasurementWindow(parent) {
  QVBoxLayout* layout = PrepareTechniqueWindow(this, "TWtfMainForm");
  // Smaller than other windows may get: a plot too low or narrow to read makes the window
  // 200 pixels high or wide again.
  setMinimumSize(kEnlargedClientSize, 100);
  setWindowTitle("Waterfall");
  BuildToolbar();
  layout->addWidget(toolbar_);
  plot_ = new QWidget(this);
  plot_->setObjectName("WaterfallPlot");
  // Paint fills the whole plot from picture_ or the button colour, so Qt need not clear the
  // background first.
  plot_->setAttribute(Qt::WA_OpaquePaintEvent);
  plot_->setMouseTracking(true);
  plot_->setFocusPolicy(Qt::StrongFocus);
  // Paint, resize, mouse and wheel events of the plot go through eventFilter below.
  plot_->installEventFilter(this);
  layout->addWidget(plot_, 1);
  AddStatusPanels(this, layout, "StatusInfo",
                  {status_, status_file_, status_info_, status_origin_});
  // The starting size goes through the plot's Resize event, which calls Redraw and sets geometry_.
  resize(800, 600);
  // The window starts from the waterfall on show: the dialog edits what was computed.
  WtfProcess().settings.edited = WtfProcess().settings.working;
  UpdateGo();
  RefreshStatus();
}

TWtfMainForm::~TWtfMainForm() = default;

void TWtfMainForm::BuildToolbar() {
  static const bool icons = (InitWaterfallIconResources(), true);
  (void)icons;
  ToolbarRow row(this, "WtfToolBar", "waterfall");
  toolbar_ = row.Bar();
  connect(row.Button("GoButton", "Go", "go", false), &QToolButton::clicked, this,
          &TWtfMainForm::GoButtonClick);
  connect(row.Button("SettButton", "Waterfall Settings", "settings", false), &QToolButton::clicked,
          this, &TWtfMainForm::SettButtonClick);
  row.Separator();
  connect(row.Button("RangeDownButton", "Expand Waterfall", "expand", false), &QToolButton::clicked,
          this, &TWtfMainForm::RangeDownButtonClick);
  connect(row.Button("RangeUpButton", "Compress Waterfall", "compress", false),
          &QToolButton::clicked, this, &TWtfMainForm::RangeUpButtonClick);
  row.Separator();
  connect(row.Button("MarkerButton", "Show Marker", "marker", true), &QToolButton::toggled, this,
          &TWtfMainForm::MarkerButtonClick);
  connect(row.Button("UpMarkerButton", "Move Marker Up", "marker_up", false), &QToolButton::clicked,
          this, &TWtfMainForm::UpMarkerButtonClick);
  connect(row.Button("DownMarkerButton", "Move Marker Down", "marker_down", false),
          &QToolButton::clicked, this, &TWtfMainForm::DownMarkerButtonClick);
  row.Finish();
}

QToolButton* TWtfMainForm::Button(const QString& name) const {
  return toolbar_->findChild<QToolButton*>(name);
}

QString TWtfMainForm::StatusFileText() const {
  return status_file_->text();
}

QString TWtfMainForm::StatusInfoText() const {
  return status_info_->text();
}

bool TWtfMainForm::HoldsMeasurement() const {
  return WtfProcess().present;
}

// Go needs the marker hidden and then either File mode or an impulse in an MLS or Log Sweep
// window. The marker up and down buttons follow the marker. The marker switch needs curves.
void TWtfMainForm::UpdateGo() {
  const TWtfProcess& p = WtfProcess();
  const bool can =
      !marker_shown_ && (p.settings.edited.Mode == kWtfFile || ImpulseOfWindows().has_value());
  Button("GoButton")->setEnabled(can);
  const bool marker_moves = marker_shown_;
  Button("UpMarkerButton")->setEnabled(marker_moves);
  Button("DownMarkerButton")->setEnabled(marker_moves);
  Button("MarkerButton")->setEnabled(p.present);
}

// ---- drawing ------------------------------------------------------------------------------

WaterfallPicture TWtfMainForm::ShownPicture() const {
  const TWtfProcess& p = WtfProcess();
  WaterfallPicture pic;
  pic.settings = p.settings.working;
  if (p.present) pic.curves = &p.curves;
  // In "CSD", while the MLS or Log Sweep window holds an impulse, the parts of each slice
  // below its lowest valid frequency lie on its base.
  if (p.present && pic.settings.Mode == kWtfCsd) {
    // lowest_valid receives Spectra + 1 entries, one for each slice from 0 to Spectra. It stays
    // empty when no window holds an impulse, and then every point is drawn.
    const std::optional<WindowImpulse> impulse = ImpulseOfWindows();
    if (impulse && !impulse->source.impulse.empty())
      for (int n = 0; n <= pic.settings.Spectra; ++n)
        pic.lowest_valid.push_back(LowestValidFrequency(n, pic.settings, impulse->source));
  }
  return pic;
}

void TWtfMainForm::Redraw() {
  const QSize size = plot_->size();
  // A zero-sized plot, such as before the first layout, keeps the previous geometry and picture.
  if (size.isEmpty()) return;
  const TWtfProcess& p = WtfProcess();
  geometry_ = ComputeGeometry(size.width(), size.height(), 0, 0, p.settings.working.Spectra);
  // A plot too small to read makes the window larger once.
  if (!enlarging_ && (geometry_.PlotHeight < kMinPlotSize || geometry_.W < kMinPlotSize)) {
    // enlarging_ stops a Redraw reached during these resizes from starting another enlargement.
    // The picture is drawn by the Redraw that follows the new size.
    enlarging_ = true;
    if (geometry_.PlotHeight < kMinPlotSize) resize(width(), kEnlargedClientSize);
    if (geometry_.W < kMinPlotSize) resize(kEnlargedClientSize, height());
    enlarging_ = false;
    return;
  }
  // The image is only reallocated when the plot's size changes. DrawWaterfall repaints every pixel
  // of it.
  if (picture_.size() != size) picture_ = QImage(size, QImage::Format_RGB32);
  WaterfallPicture pic = ShownPicture();
  if (marker_shown_) pic.marker = marker_;
  DrawWaterfall(picture_, geometry_, pic, ScreenPalette(), palette().color(QPalette::Button));
  plot_->update();
}

void TWtfMainForm::RefreshStatus() {
  const TWtfProcess& p = WtfProcess();
  ShowFileName(status_file_, p.name_notes.Name);
  ShowDataOrigin(status_origin_, p.name_notes.Notes);
  // The origin mark takes its width now, not at the next turn of the event loop.
  if (QLayout* l = status_->layout()) l->activate();
  if (marker_shown_ && p.present) {
    // The read-out uses geometry_ from the last Redraw, so it matches the picture on screen.
    status_info_->setText(
        QString::fromStdString(MarkerReadout(geometry_, p.settings.working, p.curves, marker_)));
  } else {
    status_info_->setText(ModeStatusText(p.settings.working.Mode));
  }
}

void TWtfMainForm::ApplyColors() {
  Redraw();
}

void TWtfMainForm::SetCompactLayout(bool on) {
  // The toolbar stays in the layout and is only disabled. The status bar is hidden.
  toolbar_->setEnabled(!on);
  ShowStatusBar(status_, !on);
}

bool TWtfMainForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched != plot_) return MeasurementWindow::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::Paint: {
      QPainter painter(plot_);
      // Before the first Redraw, picture_ is null, so the plot shows the button colour.
      if (picture_.isNull())
        painter.fillRect(plot_->rect(), palette().color(QPalette::Button));
      else
        painter.drawImage(0, 0, picture_);
      // Returning true keeps the plot widget from handling the paint itself.
      return true;
    }
    case QEvent::Resize:
      Redraw();
      // Returning false lets the plot still handle its own resize.
      return false;
    case QEvent::MouseMove:
      if (marker_shown_) {
        // Only the horizontal mouse position moves the marker along its slice. MarkerAtX keeps the
        // marker's slice as it is.
        marker_ =
            MarkerAtX(geometry_, marker_, static_cast<QMouseEvent*>(e)->position().toPoint().x());
        Redraw();
        RefreshStatus();
      }
      return false;
    case QEvent::Wheel:
      if (marker_shown_) {
        const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (delta > 0) UpMarkerButtonClick();
        if (delta < 0) DownMarkerButtonClick();
        // The wheel is consumed only while the marker shows. Otherwise it passes on.
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Activation (of the program's window, or of this window among the main window's
// children) enables Go as the MLS window allows; deactivation switches the marker off.
bool TWtfMainForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    UpdateGo();
    // The check above rechecks Go because another window's data may have changed while this one
    // was inactive.
    MainRefreshMenu();
  } else if (e->type() == QEvent::WindowDeactivate && marker_shown_) {
    // MarkerOff unchecks the marker button, and the toggle signal hides the marker through
    // MarkerButtonClick.
    MarkerOff();
  }
  return MeasurementWindow::event(e);
}

void TWtfMainForm::keyPressEvent(QKeyEvent* e) {
  if (marker_shown_ && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
    // Up and Down are consumed here while the marker shows and never reach the base class.
    MoveCurve(e->key() == Qt::Key_Up);
    return;
  }
  // Any other key switches the marker off.
  if (marker_shown_) MarkerOff();
  MeasurementWindow::keyPressEvent(e);
}

// ---- commands -----------------------------------------------------------------------------

void TWtfMainForm::GoButtonClick() {
  // The enabled state is rechecked first, so a click from the menu or a stale button cannot run
  // without a source.
  UpdateGo();
  if (!Button("GoButton")->isEnabled()) return;
  TWtfProcess& p = WtfProcess();
  TWtfSettings& e = p.settings.edited;
  // Every path below restores the wait cursor before returning or showing a message.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (e.Mode == kWtfFile) {
    // The computation works on a copy, so a failed file set leaves the edited record untouched. A
    // successful one writes back whatever the computation changed.
    TWtfSettings edited = e;
    FileSetResult r = ComputeFileWaterfall(edited);
    QApplication::restoreOverrideCursor();
    if (r.failed_file) {
      // The previous curve set stays as it was.
      ShowMessage("Unable to load file", "WARNING");
      return;
    }
    e = edited;
    p.Take(r.result.working, std::move(r.result.curves));
    p.name_notes = {};
  } else {
    // This repeats the check UpdateGo made and keeps the impulse for the computation and its
    // notes.
    const std::optional<WindowImpulse> impulse = ImpulseOfWindows();
    if (!impulse) {
      QApplication::restoreOverrideCursor();
      return;
    }
    WaterfallResult r = ComputeWaterfall(e, p.requested_shift, impulse->source);
    p.Take(r.working, std::move(r.curves));
    p.name_notes = {};
    // The new notes keep only the DUT taken from the source measurement's notes, and the file name
    // is cleared.
    p.name_notes.Notes = NotesOfMeasurement("", LabDutOf(impulse->name_notes->Notes));
    QApplication::restoreOverrideCursor();
  }
  // A new curve set starts the marker at the middle slice, at position 50. For example, 30 spectra
  // give slice 15.
  marker_ = {p.settings.working.Spectra / 2, 50};
  UpdateGo();
  Redraw();
  RefreshStatus();
  MainRefreshMenu();
}

void TWtfMainForm::SettButtonClick() {
  // Go is disabled while the marker shows, and the settings are kept fixed the same way.
  if (marker_shown_) return;  // not while the marker is shown
  TWtfProcess& p = WtfProcess();
  // The dialog changes the working, edited and shift values in place, so everything is refreshed
  // after it closes, whether it was accepted or cancelled.
  TWtfSetDlg dlg(p.settings.working, p.settings.edited, p.requested_shift, this);
  dlg.exec();
  UpdateGo();
  Redraw();
  RefreshStatus();
}

void TWtfMainForm::SetSpan(int span) {
  TWtfProcess& p = WtfProcess();
  // The edited record, which Go computes from, gets the same span, so the next computation keeps
  // the view's span.
  p.settings.working.ZSpan = span;
  p.settings.edited.ZSpan = span;
  Redraw();
}

void TWtfMainForm::RangeDownButtonClick() {
  SetSpan(ExpandedSpan(WtfProcess().settings.working.ZSpan));
}

void TWtfMainForm::RangeUpButtonClick() {
  SetSpan(CompressedSpan(WtfProcess().settings.working.ZSpan));
}

void TWtfMainForm::MarkerButtonClick(bool on) {
  // Turning the marker on without curves is refused. Unchecking the button emits toggled(false),
  // which re-enters this method and leaves the marker hidden.
  if (on && !WtfProcess().present) {
    Button("MarkerButton")->setChecked(false);
    return;
  }
  marker_shown_ = on;
  // The plot follows the mouse while the marker shows; the pointer is not captured, so the
  // toolbar's marker buttons stay within reach.
  if (on) plot_->setFocus();
  Redraw();
  RefreshStatus();
  // Showing the marker disables Go, so UpdateGo runs after the flag changes.
  UpdateGo();
}

void TWtfMainForm::MarkerOff() {
  // The toggle signal only fires when the button was checked, so calling this with the marker
  // hidden does nothing.
  Button("MarkerButton")->setChecked(false);
}

void TWtfMainForm::UpMarkerButtonClick() {
  MoveCurve(true);
}

void TWtfMainForm::DownMarkerButtonClick() {
  MoveCurve(false);
}

void TWtfMainForm::MoveCurve(bool up) {
  if (!marker_shown_) return;
  // MoveMarker receives Spectra as the slice count so it can limit the marker's slice.
  marker_ = MoveMarker(marker_, WtfProcess().settings.working.Spectra, up);
  Redraw();
  RefreshStatus();
}

std::vector<AnalysisCommand> TWtfMainForm::AnalysisCommands() {
  // Go's enabled state is refreshed first, so the menu item matches the button.
  UpdateGo();
  // Each menu command clicks the toolbar button, so the menu and the toolbar take the same path.
  // For the marker, the click also toggles the switch.
  auto click = [this](const char* name) { return [this, name] { Button(name)->click(); }; };
  std::vector<AnalysisCommand> c;
  c.push_back({"&Go", "G", false, false, Button("GoButton")->isEnabled(), click("GoButton")});
  c.push_back({"&Settings", "S", false, false, !marker_shown_, click("SettButton")});
  c.push_back({"&Expand Waterfall", "", false, false, true, click("RangeDownButton")});
  c.push_back({"&Compress Waterfall", "", false, false, true, click("RangeUpButton")});
  c.push_back(
      {"Show &Marker", "M", true, marker_shown_, WtfProcess().present, click("MarkerButton")});
  return c;
}

// ---- files --------------------------------------------------------------------------------

void TWtfMainForm::OpenFile(const std::string& path) {
  // The marker goes off before loading. A file that fails to load leaves the previous curves and
  // the marker hidden.
  if (marker_shown_) MarkerOff();
  WtfDocument doc;
  if (OpenWtfFile(path, doc).status != WtfOpenStatus::Loaded) return;
  TWtfProcess& p = WtfProcess();
  p.Take(doc.settings, std::move(doc.curves));
  p.name_notes = doc.name_notes;
  // The status shows only the file's name, without its folder.
  p.name_notes.Name = std::filesystem::path(path).filename().string();
  marker_ = {p.settings.working.Spectra / 2, 50};
  UpdateGo();
  Redraw();
  RefreshStatus();
  MainRefreshMenu();
}

void TWtfMainForm::SaveFile(const std::string& path) {
  TWtfProcess& p = WtfProcess();
  if (!p.present) return;
  // The name changes only when the save succeeded. The status is refreshed either way.
  const bool saved = ShowingFileErrors([&] { SaveWtfFile(path, p.Document()); });
  if (saved) p.name_notes.Name = std::filesystem::path(path).filename().string();
  RefreshStatus();
}

void TWtfMainForm::ExportText(const TextExport& e) {
  const TWtfProcess& p = WtfProcess();
  if (!p.present) return;
  ShowingFileErrors([&] { ExportWtfText(p.Document(), e.path, ExportRowStep(e.points)); });
}

void TWtfMainForm::SetComment(const std::string& text) {
  TWtfProcess& p = WtfProcess();
  // The comment replaces the text part of the notes while keeping the origin part that the
  // status's origin mark shows.
  p.name_notes.Notes = NotesKeepingOrigin(p.name_notes.Notes, text);
  RefreshStatus();
}

}  // namespace vorn
