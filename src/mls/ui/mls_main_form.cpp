/*
 * Hosts the MLS measurement window: toolbar, frequency and time views, and status bar, all drawing
 * on one process-wide TMlsProcess. That object holds the edited and running settings copies, the
 * engine with its arrays, and the name and notes. Combos and dialogs change the edited copy; Go
 * applies its changes and starts an MlsAveraging on it. The first complete result copies the
 * averaging's settings into the running copy, which the views, status and files show. Passes run
 * one per timer turn through RunPass. Closing with data writes a dump that the next window
 * restores.
 */
#include "mls/ui/mls_main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/levels.h"
#include "core/measurement_date.h"
#include "core/mls_sequence.h"
#include "files/data_root.h"
#include "files/lab_notes.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/microphone.h"
#include "hardware/parallel_port.h"
#include "hardware/virtual_lab.h"
#include "mls/mls_dump.h"
#include "mls/mls_export.h"
#include "mls/mls_file.h"
#include "mls/mls_views.h"
#include "mls/ui/mls_set_dlg.h"
#include "processing/mls_process_host.h"
#include "processing/ui/process_tools.h"
#include "ui/file_errors.h"
#include "ui/measurement_run.h"
#include "ui/status_panels.h"
#include "ui/technique_window.h"
#include "ui/toolbar_row.h"

// Kept outside namespace vorn because Q_INIT_RESOURCE is not meant to be used inside a namespace;
// the toolbar calls it through this function.
static void InitMlsIconResources() {
  Q_INIT_RESOURCE(mls_icons);
}

