/*
 * A Qt window that drives the single FFT analyser returned by FftProcess. A toolbar of buttons and
 * combo boxes writes into the analyser's edited settings, and two TAudioGraph plots show its
 * curves. The window installs callbacks in the analyser's hooks so that start, stop, overload,
 * busy and status changes reach it, and a PassRunner calls RunPass repeatedly while a measurement
 * runs. Most changes end in SyncView, which rereads everything from the analyser in a fixed order.
 * The analyser and notes outlive the window: on close the data and graph states go to a dump,
 * which a new window reads back when nothing is running.
 */
#include "fft/ui/fft_main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "fft/analyser_window_link.h"
#include "fft/fft_analyser.h"
#include "fft/fft_export.h"
#include "fft/fft_file.h"
#include "fft/fft_settings.h"
#include "fft/ui/fft_set_dlg.h"
#include "files/data_root.h"
#include "files/lab_notes.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "hardware/virtual_lab.h"
#include "ui/file_errors.h"
#include "ui/measurement_run.h"
#include "ui/pass_runner.h"
#include "ui/status_panels.h"
#include "ui/technique_graph.h"
#include "ui/technique_window.h"
#include "ui/toolbar_row.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so the icon registration sits at file scope
// and is handed to the toolbar row as a function.
static void InitFftIconResources() {
  Q_INIT_RESOURCE(fft_icons);
}

