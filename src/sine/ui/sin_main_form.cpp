/*
 * The Qt window of the sinusoidal technique: a toolbar, one graph and status panels over a single
 * engine shared through SinProcess. The combos and the settings dialog change the engine's edited
 * settings. Go builds a sweep object, and RunPass steps it until it finishes, is stopped or
 * throws; FinishSweep then hands the results to the processing tools, draws them and may autosave.
 * The graph shows the fundamental or one harmonic (harmonic_ 2 to 5, 0 for the fundamental) as
 * magnitude or phase, and range or scale edits made on the graph are written to both the running
 * and the edited settings. On close the results and the graph state are dumped, and a later window
 * reads them back in its constructor.
 */
#include "sine/ui/sin_main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "files/data_root.h"
#include "files/lab_notes.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "hardware/virtual_lab.h"
#include "interchange/sine_interchange.h"
#include "processing/ui/process_tools.h"
#include "sine/sine_calibration.h"
#include "sine/sine_curves.h"
#include "sine/sine_export.h"
#include "sine/sine_file.h"
#include "sine/sine_processing.h"
#include "sine/ui/sin_set_dlg.h"
#include "ui/file_errors.h"
#include "ui/measurement_run.h"
#include "ui/status_panels.h"
#include "ui/technique_graph.h"
#include "ui/toolbar_row.h"

// Q_INIT_RESOURCE is expanded here, outside namespace vorn, and the toolbar row calls this helper
// to load the icons.
static void InitSineIconResources() {
  Q_INIT_RESOURCE(sine_icons);
}