namespace vorn {

namespace {

constexpr const char* kChannelTexts[] = {"CH A", "CH B", "CH BAL"};
// The unit combo starts at dBV, so combo index i means unit code i + 1 and Vrms is not offered;
// UpdateControls and UnitCBChange rely on this offset.
constexpr const char* kUnitTexts[] = {UnitName(kMlsDbv), UnitName(kMlsDbu), UnitName(kMlsDbspl),
                                      UnitName(kMlsDbrel), UnitName(kMlsOhm)};
constexpr const char* kSmoothTexts[] = {"Unsmoothed", "1/12 Octave", "1/6 Octave", "1/3 Octave",
                                        "1/2 Octave"};
constexpr const char* kWindowNames[] = {"Rectangular", "Half Hanning", "Hanning", "Half Blackman",
                                        "Blackman"};

// Impulse length in ms, N / fs: 16384 samples at 48000 give 341.33, the default TimeXStop. A zero
// rate gives 0 instead of dividing.
float TimeRangeMs(const TMlsSettings& s) {
  return s.Rate ? static_cast<float>(s.Size) / s.Rate * 1000.0f : 0.0f;
}

MlsProcessData ProcessData() {
  // Gathers the running copy, the edited copy and the engine's arrays, in that order, for the
  // processing host.
  TMlsProcess& p = MlsProcess();
  return {p.settings.running, p.settings.edited, p.engine.arrays};
}

// The processing tools' view of the window's results.
const auto WithMlsProcessData = [](const auto& f) { f(ProcessData()); };

}  // namespace

TMlsProcess& MlsProcess() {
  // Made on the first call, with the setup file loaded then; every later window uses the same
  // object, so results outlive a closed window.
  static TMlsProcess* p = [] {
    auto* q = new TMlsProcess;
    q->settings = LoadMlsSetup();
    return q;
  }();
  return *p;
}

TMlsMainForm::TMlsMainForm(QWidget* parent) : MeasurementWindow(parent) {
  // Order matters here. The engine is prepared from the running copy before the graphs take its
  // ranges. The dump, read when the last window closed with data, then replaces arrays, running
  // settings and graph state. Callbacks are installed before anything can measure.
  QVBoxLayout* layout = PrepareTechniqueWindow(this, "TMlsMainForm");
  graph_area_ = new QWidget(this);
  graph_area_->setObjectName("GraphArea");
  views_ = new ResponseViewPanel(this, graph_area_, *this, "MLS");
  BuildToolbar();
  views_->AddTo(layout);
  freq_ = views_->Frequency();
  time_ = views_->Time();

  const StatusPanels status = MakeStatusPanels(this, "StatusSettings");
  status_file_ = status.file;
  status_settings_ = status.info;
  status_origin_ = status.origin;
  layout->addWidget(status.bar);

  TMlsProcess& p = MlsProcess();
  TMlsSettings& s = p.settings.running;
  p.engine.Prepare(s);
  freq_->XMin = s.FreqXStart;
  freq_->XMax = s.FreqXStop;
  freq_->DefaultXMin = s.StartFreq;
  freq_->DefaultXMax = s.StopFreq;
  freq_->SetLeftMin(s.MagBottom);
  freq_->SetLeftMax(s.MagTop);
  freq_->LeftLabel = QString::fromStdString(FrequencyYLabel(s.Unit, false));
  freq_->XLabel = "Hz";
  freq_->RightLabel = "Deg";
  freq_->SetRightMin(-180.0f);
  freq_->SetRightMax(180.0f);
  time_->YLabel = QString::fromStdString(TimeYLabel(s.Unit));
  time_->XLabel = "ms";
  time_->YMax = s.TimeTop;
  time_->YMin = s.TimeBottom;
  time_->YSpan = s.TimeTop - s.TimeBottom;
  time_->TimeMin = s.TimeXStart;
  time_->TimeMax = s.TimeXStop;
  time_->DefaultTimeMin = 0.0f;
  time_->DefaultTimeMax = TimeRangeMs(s);
  time_->WindowStart = s.WindowStart;
  time_->WindowStop = s.WindowStop;
  if (p.was_open_with_data) RestoreDump();
  views_->AttachTimeData();
  InstallCallbacks();
  UpdateControls();
  views_->ShowDomain(kFrequencyDomain);
  // Read after RestoreDump so it reflects the restored record.
  processed_relative_ = s.ProcessedRelative != 0;
  if (p.engine.data_present) {
    views_->RefreshFrequency(false);
    views_->RefreshTime(false);
  }
  RefreshStatus();
}

TMlsMainForm::~TMlsMainForm() {
  // The callbacks are cleared because pass_done captures this window while the engine outlives it.
  MlsProcess().engine.callbacks = {};
}

void TMlsMainForm::InstallCallbacks() {
  MlsCallbacks& c = MlsProcess().engine.callbacks;
  c.timer_enable = [](int on) { MainEnableBoxWatch(on != 0); };
  c.input_range_shown = [](int) { MainRefreshLevels(); };
  c.levels_changed = [] { MainRefreshLevels(); };
  c.pass_done = [this](int) {
    // Manual averaging waits for the user after every pass of the averaging under way.
    if (run_ && run_->Settings().AvgMode == 1) {
      ShowMessage("Waiting for OK", "INFO");
    }
  };
  c.progress = [](int percent, const std::string& text) { ShowMainProgress(percent, text); };
}

void TMlsMainForm::BuildToolbar() {
  ToolbarRow row(this, "MlsToolBar", "mls", InitMlsIconResources);
  connect(row.Button("GoTB", "Start Measure", "go", false), &QToolButton::clicked, this,
          &TMlsMainForm::GoButtonClick);
  autosave_.SetSwitch(row.Button("ASaveTB", "Autosave", "autosave", true));
  // Releasing the loop button ends the loop once the averaging under way is complete.
  SetLoopControl(row.Button("LoopTB", "Measure in Loop", "loop", true));
  QToolButton* pproc = row.Button("PProcTB", "Execute Process", "process", true);
  pproc->setChecked(MlsProcessing().ExecuteOn());
  connect(pproc, &QToolButton::clicked, this, &TMlsMainForm::PProcButtonClick);
  connect(row.Button("MathTB", "Processing Tools", "math", false), &QToolButton::clicked, this,
          &TMlsMainForm::MathButtonClick);
  connect(row.Button("SetTB", "Settings", "settings", false), &QToolButton::clicked, this,
          &TMlsMainForm::SetButtonClick);
  row.Separator();
  views_->AddButtons(row);
  row.Separator();
  ch_cb_ = row.Combo("ChCB", "Input Channel Selection", kChannelTexts);
  unit_cb_ = row.Combo("UnitCB", "Y Scale Unit", kUnitTexts);
  smooth_cb_ = row.Combo("SmoothCB", "Frequency Smoothing", kSmoothTexts);
  connect(ch_cb_, &QComboBox::activated, this, &TMlsMainForm::ChCBChange);
  connect(unit_cb_, &QComboBox::activated, this, &TMlsMainForm::UnitCBChange);
  connect(smooth_cb_, &QComboBox::activated, this, &TMlsMainForm::SmoothCBChange);
  row.Finish();
  static_cast<QVBoxLayout*>(layout())->addWidget(row.Bar());
}

// Shows the edited copy, since the combos edit it. Out-of-range values clamp to the last entry,
// and unit codes shift by one, so Vrms shows as dBV.
void TMlsMainForm::UpdateControls() {
  const TMlsSettings& e = MlsProcess().settings.edited;
  ch_cb_->setCurrentIndex(std::min<int>(e.Channel, 2));
  unit_cb_->setCurrentIndex(std::clamp<int>(e.Unit - 1, 0, 4));
  smooth_cb_->setCurrentIndex(std::min<int>(e.Smoothing, 4));
  views_->UpdateButtons();
}

// Example: 48000 Hz, 16384 samples, gate 0 to 480 gives "48kHz   16K ... Start 0.00ms    Stop
// 10.00ms    FreqLO 100.00Hz". FreqLO is fs over the gate length and is left out for an empty or
// reversed gate. A zero rate uses 48000 for these times only.
QString TMlsMainForm::SettingsText(const TMlsSettings& s) {
  const QString gap = "   ";
  QString t = QString(kChannelTexts[std::min<int>(s.Channel, 2)]) + gap;
  t += UnitStatusItem(static_cast<std::uint8_t>(std::clamp<int>(s.Unit, kMlsDbv, kMlsOhm)),
                      s.RelRef);
  t += QString(kSmoothTexts[std::min<int>(s.Smoothing, 4)]) + gap;
  t += QString::number(s.Rate / 1000.0, 'g', 6) + "kHz" + gap;
  t += QString::number(s.Size / 1000) + "K" + gap;
  t += QString(kWindowNames[std::min<int>(s.Window, 4)]) + gap;
  const double fs = s.Rate ? s.Rate : 48000.0;
  t += QString("Start %1ms    ").arg(s.WindowStart / fs * 1000.0, 0, 'f', 2);
  t += QString("Stop %1ms    ").arg(s.WindowStop / fs * 1000.0, 0, 'f', 2);
  if (s.WindowStop > s.WindowStart) {
    t += QString("FreqLO %1Hz    ").arg(fs / (s.WindowStop - s.WindowStart), 0, 'f', 2);
  }
  return t;
}

void TMlsMainForm::RefreshStatus() {
  const TMlsProcess& p = MlsProcess();
  ShowFileName(status_file_, p.name_notes.Name);
  // The status always describes the running copy, not edits waiting for the next Go.
  QString text = SettingsText(p.settings.running);
  // An Ohm measurement without its calibration is a voltage ratio, not an impedance.
  if (p.engine.uncalibrated_impedance) text = QString(kUncalibratedImpedanceText) + "    " + text;
  status_settings_->setText(text);
  ShowDataOrigin(status_origin_, p.name_notes.Notes);
}

QString TMlsMainForm::StatusFileText() const {
  return status_file_->text();
}
QString TMlsMainForm::StatusSettingsText() const {
  return status_settings_->text();
}

bool TMlsMainForm::HoldsMeasurement() const {
  return MlsProcess().engine.data_present;
}

bool TMlsMainForm::ImpedanceMode() const {
  return MlsProcess().settings.running.Unit == kMlsOhm;
}

ShownCurve TMlsMainForm::CurveShown() const {
  const TMlsProcess& p = MlsProcess();
  // Ohm without its calibration is a voltage ratio, which no other window may take for an
  // impedance.
  return {HoldsMeasurement(), ImpedanceMode() && !p.engine.uncalibrated_impedance,
          Display() == kDisplayMagnitude, freq_->MainInput, p.name_notes.Notes};
}

// ---- views ------------------------------------------------------------------------------

ImpulseResponse& TMlsMainForm::Response() {
  return MlsProcess().engine.arrays;
}

bool TMlsMainForm::HoldsResponse() const {
  return MlsProcess().engine.data_present;
}

ResponseViewSettings TMlsMainForm::ViewSettings() const {
  const TMlsSettings& s = MlsProcess().settings.running;
  return ResponseViewsOf(s, processed_relative_, MicCorrectionFor(s.Channel));
}

VerticalRange TMlsMainForm::TimeScale() const {
  const TMlsSettings& s = MlsProcess().settings.running;
  return {s.TimeTop, s.TimeBottom};
}

float TMlsMainForm::ResponseMs() const {
  return TimeRangeMs(MlsProcess().settings.running);
}

namespace {

// The user's view changes go into both settings copies.
template <typename F>
void KeepInBoth(F&& f) {
  TMlsProcess& p = MlsProcess();
  f(p.settings.edited);
  f(p.settings.running);
}

}  // namespace

void TMlsMainForm::KeepFrequencyRange(float min, float max) {
  KeepInBoth([&](TMlsSettings& s) {
    s.FreqXStart = min;
    s.FreqXStop = max;
  });
}

void TMlsMainForm::KeepTimeRange(float min, float max) {
  KeepInBoth([&](TMlsSettings& s) {
    s.TimeXStart = min;
    s.TimeXStop = max;
  });
}

void TMlsMainForm::KeepFrequencyScale(int display, VerticalRange r) {
  KeepInBoth([&](TMlsSettings& s) { KeepDisplayScale(s, display, r); });
}

void TMlsMainForm::KeepTimeScale(VerticalRange r) {
  KeepInBoth([&](TMlsSettings& s) {
    s.TimeTop = r.top;
    s.TimeBottom = r.bottom;
  });
}

void TMlsMainForm::KeepGate(int start, int stop) {
  KeepInBoth([&](TMlsSettings& s) {
    s.WindowStart = start;
    s.WindowStop = stop;
  });
  // The status line shows the gate times and FreqLO, so it is redrawn.
  RefreshStatus();
}

void TMlsMainForm::DomainShown(int domain) {
  UpdateControls();
  if (domain == kTimeDomain) {
    setProperty("helpContext", 10500);
    return;
  }
  setProperty("helpContext", 10000);
  // The markers may have moved in the time view: the gate follows them.
  TMlsProcess& p = MlsProcess();
  // Leaving the time view commits the markers as the gate; with data present Regate recomputes the
  // frequency result, getting its own copy of the running settings.
  KeepGate(time_->WindowStart, time_->WindowStop);
  if (p.engine.data_present) {
    MlsProcessing().Regate(ProcessData(), TMlsSettings(p.settings.running));
    processed_relative_ = p.settings.running.ProcessedRelative != 0;
  }
}

void TMlsMainForm::ViewSwitched() {
  RefreshStatus();
  MainRefreshMenu();
}

bool TMlsMainForm::ShowView(const std::string& name) {
  return views_->ShowView(name);
}

// ---- toolbar ----------------------------------------------------------------------------

void TMlsMainForm::SmoothCBChange(int index) {
  // Smoothing takes effect at once, in both copies and on screen. Channel and unit change only the
  // edited copy and wait for the next Go.
  TMlsProcess& p = MlsProcess();
  p.settings.edited.Smoothing = static_cast<std::uint8_t>(index);
  p.settings.running.Smoothing = static_cast<std::uint8_t>(index);
  views_->RefreshFrequency(false);
  RefreshStatus();
}

void TMlsMainForm::ChCBChange(int index) {
  MlsProcess().settings.edited.Channel = static_cast<std::uint8_t>(index);
}

void TMlsMainForm::UnitCBChange(int index) {
  // Combo index 0 is dBV, code 1.
  MlsProcess().settings.edited.Unit = static_cast<std::uint8_t>(index + 1);
}

void TMlsMainForm::SetButtonClick() {
  TMlsProcess& p = MlsProcess();
  // The running copy is compared before and after the dialog. Only a window change needs a regate,
  // because it alters the spectrum; phase mode and wrapping just redraw. Nothing is redrawn
  // without data.
  const TMlsSettings before = p.settings.running;
  TMlsSetDlg dlg(p.settings, this);
  if (dlg.exec() != QDialog::Accepted) return;
  const TMlsSettings& now = p.settings.running;
  if (!p.engine.data_present) return;
  const bool window_changed = now.Window != before.Window;
  if (window_changed || now.PhaseMode != before.PhaseMode || now.Wrapped != before.Wrapped) {
    if (window_changed) {
      MlsProcessing().Regate(ProcessData(), TMlsSettings(now));
      processed_relative_ = now.ProcessedRelative != 0;
    }
    views_->RefreshFrequency(false);
  }
  RefreshStatus();
}

void TMlsMainForm::MathButtonClick() {
  const ToolsResult r =
      RunProcessingTools(MlsProcessing(), ProcessTechnique::Mls, MlsProcess().settings.running.Unit,
                         WithMlsProcessData, this);
  if (!r.accepted || !MlsProcess().engine.data_present) return;
  // The tools may switch execution on or off, so the toggle is set from the processing state
  // again.
  Button("PProcTB")->setChecked(MlsProcessing().ExecuteOn());
  ShowProcessed(r.outcome.time_data_changed);
}

void TMlsMainForm::PProcButtonClick(bool down) {
  const ProcessOutcome o = SwitchExecuteProcess(MlsProcessing(), down, WithMlsProcessData);
  Button("PProcTB")->setChecked(MlsProcessing().ExecuteOn());
  if (MlsProcess().engine.data_present) {
    ShowProcessed(o.time_data_changed);
  } else {
    MainRefreshMenu();
  }
}

void TMlsMainForm::ShowProcessed(bool time_data_changed) {
  const TMlsSettings& s = MlsProcess().settings.running;
  // The relative flag and labels are taken from the running copy the process may have changed; the
  // time view is redrawn only if the process changed the impulse.
  processed_relative_ = s.ProcessedRelative != 0;
  freq_->LeftLabel = QString::fromStdString(FrequencyYLabel(s.Unit, processed_relative_));
  time_->YLabel = QString::fromStdString(TimeYLabel(s.Unit));
  views_->RefreshFrequency(MainAutoscaleOn());
  if (time_data_changed) views_->RefreshTime(MainAutoscaleOn());
  RefreshStatus();
  MainRefreshMenu();  // the menu's "Process" shows the toggle's state
}

void TMlsMainForm::ApplySettingChanges(const TMlsSettings& before, TMlsSettings& s) {
  // Applied to the edited copy at Go, compared with what is shown. A new size or rate shows the
  // whole impulse. A new rate resets the frequency range to the log span. A new unit drops
  // relative display and the process toggle; for Ohm the bottom is put 50 below the top (top 100
  // gives bottom 50).
  if (s.Size != before.Size || s.Rate != before.Rate) {
    s.TimeXStart = 0.0f;
    s.TimeXStop = TimeRangeMs(s);
  }
  if (s.Rate != before.Rate) {
    s.FreqXStart = s.StartFreq;
    s.FreqXStop = s.StopFreq;
  }
  if (s.Unit != before.Unit) {
    if (s.Unit == kMlsOhm) s.MagBottom = s.MagTop - 50.0f;
    s.ProcessedRelative = 0;
    // A process for the old unit is not applied to results in the new one.
    MlsProcessing().UnitChanged();
    Button("PProcTB")->setChecked(false);
  }
}

// The graphs follow a change of size, rate or unit once its first result is shown.
void TMlsMainForm::ApplyGraphChanges(const TMlsSettings& before, const TMlsSettings& s) {
  // Graph state follows the same three kinds of change as ApplySettingChanges; both labels are
  // always rewritten with the relative flag off.
  if (s.Size != before.Size || s.Rate != before.Rate) {
    time_->TimeMin = 0.0f;
    time_->TimeMax = s.TimeXStop;
    time_->WindowStart = s.WindowStart;
    time_->WindowStop = s.WindowStop;
  }
  if (s.Rate != before.Rate) {
    freq_->XMin = freq_->DefaultXMin = s.StartFreq;
    freq_->XMax = freq_->DefaultXMax = s.StopFreq;
  }
  if (s.Unit != before.Unit) {
    processed_relative_ = false;
    freq_->SetLeftMax(s.MagTop);
    freq_->SetLeftMin(s.MagBottom);
  }
  freq_->LeftLabel = QString::fromStdString(FrequencyYLabel(s.Unit, false));
  time_->YLabel = QString::fromStdString(TimeYLabel(s.Unit));
}

// Go starts the measurement and returns: the passes run from the pass timer, one per turn
// of the event loop, until the averaging is complete and the loop button is up.
void TMlsMainForm::GoButtonClick() {
  if (MainPromptOnPlay() &&
      ShowMessage("Start playing?", "WARNING", MsgButtons::OkCancel) != MsgAnswer::Ok) {
    return;
  }
  // Checked after the prompt: a measurement under way is not restarted.
  if (IsMeasuring()) return;
  TMlsProcess& p = MlsProcess();
  TMlsEngine& engine = p.engine;
  // shown_settings_ keeps what the graphs show now, so the first result can tell which changes
  // reach the graphs.
  shown_settings_ = p.settings.running;
  p.settings.edited.Date = MeasurementDateNow();
  p.settings.edited.RelRef = RelativeReferenceDb();
  ApplySettingChanges(shown_settings_, p.settings.edited);
  try {
    // A failing start reports the error and returns before anything is marked as measuring; the
    // date and reference already written into the edited copy stay.
    run_ = std::make_unique<MlsAveraging>(engine, p.settings.edited);
  } catch (const std::exception& e) {
    ShowMessage(std::string("The measurement stopped: ") + e.what(), "ERROR");
    return;
  }
  first_result_ = true;
  ShowOverload(this, false);
  if (GeneratorPlaying()) StopGenerator();
  MainHardwareUsed();
  engine.autorange = MainAutorangeOn();
  measuring_.Start();
}

// Returns true to ask the pass timer for another turn and false once the run has ended. Stop is
// checked before and after each step and a close request after it, so a pass is never cut off.
bool TMlsMainForm::RunPass() {
  if (!run_) return false;
  if (measuring_.StopRequested()) {
    // Asked to stop between passes: the averaging under way is given up, and the
    // previous result stays as it was.
    EndMeasurement();
    return false;
  }
  TMlsProcess& p = MlsProcess();
  bool complete = false;
  try {
    complete = run_->Step();
  } catch (const std::exception& e) {
    ShowMessage(std::string("The measurement stopped: ") + e.what(), "ERROR");
    EndMeasurement();
    return false;
  }
  if (measuring_.CloseAsked()) {
    // The window was closed while a pass ran: the averaging is given up, then it closes.
    EndMeasurement();
    measuring_.CloseWindowLater();
    return false;
  }
  if (!complete && measuring_.StopRequested()) {
    EndMeasurement();
    return false;
  }
  if (!complete) return true;
  // Only the first result of a Go copies the averaging's settings into the running copy and moves
  // the graphs; later loop rounds already run on the running copy.
  if (first_result_) {
    p.settings.running = run_->Settings();
    ApplyGraphChanges(shown_settings_, p.settings.running);
    first_result_ = false;
  }
  ShowMeasurement();
  if (Button("ASaveTB")->isChecked()) AutoSaveMeasurement();
  if (!Button("LoopTB")->isChecked() || measuring_.StopRequested()) {
    EndMeasurement();
    return false;
  }
  // Linked to the turntable, the table turns one step before the next measurement.
  TurntableStepIfLinked();
  // The loop goes on with the settings as they are now (graph ranges follow the user).
  try {
    // Later rounds take the running copy, so graph ranges the user changes meanwhile carry over,
    // while combo edits to the edited copy wait for the next Go.
    run_ = std::make_unique<MlsAveraging>(p.engine, p.settings.running);
  } catch (const std::exception& e) {
    ShowMessage(std::string("The measurement stopped: ") + e.what(), "ERROR");
    EndMeasurement();
    return false;
  }
  return true;
}

void TMlsMainForm::EndMeasurement() {
  run_.reset();
  if (measuring_.End()) RefreshStatus();
}

// The measurement ends at the next turn of the pass timer, before another pass: a pass
// under way is never cut, and the key that stopped it (the Go shortcut among them) finds
// the window still measuring, so it does not start a new measurement.
void TMlsMainForm::StopLoop() {
  Button("LoopTB")->setChecked(false);
  measuring_.RequestStop();
}

void TMlsMainForm::ShowMeasurement() {
  TMlsProcess& p = MlsProcess();
  TMlsEngine& engine = p.engine;
  const TMlsSettings& s = p.settings.running;
  // Each measurement shows its whole impulse: a zoom of the last one does not stay.
  views_->AttachTimeData();
  time_->TimeMin = 0.0f;
  time_->TimeMax = TimeRangeMs(s);
  time_->Zoomed = false;
  for (TMlsSettings* t : {&p.settings.edited, &p.settings.running}) {
    t->TimeXStart = time_->TimeMin;
    t->TimeXStop = time_->TimeMax;
  }
  time_->WindowStart = s.WindowStart;
  time_->WindowStop = s.WindowStop;
  // The spectrum is computed before NewData, so processing starts from the new gated spectrum.
  engine.ComputeSpectrum(s);
  engine.data_present = true;
  MlsProcessing().NewData(ProcessData());
  processed_relative_ = s.ProcessedRelative != 0;
  views_->RefreshFrequency(MainAutoscaleOn());
  views_->RefreshTime(MainAutoscaleOn());
  // The new result is in no file until it is saved, so the name is cleared.
  p.name_notes.Name.clear();
  // The notes travel with the data into files: they say whether the lab made them.
  p.name_notes.Notes = NotesOfMeasurement(p.name_notes.Notes, VirtualLabDut());
  if (engine.overload) ShowOverload(this, true);
}

void TMlsMainForm::keyPressEvent(QKeyEvent* e) {
  // Any key ends a loop at the next timer turn, even when nothing is measuring, in which case the
  // loop button is just released.
  StopLoop();
  QWidget::keyPressEvent(e);
}

void TMlsMainForm::mousePressEvent(QMouseEvent* e) {
  // A mouse press stops only while measuring, unlike a key press.
  if (IsMeasuring()) StopLoop();
  QWidget::mousePressEvent(e);
}

// ---- main-window commands ---------------------------------------------------------------

void TMlsMainForm::SetComment(const std::string& text) {
  std::string& notes = MlsProcess().name_notes.Notes;
  notes = NotesKeepingOrigin(notes, NotesText(text));
  RefreshStatus();
}

MeasurementNotes TMlsMainForm::Notes() const {
  const TMlsProcess& p = MlsProcess();
  // The status text goes into the notes as shown, including any uncalibrated-impedance warning;
  // the lab mark is removed from the notes text.
  return {p.name_notes.Name, p.settings.running.Date, status_settings_->text().toStdString(),
          WithoutLabMark(p.name_notes.Notes)};
}

void TMlsMainForm::ApplyColors() {
  views_->ApplyColors();
}

void TMlsMainForm::MoveCurve(bool up) {
  views_->MoveCurve(up);
}

void TMlsMainForm::SetCompactLayout(bool on) {
  const bool full = !on;
  views_->ShowGraphButtons(full);
  findChild<QWidget*>("MlsToolBar")->setEnabled(full);
  ShowStatusBar(findChild<QStatusBar*>("StatusBar"), full);
}

void TMlsMainForm::AutoscaleChanged() {
  if (Domain() == kFrequencyDomain) {
    views_->RefreshFrequency(true);
  } else {
    views_->RefreshTime(true);
  }
}

std::vector<AnalysisCommand> TMlsMainForm::AnalysisCommands() {
  std::vector<AnalysisCommand> c;
  // Each entry mirrors the state of a toolbar button and clicks it, so the menu runs the same
  // handlers. "Process" is listed only while its button is enabled, and Go follows IsMeasuring().
  auto click = [this](const char* name) { return [this, name] { Button(name)->click(); }; };
  c.push_back({"&Go", "G", false, false, !IsMeasuring(), [this] { GoButtonClick(); }});
  c.push_back({"Autosave", "", true, Button("ASaveTB")->isChecked(), Button("ASaveTB")->isEnabled(),
               click("ASaveTB")});
  c.push_back({"Loop", "", true, Button("LoopTB")->isChecked(), true, click("LoopTB")});
  if (Button("PProcTB")->isEnabled()) {
    c.push_back({"Process", "", true, Button("PProcTB")->isChecked(), true, click("PProcTB")});
  }
  c.push_back(
      {"Processing Tools", "", false, false, Button("MathTB")->isEnabled(), click("MathTB")});
  c.push_back({"&Settings", "S", false, false, true, click("SetTB")});
  views_->AppendCommands(c);
  return c;
}

void TMlsMainForm::OpenFile(const std::string& path) {
  TMlsProcess& p = MlsProcess();
  MlsDocument doc;
  MlsOpenContext ctx;
  // The opener gets the current rate; with autoscale off the running copy is handed over so its
  // scales can be kept. Any status but Loaded leaves the window unchanged.
  ctx.current_fs = static_cast<std::uint16_t>(CurrentRate());
  if (!MainAutoscaleOn()) ctx.keep_scales_of = p.settings.running;
  const MlsOpenResult r = OpenMlsFile(path, doc, ctx);
  if (r.status != MlsOpenStatus::Loaded) return;
  ShowDocument(std::move(doc), std::filesystem::path(path).filename().string());
}

void TMlsMainForm::ShowDocument(MlsDocument doc, const std::string& name) {
  TMlsProcess& p = MlsProcess();
  // The file replaces both copies, so a following Go starts from its settings.
  // uncalibrated_impedance is cleared because the status line and CurveShown read it.
  p.settings.running = doc.settings;
  p.settings.edited = doc.settings;
  p.engine.arrays = std::move(doc.arrays);
  p.engine.arrays.RecomputePeak();
  p.engine.data_present = true;
  p.engine.uncalibrated_impedance = false;
  p.name_notes = doc.name_notes;
  p.name_notes.Name = name;
  MlsProcessing().NewData(ProcessData());
  const TMlsSettings& s = p.settings.running;
  processed_relative_ = s.ProcessedRelative != 0;
  freq_->XMin = s.FreqXStart;
  freq_->XMax = s.FreqXStop;
  freq_->DefaultXMin = s.StartFreq;
  freq_->DefaultXMax = s.StopFreq;
  views_->ShowStoredScales();
  time_->TimeMin = s.TimeXStart;
  time_->TimeMax = s.TimeXStop;
  time_->WindowStart = s.WindowStart;
  time_->WindowStop = s.WindowStop;
  UpdateControls();
  views_->RefreshFrequency(false);
  views_->RefreshTime(false);
  RefreshStatus();
}

MlsDocument TMlsMainForm::CurrentDocument() const {
  const TMlsProcess& p = MlsProcess();
  MlsDocument doc;
  doc.name_notes = p.name_notes;
  doc.settings = p.settings.running;
  doc.arrays = p.engine.arrays;
  // The magnitude curve is computed again from the current spectrum and running copy, with the
  // microphone correction of the channel.
  doc.curve = StoredMagnitudeCurve(p.engine.arrays, doc.settings, processed_relative_);
  return doc;
}

void TMlsMainForm::SaveFile(const std::string& path) {
  TMlsProcess& p = MlsProcess();
  if (!p.engine.data_present) return;
  const MlsDocument doc = CurrentDocument();
  // The shown name becomes the file name SaveMlsFile returns; ShowingFileErrors reports a failure,
  // and the status is refreshed either way.
  ShowingFileErrors([&] { p.name_notes.Name = SaveMlsFile(path, doc).filename().string(); });
  RefreshStatus();
}

void TMlsMainForm::AutoSaveMeasurement() {
  TMlsProcess& p = MlsProcess();
  const MlsDocument doc = CurrentDocument();
  AutoSaveWriters w;
  // Ohm results autosave as .mlsi, others as .mls; the writers capture doc by reference and are
  // used only during Save.
  w.binary_extension = ImpedanceMode() ? ".mlsi" : ".mls";
  w.save_binary = [&](const std::filesystem::path& path) {
    p.name_notes.Name = SaveMlsFile(path, doc).filename().string();
    RefreshStatus();
  };
  w.export_text = [&](const std::filesystem::path& path, int points) {
    ExportMlsText(doc, 0, points, path, {TimeView(), processed_relative_});
  };
  autosave_.Save(w, Button("LoopTB"));
}

void TMlsMainForm::RunCalibration() {
  TMlsProcess& p = MlsProcess();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  MainHardwareUsed();
  // calibrating_ brackets the run. A failure is reported, and the cleanup still follows: levels
  // refreshed, cursor restored, progress and status shown.
  calibrating_ = true;
  try {
    RunMlsCalibration(p.engine);
  } catch (const std::exception& e) {
    ShowMessage(std::string("The MLS calibration stopped: ") + e.what(), "ERROR");
  }
  calibrating_ = false;
  MainRefreshLevels();
  QApplication::restoreOverrideCursor();
  ShowMainProgress(100, "Proceeding with MLS Calibration .....");
  RefreshStatus();
}

// ---- life cycle ---------------------------------------------------------------------------

void TMlsMainForm::WriteDump() {
  TMlsProcess& p = MlsProcess();
  // Running settings, arrays and both graphs' states go to TEMP under the data root; RestoreDump
  // reads them back.
  WriteMlsDump(p.settings.running, p.engine.arrays);
  freq_->SaveState(DataPath("TEMP/mlsfreq.grf"));
  time_->SaveState(DataPath("TEMP/mlstime.grf"));
}

void TMlsMainForm::RestoreDump() {
  TMlsProcess& p = MlsProcess();
  std::optional<MlsDump> dump = ReadMlsDump();
  if (!dump) return;
  try {
    // Data and settings are set before the graph states load, so a FileError from a graph file
    // still leaves the restored measurement.
    p.engine.arrays = std::move(dump->arrays);
    p.settings.running = dump->settings;
    p.engine.data_present = true;
    freq_->LoadState(DataPath("TEMP/mlsfreq.grf"));
    time_->LoadState(DataPath("TEMP/mlstime.grf"));
  } catch (const FileError&) {
    // A missing or damaged graph state leaves the graphs as they are.
  }
}

void TMlsMainForm::closeEvent(QCloseEvent* e) {
  TMlsProcess& p = MlsProcess();
  // While a pass is under way the close is refused and postponed; releasing the loop button keeps
  // RunPass from starting another round.
  if (measuring_.PostponeClose()) {
    // A pass is under way (a box it shows runs the events): the window closes after it.
    Button("LoopTB")->setChecked(false);
    e->ignore();
    return;
  }
  // Closing gives up an averaging under way; the previous result is what the dump keeps.
  Button("LoopTB")->setChecked(false);
  EndMeasurement();
  // was_open_with_data is set only when ShowingFileErrors reports the dump written, so the next
  // window restores only a complete dump.
  if (p.engine.data_present && ShowingFileErrors([this] { WriteDump(); })) {
    p.was_open_with_data = true;
  }
  e->accept();
}

}  // namespace vorn