namespace vorn {

namespace {

// Listed in window-code order: WindowCBChange passes the list index as the code, and
// UpdateControls selects the code as the index.
constexpr const char* kWindowTexts[] = {"Rectangular", "Hanning",  "Hamming",
                                        "Blackman",    "Bartlett", "FlatTop"};
// Mapped to channel codes through ChannelCodeOfItem and ChannelItemOfCode, not by position.
constexpr const char* kChannelTexts[] = {"A", "B", "A-B", "A & B"};
// In the order of the list positions (UnitCodeOfItem).
constexpr const char* kUnitTexts[] = {UnitName(kFftDbv), UnitName(kFftDbu), UnitName(kFftDbrel),
                                      UnitName(kFftDbspl)};
// Presets only. The box is editable, and any typed text goes to the analyser to be checked.
constexpr const char* kAverageTexts[] = {"1", "2",  "3",  "4",  "5",   "6",   "7",   "8",
                                         "9", "10", "20", "50", "100", "200", "500", "1000"};
// Relative paths resolved by DataPath. WriteDump writes the two graphs' states there and
// RestoreDump reads them.
constexpr const char* kGraphState1 = "TEMP/fftdump.grf";
constexpr const char* kGraphState2 = "TEMP/fftdump2.grf";

// A horizontal range a graph can draw on its axis kind; otherwise the fallback.
void SetXRange(TAudioGraph* g, float x1, float x2, float d1, float d2) {
  // A range is usable when it is not empty and, on a log axis, starts above zero. For example, a
  // log axis with x1 0 falls back to d1 ... d2. The defaults are set either way.
  const bool ok = x2 > x1 && (g->XMode == kXLin || x1 > 0.0f);
  g->DefaultXMin = d1;
  g->DefaultXMax = d2;
  g->XMin = ok ? x1 : d1;
  g->XMax = ok ? x2 : d2;
}

void SetYRange(TAudioGraph* g, float top, float bottom) {
  // Rejects an empty or inverted range, NaN included, and leaves the graph's vertical range as it
  // was.
  if (!(top > bottom)) return;
  g->LeftMin = bottom;
  g->SetLeftMax(top);
}

}  // namespace

FftAnalyser& FftProcess() {
  // The static is set up once, on the first call, and a setup file that throws FileError is
  // ignored. Any other exception leaves the static uninitialised, so the next call tries again.
  static FftAnalyser* a = [] {
    FftAnalyser* p = &Analyser();
    try {
      LoadFftSetup(*p);
    } catch (const FileError&) {
      // The setup file is optional: a damaged one leaves the defaults.
    }
    return p;
  }();
  return *a;
}

std::string& FftNotes() {
  // One notes string for the whole process, shared by files, dumps and the status panel, so it
  // survives closing the window.
  static std::string notes;
  return notes;
}

TFFTMainForm::TFFTMainForm(QWidget* parent) : MeasurementWindow(parent) {
  // A multi-meter measuring into the shared buffers stops and becomes this window's slave.
  AnalyserWindowOpened();
  QVBoxLayout* layout = PrepareTechniqueWindow(this, "TFFTMainForm");
  BuildToolbar();

  auto* area = new QWidget(this);
  area->setObjectName("GraphArea");
  auto* graphs = new QVBoxLayout(area);
  graphs->setContentsMargins(0, 0, 0, 0);
  graphs->setSpacing(0);
  holder1_ = new QWidget(area);
  holder2_ = new QWidget(area);
  graphs->addWidget(holder1_, 1);
  graphs->addWidget(holder2_, 1);
  layout->addWidget(area, 1);
  graph1_ = MakeTechniqueGraph<TAudioGraph>(holder1_, "Graph1", {5, 5, 5, 5}, this,
                                            &TFFTMainForm::GraphMessage);
  graph2_ = MakeTechniqueGraph<TAudioGraph>(holder2_, "Graph2", {5, 5, 0, 5}, this,
                                            &TFFTMainForm::GraphMessage);

  AddStatusPanels(this, layout, "StatusInfo",
                  {status_, status_file_, status_info_, status_origin_});
  status_file_->setContentsMargins(4, 0, 4, 0);
  status_dropped_ = new QLabel(status_);
  status_dropped_->setObjectName("StatusDropped");
  status_dropped_->setContentsMargins(4, 0, 4, 0);
  status_dropped_->setToolTip(
      "Blocks of the input that were never analysed: the analysis fell behind the recording, "
      "or the audio device lost samples (an overrun).");
  status_->addPermanentWidget(status_dropped_);
  status_dropped_->hide();

  // The value RunPass returns tells the runner whether the analyser still runs.
  passes_ = new PassRunner(this, [this] { return RunPass(); });

  FftAnalyser& a = FftProcess();
  InstallHooks();
  bool restored = false;
  // A running analyser keeps its live data, so the dump is read only for a stopped analyser
  // holding data. Without a restored dump, the edited frequency range is applied instead.
  if (a.DataPresent() && !a.IsRunning()) {
    restored = ReadFftDump(a, &FftNotes());
  }
  if (!restored) ApplyFrequencyRange(a.Edited());
  OverloadChanged(a.OverloadState());
  SyncView();
  // RestoreDump runs after SyncView so the saved graph states are loaded over the view just built,
  // and their ranges then become the settings.
  if (restored) RestoreDump();
  // A measurement already running when the window opens gets its passes started here.
  if (a.IsRunning()) MeasurementState(true);
}

TFFTMainForm::~TFFTMainForm() {
  FftAnalyser& a = FftProcess();
  // The hooks capture this window, so they are cleared before Stop and cannot call back into a
  // window being destroyed.
  a.hooks = {};
  // Nothing would run the passes any more: the capture ends with the window.
  a.Stop();
  // Balances the override cursor that a busy notification left set.
  if (busy_cursor_) QApplication::restoreOverrideCursor();
  // Children go after this class is gone; the focused averages box would still report
  // its edit as finished.
  for (QObject* child : findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
  AnalyserWindowClosed();
}

void TFFTMainForm::InstallHooks() {
  FftAnalyserHooks& h = FftProcess().hooks;
  h.measurement_state = [this](bool running) { MeasurementState(running); };
  h.levels_changed = [] { MainRefreshLevels(); };
  h.overload_changed = [this](bool on) { OverloadChanged(on); };
  h.info_changed = [this] { RefreshStatus(); };
  // setOverrideCursor stacks, so each set needs exactly one restore. Ignoring a repeated
  // notification of the same state keeps the stack at depth one at most.
  h.busy_changed = [this](bool busy) {
    if (busy == busy_cursor_) return;
    busy_cursor_ = busy;
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  };
}

void TFFTMainForm::BuildToolbar() {
  ToolbarRow row(this, "FftToolBar", "fft", InitFftIconResources);
  toolbar_ = row.Bar();
  QToolButton* go = row.Button("GoButton", "Start", "go", false);
  auto* go_menu = new QMenu(go);
  continue_ = go_menu->addAction("Continue");
  continue_->setObjectName("ContinueItem");
  continue_->setCheckable(true);
  go->setMenu(go_menu);
  // A click on the button body starts a measurement, and its arrow opens the menu with Continue.
  go->setPopupMode(QToolButton::MenuButtonPopup);
  connect(go, &QToolButton::clicked, this, &TFFTMainForm::GoButtonClick);
  connect(continue_, &QAction::toggled, this, &TFFTMainForm::ContinueClick);
  QToolButton* stop = row.Button("StopButton", "Stop", "stop", false);
  // Enabled only while a measurement runs. UpdateControls and MeasurementState keep it that way.
  stop->setEnabled(false);
  connect(stop, &QToolButton::clicked, this, &TFFTMainForm::StopButtonClick);
  row.Separator();
  connect(row.Button("IntTrigButton", "Internal Trigger", "trigger", true), &QToolButton::clicked,
          this, &TFFTMainForm::IntTrigButtonClick);
  connect(row.Button("ScopeButton", "Time Data", "scope", true), &QToolButton::clicked, this,
          &TFFTMainForm::ScopeButtonClick);
  connect(row.Button("MaxButton", "Max Hold", "hold", true), &QToolButton::clicked, this,
          &TFFTMainForm::MaxButtonClick);
  connect(row.Button("SettButton", "FFT Settings", "settings", false), &QToolButton::clicked, this,
          &TFFTMainForm::SettButtonClick);
  row.Separator();
  window_cb_ = row.Combo("WindowCB", "Data Window", kWindowTexts);
  ch_cb_ = row.Combo("ChCB", "Display", kChannelTexts);
  unit_cb_ = row.Combo("UnitCB", "Y Scale Unit", kUnitTexts);
  avg_cb_ = row.Combo("AvgCB", "Target Averages", kAverageTexts);
  avg_cb_->setEditable(true);
  // NoInsert keeps typed values out of the preset list. Both textActivated and editingFinished
  // reach AvgCBChange, so one edit can arrive twice.
  avg_cb_->setInsertPolicy(QComboBox::NoInsert);
  avg_cb_->setMinimumContentsLength(5);
  connect(window_cb_, &QComboBox::activated, this, &TFFTMainForm::WindowCBChange);
  connect(ch_cb_, &QComboBox::activated, this, &TFFTMainForm::ChCBChange);
  connect(unit_cb_, &QComboBox::activated, this, &TFFTMainForm::UnitCBChange);
  connect(avg_cb_, &QComboBox::textActivated, this, &TFFTMainForm::AvgCBChange);
  connect(avg_cb_->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { AvgCBChange(avg_cb_->currentText()); });
  avg_disp_ = new QLabel(toolbar_);
  avg_disp_->setObjectName("AvgDisp");
  avg_disp_->setToolTip("Number of Averages");
  avg_disp_->setAlignment(Qt::AlignCenter);
  avg_disp_->setMinimumWidth(56);
  avg_disp_->setFrameShape(QFrame::StyledPanel);
  avg_disp_->setFrameShadow(QFrame::Sunken);
  QFont bold = avg_disp_->font();
  bold.setBold(true);
  avg_disp_->setFont(bold);
  row.Add(avg_disp_);
  row.Finish();
  // The constructor calls this before adding the graph area, so the toolbar ends up above the
  // graphs.
  static_cast<QVBoxLayout*>(layout())->addWidget(toolbar_);
}

// ---- views ------------------------------------------------------------------------------

void TFFTMainForm::UpdateControls() {
  const FftAnalyser& a = FftProcess();
  const TFFTSettings& e = a.Edited();
  // A window code past FlatTop shows as FlatTop.
  window_cb_->setCurrentIndex(std::min<int>(e.Window, kFftFlatTop));
  ch_cb_->setCurrentIndex(ChannelItemOfCode(e.Channel));
  unit_cb_->setCurrentIndex(UnitItemOfCode(e.Unit));
  // Leaves alone a value the user is still typing.
  if (!avg_cb_->lineEdit()->hasFocus()) avg_cb_->setEditText(QString::number(e.TargetAverages));
  Button("IntTrigButton")->setChecked(e.IntTrigger != 0);
  Button("ScopeButton")->setChecked(e.TimeData != 0);
  QToolButton* hold = Button("MaxButton");
  // One button stands for both holds, and the tooltip names the one the analyser uses.
  hold->setChecked(e.MaxHold || e.MinHold);
  hold->setToolTip(a.hold_max ? "Max Hold" : "Min Hold");
  Button("GoButton")->setEnabled(!a.IsRunning());
  Button("StopButton")->setEnabled(a.IsRunning());
  // Blocks toggled so that setting the check mark does not call ContinueClick.
  const QSignalBlocker block(continue_);
  continue_->setChecked(a.continue_on);
}

// The graphs start hidden; graph 2 shares the height only while it has something to show.
void TFFTMainForm::LayoutGraphs() {
  const bool second = SecondGraphVisible();
  graph1_->setVisible(true);
  // The holder hides too, so graph 1 gets the full height instead of sharing it with an empty
  // stretch.
  holder2_->setVisible(second);
  graph2_->setVisible(second);
}

bool TFFTMainForm::SecondGraphVisible() const {
  const TFFTSettings& e = FftProcess().Edited();
  return e.Channel == kFftChAB || e.TimeData;
}

void TFFTMainForm::ApplyGraphRanges() {
  const FftAnalyser& a = FftProcess();
  const TFFTSettings& e = a.Edited();
  const bool linear = e.Axis == kFftAxisLinear;
  // A linear axis starts at 0 Hz, a log axis at the start frequency.
  const float d1 = linear ? 0.0f : e.StartFreq;
  const float d2 = e.StopFreq;
  const QString unit = UnitName(e.Unit);
  graph1_->XMode = linear ? kXLin : kXLog;
  SetXRange(graph1_, e.Graph1XStart, e.Graph1XStop, d1, d2);
  graph1_->XLabel = "Hz";
  graph1_->LeftLabel = unit;
  SetYRange(graph1_, e.Graph1Top, e.Graph1Bottom);
  if (e.TimeData) {
    // Graph 2 shows one block in ms: Size 4096 at Rate 48000 gives about 85.3 ms. A zero rate
    // falls back to 20 ms.
    const float block_ms = e.Rate ? 1000.0f * static_cast<float>(e.Size) / e.Rate : 20.0f;
    graph2_->XMode = kXLin;
    SetXRange(graph2_, e.Graph2XStart, e.Graph2XStop, 0.0f, block_ms);
    graph2_->XLabel = "ms";
    // With the pressure unit the time signal is labelled in pascals, otherwise in volts.
    graph2_->LeftLabel = e.Unit == kFftDbspl ? "Pa" : "V";
  } else {
    graph2_->XMode = linear ? kXLin : kXLog;
    SetXRange(graph2_, e.Graph2XStart, e.Graph2XStop, d1, d2);
    graph2_->XLabel = "Hz";
    graph2_->LeftLabel = unit;
  }
  SetYRange(graph2_, e.Graph2Top, e.Graph2Bottom);
  graph1_->DrawAxes(true);
  if (SecondGraphVisible()) graph2_->DrawAxes(true);
}

void TFFTMainForm::ShowCurves() {
  const FftAnalyser& a = FftProcess();
  graph1_->MainInput = a.Curve(1);
  // Without data the curves are hidden, so nothing stale is drawn.
  graph1_->MainInput.Shown = a.DataPresent() ? 1 : 0;
  graph1_->RedrawCurves();
  if (SecondGraphVisible()) {
    graph2_->MainInput = a.Curve(2);
    graph2_->MainInput.Shown = a.DataPresent() ? 1 : 0;
    graph2_->RedrawCurves();
  }
}

void TFFTMainForm::ShowAverages() {
  avg_disp_->setText(QString::number(FftProcess().ShownAverages()));
}

void TFFTMainForm::RefreshStatus() {
  const FftAnalyser& a = FftProcess();
  ShowFileName(status_file_, a.file_name);
  status_info_->setText(QString::fromStdString(a.InfoText()));
  ShowDataOrigin(status_origin_, FftNotes());
  ShowDroppedBlocks();
}

void TFFTMainForm::ShowDroppedBlocks() {
  const std::uint64_t dropped = FftProcess().DroppedBlocks();
  status_dropped_->setVisible(dropped > 0);
  if (dropped > 0) status_dropped_->setText(QString("Dropped blocks: %1").arg(dropped));
}

void TFFTMainForm::SyncView() {
  const FftAnalyser& a = FftProcess();
  UpdateControls();
  LayoutGraphs();
  ApplyGraphRanges();
  ShowCurves();
  ShowAverages();
  RefreshStatus();
  // The title follows the axis of the running settings, not the edited ones.
  setWindowTitle(FftCaption(a.Running().Axis));
}

QString TFFTMainForm::StatusFileText() const {
  return status_file_->text();
}

QString TFFTMainForm::StatusInfoText() const {
  return status_info_->text();
}

QString TFFTMainForm::StatusDroppedText() const {
  // Empty while the panel is hidden, whatever text it last had.
  return status_dropped_->isHidden() ? QString() : status_dropped_->text();
}

bool TFFTMainForm::StatusFileRed() const {
  // Red only when the panel fills its background and that colour is pure red.
  return status_file_->autoFillBackground() &&
         status_file_->palette().color(QPalette::Window) == QColor(255, 0, 0);
}

QString TFFTMainForm::AveragesText() const {
  return avg_disp_->text();
}

void TFFTMainForm::OverloadChanged(bool on) {
  overloaded_ = on;
  // The alarm colour of the engine (0x00BBGGRR) on the window and the file-name panel.
  const QColor alarm(kFftOverloadColour & 0xFF, (kFftOverloadColour >> 8) & 0xFF,
                     (kFftOverloadColour >> 16) & 0xFF);
  ShowOverload(this, on, alarm);
  ShowOverload(status_file_, on, alarm);
  RefreshStatus();
}

// ---- measurement --------------------------------------------------------------------------

void TFFTMainForm::TakeAppSwitches() {
  FftAnalyser& a = FftProcess();
  a.auto_range = MainAutorangeOn();
  a.auto_scale = MainAutoscaleOn();
}

void TFFTMainForm::MeasurementState(bool running) {
  Button("GoButton")->setEnabled(!running);
  Button("StopButton")->setEnabled(running);
  // The box poll would disturb the capture: it pauses while the analyser runs.
  MainEnableBoxWatch(!running);
  if (running) {
    passes_->Start();
  } else {
    passes_->Stop();
  }
  // Go and Stop of the Analysis submenu follow; posted, because the command that got here
  // may be one of that submenu's actions, which the refresh replaces.
  QTimer::singleShot(0, this, [] { MainRefreshMenu(); });
}

bool TFFTMainForm::RunPass() {
  FftAnalyser& a = FftProcess();
  // Returning false tells the runner there is nothing left to run.
  if (!a.IsRunning()) return false;
  // The main window's range and scale switches may change between passes.
  TakeAppSwitches();
  const bool worked = a.ProcessPass();
  // A pass that dropped frames analyses nothing: the count shows at once.
  ShowDroppedBlocks();
  // A pass that did no analysis leaves averages, ranges and curves as they are.
  if (!worked) return a.IsRunning();
  ShowAverages();
  ApplyGraphRanges();
  ShowCurves();
  // The status is rebuilt only when this pass ended the measurement, not after every pass.
  if (!a.IsRunning()) RefreshStatus();
  return a.IsRunning();
}

bool TFFTMainForm::HoldsMeasurement() const {
  return FftProcess().DataPresent();
}

bool TFFTMainForm::IsMeasuring() const {
  return FftProcess().IsRunning();
}

void TFFTMainForm::GoButtonClick() {
  FftAnalyser& a = FftProcess();
  // A second Go while running is ignored.
  if (a.IsRunning()) return;
  TakeAppSwitches();
  StartAnalysis();
  SyncView();
}

void TFFTMainForm::StartAnalysis() {
  // What the analyser records from now on is simulated when the lab stands in for the
  // board; the notes that go into its files say so.
  FftNotes() = NotesOfMeasurement(FftNotes(), VirtualLabDut());
  FftProcess().Start();
}

void TFFTMainForm::StopButtonClick() {
  FftProcess().Stop();
  SyncView();
}

void TFFTMainForm::ContinueClick(bool on) {
  FftProcess().continue_on = on;
}

void TFFTMainForm::IntTrigButtonClick(bool down) {
  FftProcess().SetInternalTrigger(down);
  SyncView();
}

void TFFTMainForm::ScopeButtonClick(bool down) {
  FftAnalyser& a = FftProcess();
  TFFTSettings& e = a.Edited();
  // Graph 2 changes between a spectrum and a time signal: it takes the ranges of its new
  // content at once, not only at the next Start.
  if (down && !e.TimeData) {
    e.Graph2XStart = 0.0f;
    e.Graph2XStop = 20.0f;
    // A positive top that is already set is kept; otherwise the range becomes -1 ... 1.
    if (!(e.Graph2Top > 0.0f)) {
      e.Graph2Top = 1.0f;
      e.Graph2Bottom = -1.0f;
    }
  } else if (!down && e.TimeData) {
    // When graph 2 goes back to a spectrum, it takes graph 1's ranges.
    e.Graph2XStart = e.Graph1XStart;
    e.Graph2XStop = e.Graph1XStop;
    e.Graph2Top = e.Graph1Top;
    e.Graph2Bottom = e.Graph1Bottom;
  }
  a.SetTimeData(down);
  SyncView();
}

void TFFTMainForm::MaxButtonClick(bool down) {
  FftProcess().SetHold(down);
  // Only the curves redraw; ranges and controls stay as they are.
  ShowCurves();
}

void TFFTMainForm::SettButtonClick() {
  FftAnalyser& a = FftProcess();
  {
    // The dialog lives in its own scope, so it is gone before SyncView rereads the settings it
    // edited.
    TFFTSetDlg dlg(a, Button("IntTrigButton")->isChecked(), this);
    dlg.exec();
  }
  SyncView();
}

void TFFTMainForm::WindowCBChange(int index) {
  // The list index is used as the window code. Only the status text changes at once.
  FftProcess().SetWindow(static_cast<std::uint8_t>(index));
  RefreshStatus();
}

void TFFTMainForm::ChCBChange(int index) {
  FftProcess().SetChannel(ChannelCodeOfItem(index));
  SyncView();
}

void TFFTMainForm::UnitCBChange(int index) {
  FftProcess().SetUnit(UnitCodeOfItem(index));
  SyncView();
}

void TFFTMainForm::AvgCBChange(const QString& text) {
  // The warning box takes the focus, which ends the edit a second time.
  if (syncing_) return;
  syncing_ = true;
  FftAnalyser& a = FftProcess();
  a.SetTargetAveragesText(text.trimmed().toStdString());
  // The box then shows the value the analyser accepted, so an entry the analyser does not accept
  // is replaced by that value.
  avg_cb_->setEditText(QString::number(a.Edited().TargetAverages));
  syncing_ = false;
  ShowAverages();
}

// ---- graph notifications ------------------------------------------------------------------

void TFFTMainForm::GraphMessage(int message, int) {
  FftAnalyser& a = FftProcess();
  // sender() tells which graph sent the message.
  const bool from1 = sender() == graph1_;
  const bool time_data = a.Edited().TimeData != 0;
  if (message == WM_GRAPH_XRANGE) {
    if (from1) {
      a.HorizontalRangeChanged(1, graph1_->XMin, graph1_->XMax);
      // A range change on graph 1 also records graph 2's range while both show spectra; a
      // time-data graph 2 keeps its own range.
      if (!time_data) a.HorizontalRangeChanged(2, graph2_->XMin, graph2_->XMax);
    } else {
      a.HorizontalRangeChanged(2, graph2_->XMin, graph2_->XMax);
    }
    // A running analyser applies the ranges with its next pass; a stopped one is redrawn here.
    if (!a.IsRunning()) {
      ApplyGraphRanges();
      ShowCurves();
    }
  } else if (message == WM_GRAPH_SCALE) {
    if (from1) {
      a.VerticalRangeChanged(1, graph1_->LeftMax, graph1_->LeftMin);
      // Vertical scale changes follow the same rule as horizontal ones, without a redraw.
      if (!time_data) a.VerticalRangeChanged(2, graph2_->LeftMax, graph2_->LeftMin);
    } else {
      a.VerticalRangeChanged(2, graph2_->LeftMax, graph2_->LeftMin);
    }
  }
}

// ---- main-window commands -----------------------------------------------------------------

void TFFTMainForm::SetComment(const std::string& text) {
  // Replaces the comment text but keeps the note of where the data came from.
  FftNotes() = NotesKeepingOrigin(FftNotes(), NotesText(text));
  RefreshStatus();
}

void TFFTMainForm::ApplyColors() {
  graph1_->ApplyColors();
  graph2_->ApplyColors();
}

void TFFTMainForm::MoveCurve(bool up) {
  // Graph 2 is used only when it is shown and has the focus.
  TAudioGraph* g = SecondGraphVisible() && graph2_->hasFocus() ? graph2_ : graph1_;
  up ? g->MoveCurveUp() : g->MoveCurveDown();
}

void TFFTMainForm::AutoscaleChanged() {
  TakeAppSwitches();
}

void TFFTMainForm::HardwareChanged() {
  // Another window used the board: a running measurement starts again on it.
  FftAnalyser& a = FftProcess();
  if (!a.IsRunning()) return;
  a.Stop();
  TakeAppSwitches();
  StartAnalysis();
  SyncView();
}

void TFFTMainForm::SetCompactLayout(bool on) {
  // The compact layout disables both toolbars and hides the status bar.
  toolbar_->setEnabled(!on);
  graph1_->Toolbar()->setEnabled(!on);
  ShowStatusBar(status_, !on);
}

std::vector<AnalysisCommand> TFFTMainForm::AnalysisCommands() {
  const bool running = FftProcess().IsRunning();
  // Toggle commands click the toolbar button, which flips its check state and sends clicked, so
  // the menu takes the same path as the toolbar.
  auto click = [this](const char* name) { return [this, name] { Button(name)->click(); }; };
  std::vector<AnalysisCommand> c;
  // Go is enabled only while stopped, and Stop only while running.
  c.push_back({"&Go", "G", false, false, !running, [this] { GoButtonClick(); }});
  c.push_back(
      {"Continue", "", true, continue_->isChecked(), true, [this] { continue_->toggle(); }});
  c.push_back({"S&top", "T", false, false, running, [this] { StopButtonClick(); }});
  c.push_back({"&Internal Trigger", "I", true, Button("IntTrigButton")->isChecked(), true,
               click("IntTrigButton")});
  c.push_back(
      {"Time &Data", "D", true, Button("ScopeButton")->isChecked(), true, click("ScopeButton")});
  c.push_back({"&Hold", "H", true, Button("MaxButton")->isChecked(), true, click("MaxButton")});
  c.push_back({"&Settings", "S", false, false, true, click("SettButton")});
  return c;
}

void TFFTMainForm::OpenFile(const std::string& path) {
  FftAnalyser& a = FftProcess();
  TakeAppSwitches();
  ShowingFileErrors([&] { OpenFftFile(a, path, &FftNotes()); });
  // Data loaded from a file carries no overload, so the alarm is cleared.
  OverloadChanged(false);
  SyncView();
}

void TFFTMainForm::SaveFile(const std::string& path) {
  FftAnalyser& a = FftProcess();
  // Without data nothing is written.
  if (!a.DataPresent()) return;
  ShowingFileErrors([&] { SaveFftFile(a, path, FftNotes()); });
  RefreshStatus();
}

void TFFTMainForm::ExportText(const TextExport& e) {
  const FftAnalyser& a = FftProcess();
  if (!a.DataPresent()) return;
  // The choice between CSV and plain text follows the path.
  ShowingFileErrors([&] { ExportFftText(a, e.item, e.path, IsCsvPath(e.path)); });
}

// ---- life cycle ---------------------------------------------------------------------------

void TFFTMainForm::WriteDump() {
  const FftAnalyser& a = FftProcess();
  // Data and notes go first, then each graph's state.
  WriteFftDump(a, FftNotes());
  graph1_->SaveState(DataPath(kGraphState1));
  graph2_->SaveState(DataPath(kGraphState2));
}

// The graphs' own states (zoom, overlays) come back after the dump's data; the settings
// then take the ranges the graphs show.
void TFFTMainForm::RestoreDump() {
  FftAnalyser& a = FftProcess();
  TFFTSettings& e = a.Edited();
  const auto load = [](TAudioGraph* g, const char* tail) {
    try {
      // A state file that throws FileError returns false and leaves that graph's settings
      // unchanged.
      g->LoadState(DataPath(tail));
      return true;
    } catch (const FileError&) {
      return false;
    }
  };
  if (load(graph1_, kGraphState1)) {
    e.Graph1XStart = graph1_->XMin;
    e.Graph1XStop = graph1_->XMax;
    e.Graph1Top = graph1_->LeftMax;
    e.Graph1Bottom = graph1_->LeftMin;
  }
  if (load(graph2_, kGraphState2)) {
    e.Graph2XStart = graph2_->XMin;
    e.Graph2XStop = graph2_->XMax;
    e.Graph2Top = graph2_->LeftMax;
    e.Graph2Bottom = graph2_->LeftMin;
  }
  SyncView();
}

void TFFTMainForm::closeEvent(QCloseEvent* e) {
  FftAnalyser& a = FftProcess();
  // The analyser stops before the dump, which is written only when data is present. File errors
  // are shown and the window still closes.
  a.Stop();
  if (a.DataPresent()) ShowingFileErrors([this] { WriteDump(); });
  e->accept();
}

}  // namespace vorn