namespace vorn {

namespace {

// The item index is the channel stored in edited.Channel, 0 to 2.
constexpr const char* kChannelTexts[] = {"CH A", "CH B", "CH BAL"};
// Unit codes 1 ... 5 in list order.
constexpr const char* kUnitTexts[] = {"dBV", "dBu", "dBSPL", "dBRel", "Ohm"};
// The item index is the smoothing value stored in both settings.
constexpr const char* kSmoothTexts[] = {"Unsmoothed", "1/12 Octave", "1/6 Octave", "1/3 Octave",
                                        "1/2 Octave"};
// Relative to DataPath: WriteDump saves the graph state here and RestoreDump reads it back.
constexpr const char* kGraphState = "TEMP/Sindump.grf";
// Button names for harmonics 2 to 5, indexed by harmonic - 2.
const char* const kThdNames[] = {"Thd2TB", "Thd3TB", "Thd4TB", "Thd5TB"};

// Shown in the info panel as each step starts; for example, 1000.5 becomes "1000.50 Hz".
QString StepText(float f) {
  char b[48];
  std::snprintf(b, sizeof b, "%.2f Hz", static_cast<double>(f));
  return b;
}

// The processing tools' view of the engine's running settings and fundamental.
const auto WithSinData = [](const auto& f) {
  // The engine is looked up on each call, so the tools always see the current running settings and
  // fundamental.
  TSinEngine& e = SinProcess();
  WithSinProcessData(e.running, e.results.Fundamental, f);
};

}  // namespace

// The engine is fetched and its setup loaded only on the first call; every later call returns the
// same engine.
TSinEngine& SinProcess() {
  static TSinEngine* e = [] {
    TSinEngine* p = &SinEngine();
    try {
      LoadSinSetup(*p);
    } catch (const FileError&) {
      // The setup file is optional: a damaged one leaves the defaults.
    }
    return p;
  }();
  return *e;
}

// The measurement notes, shared like the engine and empty until a measurement or file fills them.
std::string& SinNotes() {
  static std::string notes;
  return notes;
}

// Builds the toolbar, graph and status panels, then reads back any dump left by an earlier window
// before the controls and curve are drawn.
TSinMainForm::TSinMainForm(QWidget* parent) : MeasurementWindow(parent) {
  QVBoxLayout* layout = PrepareTechniqueWindow(this, "TSinMainForm");
  setWindowTitle("Sinusoidal");
  BuildToolbar();

  auto* holder = new QWidget(this);
  holder->setObjectName("GraphArea");
  auto* graphs = new QVBoxLayout(holder);
  graphs->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(holder, 1);
  // GraphMessage receives the graph's range and scale changes.
  graph_ = MakeTechniqueGraph<TAudioGraph>(holder, "Graph", {5, 5, 5, 5}, this,
                                           &TSinMainForm::GraphMessage);
  graphs->addWidget(graph_);
  graph_->setVisible(true);  // graphs start hidden

  AddStatusPanels(this, layout, "StatusInfo",
                  {status_, status_file_, status_info_, status_origin_});
  status_file_->setMinimumWidth(200);

  TSinEngine& e = SinProcess();
  // The acquisition removes the latency it measures: no fixed input offset on top.
  e.input_offset = 0;
  // previous_unit_ is the unit of the shown results; GoTBClick compares a new sweep's unit against
  // it.
  previous_unit_ = e.running.Unit;
  graph_->XLabel = "Hz";
  graph_->RightLabel = "Deg";
  graph_->DefaultXMin = kSinLowestFreq;
  graph_->DefaultXMax = kSinHighestFreq;
  // The ranges are set before RestoreDump, so a graph state read from the dump is applied after
  // them.
  ApplyGraphRanges();
  if (e.data_present) RestoreDump();
  UpdateControls();
  EnableHarmonics();
  ShowCurve(false);
  RefreshStatus();
}

// The sweep goes first, then the callbacks, which capture this window, are cleared so the shared
// engine cannot call into it after it is destroyed.
TSinMainForm::~TSinMainForm() {
  sweep_.reset();
  SinProcess().callbacks = {};
}

void TSinMainForm::BuildToolbar() {
  ToolbarRow row(this, "SinToolBar", "sine", InitSineIconResources);
  toolbar_ = row.Bar();
  connect(row.Button("GoTB", "Start Measure", "go", false), &QToolButton::clicked, this,
          &TSinMainForm::GoTBClick);
  // Autosave is a checkable switch, and FinishSweep reads its state.
  autosave_.SetSwitch(row.Button("ASaveTB", "Autosave", "autosave", true));
  QToolButton* pproc = row.Button("PProcTB", "Execute Process", "process", true);
  // The toggle starts from the processing tools' current state.
  pproc->setChecked(SinProcessing().ExecuteOn());
  connect(pproc, &QToolButton::clicked, this, &TSinMainForm::PProcTBClick);
  connect(row.Button("MathTB", "Processing Tools", "math", false), &QToolButton::clicked, this,
          &TSinMainForm::MathTBClick);
  connect(row.Button("SetTB", "Settings", "settings", false), &QToolButton::clicked, this,
          &TSinMainForm::SetTBClick);
  row.Separator();
  connect(row.Button("PhTB", "Display Phase Response", "phase", true), &QToolButton::clicked, this,
          &TSinMainForm::PhTBClick);
  const char* hints[] = {"II Harmonic", "III Harmonic", "IV Harmonic", "V Harmonic"};
  const char* glyphs[] = {"h2", "h3", "h4", "h5"};
  for (int h = 0; h < 4; ++h) {
    QToolButton* b = row.Button(kThdNames[h], hints[h], glyphs[h], true);
    // h + 2 turns the button index 0 to 3 into harmonic 2 to 5.
    connect(b, &QToolButton::clicked, this, [this, h](bool down) { ThdTBClick(h + 2, down); });
  }
  row.Separator();
  ch_cb_ = row.Combo("ChCB", "Input Channel Selection", kChannelTexts);
  unit_cb_ = row.Combo("UnitCB", "Y Scale Unit", kUnitTexts);
  smooth_cb_ = row.Combo("SmoothCB", "Frequency Smoothing", kSmoothTexts);
  connect(ch_cb_, &QComboBox::activated, this, &TSinMainForm::ChCBChange);
  connect(unit_cb_, &QComboBox::activated, this, &TSinMainForm::UnitCBChange);
  connect(smooth_cb_, &QComboBox::activated, this, &TSinMainForm::SmoothCBChange);
  row.Finish();
  static_cast<QVBoxLayout*>(layout())->addWidget(toolbar_);
}

// ---- views ------------------------------------------------------------------------------

void TSinMainForm::UpdateControls() {
  const TSinSettings& e = SinProcess().edited;
  // Stored values outside the lists are clipped to a valid item. Unit codes 1 to 5 map to items 0
  // to 4.
  ch_cb_->setCurrentIndex(std::min<int>(e.Channel, kSinChBal));
  unit_cb_->setCurrentIndex(std::clamp<int>(e.Unit, kSinDbv, kSinOhm) - 1);
  smooth_cb_->setCurrentIndex(std::min<int>(e.Smoothing, kSinSmoothings - 1));
  // The buttons that start a sweep or change settings or processing are disabled while a sweep
  // runs.
  for (const char* n : {"GoTB", "SetTB", "PProcTB", "MathTB"}) Button(n)->setEnabled(!sweep_);
}

void TSinMainForm::EnableHarmonics() {
  const TSinEngine& e = SinProcess();
  // Impedance results have no harmonics, so all four buttons are disabled in Ohm.
  const bool ohm = e.running.Unit == kSinOhm;
  for (int h = 0; h < 4; ++h) {
    bool on = !ohm;
    // For results opened with version4 set, only harmonics 2 and 3 can be enabled, and none when
    // distortion_ is false.
    if (version4_) on = on && distortion_ && h < 2;
    Button(kThdNames[h])->setEnabled(on);
  }
}

void TSinMainForm::ReleaseHarmonics() {
  for (const char* n : kThdNames) Button(n)->setChecked(false);
  // 0 makes ShowCurve draw the fundamental.
  harmonic_ = 0;
}

void TSinMainForm::ApplyGraphRanges() {
  const TSinSettings& s = SinProcess().running;
  // An empty, reversed or non-positive X range falls back to the full frequency range.
  const bool ok = s.XStop > s.XStart && s.XStart > 0.0f;
  graph_->XMin = ok ? s.XStart : kSinLowestFreq;
  graph_->XMax = ok ? s.XStop : kSinHighestFreq;
  // Magnitude and phase scales are applied only when top is above bottom; otherwise the graph
  // keeps its current ones.
  if (s.MagTop > s.MagBottom) {
    graph_->SetLeftMin(s.MagBottom);
    graph_->SetLeftMax(s.MagTop);
  }
  if (s.PhaseTop > s.PhaseBottom) {
    graph_->SetRightMin(s.PhaseBottom);
    graph_->SetRightMax(s.PhaseTop);
  }
  graph_->LeftLabel = s.Relative ? "dB" : SinUnitText(s.Unit);
}

// Draws the fundamental or the chosen harmonic as magnitude or phase. With autoscale, the
// magnitude scale is fitted to the curve's maximum and stored in both settings.
void TSinMainForm::ShowCurve(bool autoscale) {
  TSinEngine& e = SinProcess();
  const bool phase = Button("PhTB")->isChecked();
  // Without results the graph shows only its axes.
  if (!e.data_present) {
    graph_->MainInput.Shown = 0;
    graph_->DrawAxes(true);
    graph_->RedrawCurves();
    return;
  }
  // Harmonics[0] holds harmonic 2, so harmonic_ 3 reads Harmonics[1].
  const TSinTable& t = harmonic_ ? e.results.Harmonics[harmonic_ - 2] : e.results.Fundamental;
  SinCurveOptions o;
  o.phase = phase;
  o.mic = SinMicRecords(e.running);
  SinCurve c = BuildSinCurve(t, e.running, o);
  // A harmonic is drawn the distortion rise higher.
  c.curve.Offset = harmonic_ && !phase ? e.running.DistRise : 0.0f;
  graph_->LeftLabel = e.running.Relative ? "dB" : SinUnitText(e.running.Unit);
  if (phase) {
    // Phase always uses the full -180 to 180 degree scale, and that scale is kept in both
    // settings.
    e.running.PhaseTop = e.edited.PhaseTop = 180.0f;
    e.running.PhaseBottom = e.edited.PhaseBottom = -180.0f;
    graph_->SetRightMin(-180.0f);
    graph_->SetRightMax(180.0f);
  } else if (autoscale && !c.empty) {
    // The offset is added so the scale fits the harmonic where it is actually drawn, raised by the
    // rise.
    const VerticalRange r = SinAutoScale(c.max + c.curve.Offset, e.running);
    e.running.MagTop = e.edited.MagTop = r.top;
    e.running.MagBottom = e.edited.MagBottom = r.bottom;
    graph_->SetLeftMin(r.bottom);
    graph_->SetLeftMax(r.top);
  }
  // The right axis is switched only when the phase toggle differs from its current state.
  if (graph_->RightAxis != phase) graph_->SetRightAxis(phase);
  graph_->MainInput = c.curve;
  graph_->MainInput.Shown = c.empty ? 0 : 1;
  graph_->DrawAxes(true);
  graph_->RedrawCurves();
}

void TSinMainForm::AutoScaleRequest() {
  ShowCurve(true);
}

void TSinMainForm::RefreshStatus() {
  ShowFileName(status_file_, file_name_);
  // During a sweep the info panel shows the current step frequency set by step_started, so it is
  // left untouched.
  if (!sweep_) status_info_->setText(QString::fromStdString(SinInfoText(SinProcess().running)));
  ShowDataOrigin(status_origin_, SinNotes());
}

QString TSinMainForm::StatusFileText() const {
  return status_file_->text();
}

QString TSinMainForm::StatusInfoText() const {
  return status_info_->text();
}

void TSinMainForm::SetOverload(bool on) {
  overloaded_ = on;
  ShowOverload(this, on);
}

// ---- measurement --------------------------------------------------------------------------

bool TSinMainForm::HoldsMeasurement() const {
  return SinProcess().data_present;
}

bool TSinMainForm::IsMeasuring() const {
  return sweep_ != nullptr;
}

bool TSinMainForm::ImpedanceMode() const {
  return SinProcess().running.Unit == kSinOhm;
}

ShownCurve TSinMainForm::CurveShown() const {
  const TSinEngine& e = SinProcess();
  // Relative results are dB, not ohms; a harmonic's curve is no impedance either.
  return {HoldsMeasurement(), ImpedanceMode() && !e.running.Relative,
          !Button("PhTB")->isChecked() && harmonic_ == 0, graph_->MainInput, SinNotes()};
}

// Starts a sweep. It asks for confirmation when that is enabled, clears overload and the harmonic
// choice, points the engine's callbacks at the main window and this form, then builds the sweep
// that RunPass steps.
void TSinMainForm::GoTBClick() {
  if (sweep_) return;
  if (MainPromptOnPlay() &&
      ShowMessage("Start playing?", "WARNING", MsgButtons::OkCancel) == MsgAnswer::Cancel)
    return;
  TSinEngine& e = SinProcess();
  SetOverload(false);
  ReleaseHarmonics();
  e.autorange = MainAutorangeOn();
  // step_started captures this; EndSweep and the destructor clear these callbacks again.
  e.callbacks.timer_enable = [](int on) { MainEnableBoxWatch(on != 0); };
  e.callbacks.input_range_shown = [](int) { MainRefreshLevels(); };
  e.callbacks.step_started = [this](float f, int, int) { status_info_->setText(StepText(f)); };
  MainHardwareUsed();
  try {
    // When construction throws, sweep_ stays empty, so the controls remain enabled and Go can be
    // tried again.
    sweep_ = std::make_unique<SinSweep>(e);
  } catch (const std::exception& ex) {
    ShowMessage(std::string("The sweep could not start: ") + ex.what(), "ERROR");
    return;
  }
  // Compared with the unit of the last results; a change turns off the relative display and drops
  // the processing.
  if (e.running.Unit != previous_unit_) {
    // Leaving impedance: the dB scale takes 50 dB below its top.
    if (previous_unit_ == kSinOhm) e.running.MagBottom = e.running.MagTop - 50.0f;
    e.running.Relative = 0;
    graph_->LeftLabel = SinUnitText(e.running.Unit);
    // A process for the old unit is not applied to results in the new one.
    SinProcessing().Reset();
    Button("PProcTB")->setChecked(false);
  }
  // The notes are rebuilt from the old ones and the virtual lab's device for this measurement.
  SinNotes() = NotesOfMeasurement(SinNotes(), VirtualLabDut());
  UpdateControls();
  measuring_.Start();
  // The menu refresh is queued to the event loop and runs after this click has been handled.
  QTimer::singleShot(0, this, [] { MainRefreshMenu(); });
}

// Advances the sweep by one step and returns true while more steps remain. Step() returning true
// means the sweep is complete, which leads to FinishSweep; a throw or a missing sweep also returns
// false.
bool TSinMainForm::RunPass() {
  if (!sweep_) return false;
  try {
    if (!sweep_->Step()) return true;
  } catch (const std::exception& ex) {
    EndSweep();  // the sweep object puts the running settings back
    ShowMessage(std::string("The sweep stopped: ") + ex.what(), "ERROR");
    RefreshStatus();
    return false;
  }
  FinishSweep();
  return false;
}

// Shared by stop, failure and completion: it ends the measuring state, drops the sweep and its
// callbacks, and re-enables the controls.
void TSinMainForm::EndSweep() {
  measuring_.End();
  sweep_.reset();
  SinProcess().callbacks = {};
  UpdateControls();
  QTimer::singleShot(0, this, [] { MainRefreshMenu(); });
}

void TSinMainForm::FinishSweep() {
  TSinEngine& e = SinProcess();
  EndSweep();
  // The results now carry the running unit, which becomes the reference for the next sweep's unit
  // check.
  previous_unit_ = e.running.Unit;
  // Fresh sweep results are not version4 and count as having distortion, so EnableHarmonics may
  // enable all four buttons.
  version4_ = false;
  distortion_ = true;
  file_name_.clear();
  SetOverload(e.overload);
  // The processing tools receive the new results before they are drawn.
  WithSinData([](const SinProcessData& d) { SinProcessing().NewData(d); });
  EnableHarmonics();
  ShowCurve(MainAutoscaleOn());
  // Autosave runs after drawing, and the saved measurement records the phase toggle's current
  // state.
  if (Button("ASaveTB")->isChecked()) AutoSaveSweep();
  RefreshStatus();
}

void TSinMainForm::AutoSaveSweep() {
  const TSinEngine& e = SinProcess();
  AutoSaveWriters w;
  w.binary_extension = ImpedanceMode() ? ".sini" : ".sin";
  // file_name_ takes the saved file's name so the status panel shows it.
  w.save_binary = [&](const std::filesystem::path& path) {
    const SinMeasurement m = SinMeasurementOf(e, Button("PhTB")->isChecked(), "", SinNotes());
    file_name_ = SaveSinFile(path, m).filename().string();
  };
  w.export_text = [&](const std::filesystem::path& path, int) {
    // The text export always writes the fundamental.
    ExportSinText(e.running, e.results, kSinExportFundamental, path);
  };
  autosave_.Save(w);
}

void TSinMainForm::StopLoop() {
  if (!sweep_) return;
  // The sweep is told to stop before EndSweep destroys it.
  sweep_->Stop();
  EndSweep();
  UpdateControls();
  RefreshStatus();
}

void TSinMainForm::SetTBClick() {
  if (sweep_) return;
  {
    // The dialog lives in its own scope so it is destroyed before the controls are refreshed from
    // the edited settings.
    TSinSetDlg dlg(SinProcess(), this);
    dlg.exec();
  }
  UpdateControls();
  RefreshStatus();
}

void TSinMainForm::MathTBClick() {
  if (sweep_) return;
  const ToolsResult r = RunProcessingTools(SinProcessing(), ProcessTechnique::Sin,
                                           SinProcess().running.Unit, WithSinData, this);
  // When cancelled or without results, nothing is redrawn.
  if (!r.accepted || !SinProcess().data_present) return;
  Button("PProcTB")->setChecked(SinProcessing().ExecuteOn());
  ShowProcessed(true);
}

void TSinMainForm::PProcTBClick(bool down) {
  // Afterwards the button mirrors ExecuteOn rather than the click itself.
  SwitchExecuteProcess(SinProcessing(), down, WithSinData);
  Button("PProcTB")->setChecked(SinProcessing().ExecuteOn());
  if (SinProcess().data_present) {
    ShowProcessed(MainAutoscaleOn());
  } else {
    MainRefreshMenu();
  }
}

// After a process ran on the results or was taken off: the unit may have become Ohm (no
// harmonics then) and the label "dB"; the fundamental is drawn again.
void TSinMainForm::ShowProcessed(bool autoscale) {
  ReleaseHarmonics();
  EnableHarmonics();
  ShowCurve(autoscale);
  RefreshStatus();
  MainRefreshMenu();  // the menu's "Process" shows the toggle's state
}

void TSinMainForm::PhTBClick(bool) {
  // Toggling phase drops any harmonic, so the fundamental is drawn.
  if (SinProcess().data_present) ReleaseHarmonics();
  ShowCurve(false);
}

void TSinMainForm::ThdTBClick(int harmonic, bool down) {
  if (!SinProcess().data_present) {
    // Without results, a harmonic button springs back up.
    Button(kThdNames[harmonic - 2])->setChecked(false);
    return;
  }
  // The harmonic buttons act as a radio group: pressing one releases the others, and releasing it
  // returns to the fundamental.
  for (int h = 2; h <= 5; ++h)
    if (h != harmonic) Button(kThdNames[h - 2])->setChecked(false);
  harmonic_ = down ? harmonic : 0;
  ShowCurve(false);
}

void TSinMainForm::ChCBChange(int index) {
  // Only the edited settings change, unlike smoothing, so the shown curve stays as it is.
  SinProcess().edited.Channel = static_cast<std::uint8_t>(std::clamp(index, 0, 2));
}

void TSinMainForm::UnitCBChange(int index) {
  // Item 0 to 4 becomes unit code 1 to 5.
  SinProcess().edited.Unit = static_cast<std::uint8_t>(std::clamp(index, 0, 4) + 1);
}

void TSinMainForm::SmoothCBChange(int index) {
  TSinEngine& e = SinProcess();
  // Smoothing goes into both settings at once, and the shown curve is redrawn with it.
  e.running.Smoothing = e.edited.Smoothing =
      static_cast<std::uint8_t>(std::clamp(index, 0, kSinSmoothings - 1));
  ShowCurve(false);
  RefreshStatus();
}

// ---- graph notifications ------------------------------------------------------------------

void TSinMainForm::GraphMessage(int message, int) {
  TSinEngine& e = SinProcess();
  // Graph zoom and scale edits are kept in both the running and the edited settings.
  if (message == WM_GRAPH_XRANGE) {
    e.running.XStart = e.edited.XStart = graph_->XMin;
    e.running.XStop = e.edited.XStop = graph_->XMax;
  } else if (message == WM_GRAPH_SCALE) {
    e.running.MagTop = e.edited.MagTop = graph_->LeftMax;
    e.running.MagBottom = e.edited.MagBottom = graph_->LeftMin;
    // Phase limits are taken only while the right axis is shown.
    if (graph_->RightAxis) {
      e.running.PhaseTop = e.edited.PhaseTop = graph_->RightMax;
      e.running.PhaseBottom = e.edited.PhaseBottom = graph_->RightMin;
    }
  }
}

// ---- main-window commands -----------------------------------------------------------------

std::vector<AnalysisCommand> TSinMainForm::AnalysisCommands() {
  const bool running = sweep_ != nullptr;
  // Menu entries click the toolbar buttons, so the menu and the toolbar run the same handlers.
  auto click = [this](const char* name) { return [this, name] { Button(name)->click(); }; };
  std::vector<AnalysisCommand> c;
  c.push_back({"&Go", "G", false, false, !running, [this] { GoTBClick(); }});
  c.push_back({"Autosave", "", true, Button("ASaveTB")->isChecked(), true, click("ASaveTB")});
  c.push_back({"S&top", "T", false, false, running, [this] { StopLoop(); }});
  c.push_back({"Process", "", true, Button("PProcTB")->isChecked(), !running, click("PProcTB")});
  c.push_back({"Processing Tools", "", false, false, !running, click("MathTB")});
  c.push_back({"&Settings", "S", false, false, !running, click("SetTB")});
  c.push_back({"&Phase", "P", true, Button("PhTB")->isChecked(), true, click("PhTB")});
  return c;
}

void TSinMainForm::SetComment(const std::string& text) {
  // The origin part of the notes is kept, and only the comment text is replaced.
  SinNotes() = NotesKeepingOrigin(SinNotes(), NotesText(text));
  RefreshStatus();
}

void TSinMainForm::ApplyColors() {
  graph_->ApplyColors();
}

void TSinMainForm::MoveCurve(bool up) {
  up ? graph_->MoveCurveUp() : graph_->MoveCurveDown();
}

// The compact layout disables both toolbars and hides the status bar.
void TSinMainForm::SetCompactLayout(bool on) {
  toolbar_->setEnabled(!on);
  graph_->Toolbar()->setEnabled(!on);
  ShowStatusBar(status_, !on);
}

void TSinMainForm::OpenFile(const std::string& path) {
  // A running sweep is stopped before a file replaces the engine's data.
  if (sweep_) StopLoop();
  TSinEngine& e = SinProcess();
  SinOpenResult r;
  ShowingFileErrors([&] { r = OpenSinFile(e, path, !MainAutoscaleOn()); });
  // The window changes only when r.loaded; errors were already shown by ShowingFileErrors.
  if (!r.loaded) return;
  SinNotes() = r.notes;
  file_name_ = std::filesystem::path(path).filename().string();
  version4_ = r.version4;
  distortion_ = r.distortion;
  // The file's unit becomes the reference for the next sweep's unit check.
  previous_unit_ = e.running.Unit;
  WithSinData([](const SinProcessData& d) { SinProcessing().NewData(d); });
  SetOverload(false);
  ReleaseHarmonics();
  EnableHarmonics();
  UpdateControls();
  ApplyGraphRanges();
  ShowCurve(false);
  RefreshStatus();
}

void TSinMainForm::SaveFile(const std::string& path) {
  TSinEngine& e = SinProcess();
  if (!e.data_present) return;
  ShowingFileErrors([&] {
    SinMeasurement m = SinMeasurementOf(e, Button("PhTB")->isChecked(), "", SinNotes());
    file_name_ = SaveSinFile(path, m).filename().string();
  });
  RefreshStatus();
}

void TSinMainForm::ExportText(const TextExport& x) {
  const TSinEngine& e = SinProcess();
  if (!e.data_present) return;
  ShowingFileErrors([&] {
    // After the two text items: the fundamental as FRD or ZMA, the path vorn-cli export
    // takes too.
    constexpr int kFileItems = 2;
    if (x.item >= kFileItems) {
      const SinMeasurement m =
          SinMeasurementOf(e, Button("PhTB")->isChecked(), file_name_, SinNotes());
      // Items from 2 up write the fundamental as a frequency file, and any item above 2 selects
      // the second format.
      WriteSinFrequencyFile(m, x.item > kFileItems, x.path, x.per_octave, x.as_displayed);
    } else {
      ExportSinText(e.running, e.results, x.item, x.path);
    }
  });
}

void TSinMainForm::RunCalibration() {
  if (sweep_) return;
  // The wait cursor is restored on both success and failure, because the exception is caught.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  MainHardwareUsed();
  try {
    RunSineCalibration(SinProcess(),
                       [](int pct, const std::string& text) { ShowMainProgress(pct, text); });
  } catch (const std::exception& ex) {
    ShowMessage(std::string("The sinusoidal calibration stopped: ") + ex.what(), "ERROR");
  }
  MainRefreshLevels();
  QApplication::restoreOverrideCursor();
  RefreshStatus();
}

// ---- life cycle ---------------------------------------------------------------------------

void TSinMainForm::WriteDump() {
  // The engine data and the graph state are dumped side by side, and RestoreDump reads both back.
  WriteSinDump(SinProcess());
  graph_->SaveState(DataPath(kGraphState));
}

void TSinMainForm::RestoreDump() {
  TSinEngine& e = SinProcess();
  // The graph state is read only when the engine dump was read.
  if (!ReadSinDump(e)) return;
  try {
    graph_->LoadState(DataPath(kGraphState));
  } catch (const FileError&) {
    // A missing or damaged graph state leaves the graph as it is.
  }
}

void TSinMainForm::closeEvent(QCloseEvent* ev) {
  // StopLoop does nothing when no sweep is running.
  StopLoop();
  // Only held results are dumped; write errors are shown, and the window closes anyway.
  if (SinProcess().data_present) ShowingFileErrors([this] { WriteDump(); });
  ev->accept();
}

}  // namespace vorn
