/*
 * The Log Sweep window builds a toolbar, the shared response views and a harmonics graph, and
 * feeds the views from the process-wide TSweepProcess, so a measurement and the user's view
 * changes outlive each window. Go prepares a SweepAveraging run and starts the MeasurementRun,
 * which calls RunPass once per pass. A finished average becomes a SweepDocument that ShowDocument
 * installs. ShowDocument then recomputes the gated arrays, the graph ranges, the harmonics curves
 * and the status text, in that order. The ResponseViewSource overrides write the user's ranges,
 * scales and gate back into the shown view settings. Closing writes the graphs' states to TEMP
 * files, and the next window reads them back when graphs_kept is set.
 */
#include "sweep/ui/sweep_main_form.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/levels.h"
#include "core/measurement_date.h"
#include "files/data_root.h"
#include "files/lab_notes.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "graph/overlay_box.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/microphone.h"
#include "hardware/parallel_port.h"
#include "hardware/virtual_lab.h"
#include "mls/mls_views.h"
#include "sweep/sweep_distortion.h"
#include "sweep/sweep_views.h"
#include "sweep/ui/sweep_set_dlg.h"
#include "ui/file_errors.h"
#include "ui/measurement_run.h"
#include "ui/status_panels.h"
#include "ui/toolbar_row.h"

// Kept outside the namespace because Q_INIT_RESOURCE cannot be used inside one; BuildToolbar hands
// this function to ToolbarRow to load the sweep icons.
static void InitSweepIconResources() {
  Q_INIT_RESOURCE(sweep_icons);
}

namespace vorn {

namespace {

// Indexed by a settings Channel code; SettingsText clamps the code to 2, so an unknown code reads
// as "CH BAL".
constexpr const char* kChannelTexts[] = {"CH A", "CH B", "CH BAL"};
// Indexed by the view's Smoothing code 0 to 4; the combo, SmoothCBChange and ShowDocument all
// clamp to this range.
constexpr const char* kSmoothTexts[] = {"Unsmoothed", "1/12 Octave", "1/6 Octave", "1/3 Octave",
                                        "1/2 Octave"};
// Indexed by the Alignment code, clamped to 1 in SettingsText.
constexpr const char* kAlignmentTexts[] = {"Latency", "Reference CH B"};
// The harmonics graph: distortion in dB below the fundamental.
constexpr VerticalRange kHarmonicsScale{0.0f, -100.0f};

// The user's view changes of the measurement shown.
TMlsSettings& View() {
  return SweepProcess().shown.view;
}

}  // namespace

TSweepProcess& SweepProcess() {
  // Built on first use and kept for the life of the process. The setup file's settings become both
  // the next measurement's settings and the shown ones, with view settings derived from them.
  static TSweepProcess* p = [] {
    auto* q = new TSweepProcess;
    q->edited = LoadSweepSetup();
    q->shown.settings = q->edited;
    q->shown.view = SweepViewSettings(q->edited);
    return q;
  }();
  return *p;
}

TSweepMainForm::TSweepMainForm(QWidget* parent) : MeasurementWindow(parent) {
  QVBoxLayout* layout = PrepareTechniqueWindow(this, "TSweepMainForm");
  auto* graph_area = new QWidget(this);
  graph_area->setObjectName("GraphArea");
  views_ = new ResponseViewPanel(this, graph_area, *this, "Log Sweep");
  harm_ = new TAudioGraph(graph_area);
  harm_->setObjectName("HarmGraph");
  harm_->SetMargins(5, 5, 5, 5);
  // Needs views_ already built, because its buttons and domain group join the toolbar. It also
  // creates smooth_cb_, which the constructor uses further down.
  BuildToolbar();
  views_->AddTo(layout);

  const StatusPanels status = MakeStatusPanels(this, "StatusSettings");
  status_file_ = status.file;
  status_settings_ = status.info;
  status_origin_ = status.origin;
  layout->addWidget(status.bar);

  TAudioGraph* freq = views_->Frequency();
  freq->XLabel = "Hz";
  freq->RightLabel = "Deg";
  TAudioGraphLin* time = views_->Time();
  time->XLabel = "ms";
  harm_->XLabel = "Hz";
  harm_->LeftLabel = "dB";
  harm_->SetLeftMax(kHarmonicsScale.top);
  harm_->SetLeftMin(kHarmonicsScale.bottom);
  SetupGraphRanges();
  views_->ShowDomain(kFrequencyDomain);
  harm_->setVisible(false);
  // Clamped so an out-of-range Smoothing code cannot select a missing combo entry.
  smooth_cb_->setCurrentIndex(std::min<int>(View().Smoothing, 4));
  // A measurement kept from an earlier window is redrawn without autoscale, after its stored graph
  // states are restored, so the kept scales stay.
  if (SweepProcess().data_present) {
    if (SweepProcess().graphs_kept) RestoreGraphStates();
    RefreshAll(false);
    ShowOverload(this, SweepProcess().shown.result.overload);
  }
  RefreshStatus();
}

TSweepMainForm::~TSweepMainForm() {
  // The engine is process-wide; its callbacks, set in GoButtonClick, are dropped so they cannot
  // run after this window is gone.
  SweepProcess().engine.callbacks = {};
}

void TSweepMainForm::BuildToolbar() {
  ToolbarRow row(this, "SweepToolBar", "sweep", InitSweepIconResources);
  connect(row.Button("GoTB", "Start Measure", "go", false), &QToolButton::clicked, this,
          &TSweepMainForm::GoButtonClick);
  autosave_.SetSwitch(row.Button("ASaveTB", "Autosave", "autosave", true));
  SetLoopControl(row.Button("LoopTB", "Measure in Loop", "loop", true));
  connect(row.Button("SetTB", "Settings", "settings", false), &QToolButton::clicked, this,
          &TSweepMainForm::SetButtonClick);
  row.Separator();
  views_->AddButtons(row);
  QToolButton* harm = row.Button("HarmTB", "Harmonic Distortion", "harmonics", true);
  // Joining the views' exclusive domain group makes checking Harmonics uncheck the frequency and
  // time buttons.
  views_->DomainGroup()->addButton(harm);
  connect(harm, &QToolButton::clicked, this, &TSweepMainForm::HarmonicsClick);
  row.Separator();
  smooth_cb_ = row.Combo("SmoothCB", "Frequency Smoothing", kSmoothTexts);
  // activated fires only on a user choice, so the setCurrentIndex calls in the constructor and
  // ShowDocument do not trigger a refresh.
  connect(smooth_cb_, &QComboBox::activated, this, &TSweepMainForm::SmoothCBChange);
  row.Finish();
  static_cast<QVBoxLayout*>(layout())->addWidget(row.Bar());
}

TAudioGraph* TSweepMainForm::FreqGraph() const {
  return views_->Frequency();
}

TAudioGraphLin* TSweepMainForm::TimeGraph() const {
  return views_->Time();
}

// ---- status -------------------------------------------------------------------------------

QString TSweepMainForm::SettingsText(const TSweepSettings& s) {
  const QString gap = "   ";
  // Worked example: Channel 1, 20 to 20000 Hz, 2 s, 1 average, Rate 48000, Size 65536, Alignment 0
  // gives "CH B", the unit item, "20 - 20000Hz", "2s", "1 sweep", "48kHz", "64K", "Align Latency".
  QString t = QString(kChannelTexts[std::min<int>(s.Channel, 2)]) + gap;
  t += UnitStatusItem(s.Unit, s.RelRef);
  t += QString("%1 - %2Hz").arg(s.StartFreq, 0, 'f', 0).arg(s.StopFreq, 0, 'f', 0) + gap;
  t += QString("%1s").arg(s.Seconds, 0, 'g', 4) + gap;
  t += QString::number(s.Averages) + (s.Averages == 1 ? " sweep" : " sweeps") + gap;
  t += QString::number(s.Rate / 1000.0, 'g', 6) + "kHz" + gap;
  t += QString::number(s.Size / 1024) + "K" + gap;
  t += QString("Align %1").arg(kAlignmentTexts[std::min<int>(s.Alignment, 1)]);
  return t;
}

void TSweepMainForm::RefreshStatus() {
  const TSweepProcess& p = SweepProcess();
  ShowFileName(status_file_, p.shown.name_notes.Name);
  // Before any measurement, the status shows the settings the next sweep will use.
  status_settings_->setText(SettingsText(p.data_present ? p.shown.settings : p.edited));
  ShowDataOrigin(status_origin_, p.shown.name_notes.Notes);
}

QString TSweepMainForm::StatusFileText() const {
  return status_file_->text();
}

QString TSweepMainForm::StatusSettingsText() const {
  return status_settings_->text();
}

bool TSweepMainForm::HoldsMeasurement() const {
  return SweepProcess().data_present;
}

ShownCurve TSweepMainForm::CurveShown() const {
  const TSweepProcess& p = SweepProcess();
  // Only the frequency domain with the magnitude display counts as showing a magnitude curve.
  const bool magnitude = Domain() == kFrequencyDomain && views_->Display() == kDisplayMagnitude;
  return {p.data_present, false, magnitude, views_->Frequency()->MainInput,
          p.shown.name_notes.Notes};
}

// ---- the response views' source -----------------------------------------------------------

ImpulseResponse& TSweepMainForm::Response() {
  return SweepProcess().arrays;
}

bool TSweepMainForm::HoldsResponse() const {
  return SweepProcess().data_present;
}

ResponseViewSettings TSweepMainForm::ViewSettings() const {
  const TMlsSettings& v = View();
  return ResponseViewsOf(v, false, MicCorrectionFor(v.Channel));
}

VerticalRange TSweepMainForm::TimeScale() const {
  return {View().TimeTop, View().TimeBottom};
}

float TSweepMainForm::ResponseMs() const {
  const TMlsSettings& v = View();
  // Example: Size 65536 at Rate 48000 gives about 1365.3 ms. A zero rate gives 0 instead of
  // dividing by zero.
  return v.Rate ? static_cast<float>(v.Size) / v.Rate * 1000.0f : 0.0f;
}

void TSweepMainForm::KeepFrequencyRange(float min, float max) {
  // The Keep methods store into the shown document's view, so the user's zoom, scales and gate
  // persist across windows within the process.
  View().FreqXStart = min;
  View().FreqXStop = max;
}

void TSweepMainForm::KeepTimeRange(float min, float max) {
  View().TimeXStart = min;
  View().TimeXStop = max;
}

void TSweepMainForm::KeepFrequencyScale(int display, VerticalRange r) {
  KeepDisplayScale(View(), display, r);
}

void TSweepMainForm::KeepTimeScale(VerticalRange r) {
  View().TimeTop = r.top;
  View().TimeBottom = r.bottom;
}

void TSweepMainForm::KeepGate(int start, int stop) {
  View().WindowStart = start;
  View().WindowStop = stop;
}

void TSweepMainForm::DomainShown(int domain) {
  // Any domain switch from the views hides the harmonics graph; only HarmonicsClick shows it
  // again.
  harm_->setVisible(false);
  // The gate markers may have moved in the time view: the spectrum follows them.
  if (domain == kFrequencyDomain && SweepProcess().data_present) ComputeArrays();
}

void TSweepMainForm::ViewSwitched() {
  MainRefreshMenu();
}

bool TSweepMainForm::ShowView(const std::string& name) {
  // "harmonic" is not a response view name, so this window handles it before passing the name on
  // to the panel.
  if (name == "harmonic") {
    HarmonicsClick();
    return true;
  }
  return views_->ShowView(name);
}

// ---- views ----------------------------------------------------------------------------------

void TSweepMainForm::SetupGraphRanges() {
  const TMlsSettings& v = View();
  TAudioGraph* freq = views_->Frequency();
  freq->XMin = v.FreqXStart;
  freq->XMax = v.FreqXStop;
  // The sweep's own band serves as the default span, separate from the zoomed span kept in
  // FreqXStart and FreqXStop.
  freq->DefaultXMin = v.StartFreq;
  freq->DefaultXMax = v.StopFreq;
  views_->ShowStoredScales();
  harm_->XMin = v.FreqXStart;
  harm_->XMax = v.FreqXStop;
  harm_->DefaultXMin = v.StartFreq;
  harm_->DefaultXMax = v.StopFreq;
  TAudioGraphLin* time = views_->Time();
  time->YMax = v.TimeTop;
  time->YMin = v.TimeBottom;
  // YSpan must match the top and bottom just set, or the time graph's scale disagrees with its
  // limits.
  time->YSpan = v.TimeTop - v.TimeBottom;
  time->TimeMin = v.TimeXStart;
  time->TimeMax = v.TimeXStop;
  time->WindowStart = v.WindowStart;
  time->WindowStop = v.WindowStop;
  // Called last, after the gate markers are set, so the time graph attaches with the current
  // window.
  views_->AttachTimeData();
}

void TSweepMainForm::ComputeArrays() {
  TSweepProcess& p = SweepProcess();
  // Rebuilt whole from the stored linear response, so gate or view changes never accumulate on
  // earlier arrays.
  p.arrays = SweepViewArrays(p.shown.result, p.shown.view);
  p.arrays.RecomputePeak();
  // The time graph reads the arrays just made, never the ones they replaced.
  views_->AttachTimeData();
}

void TSweepMainForm::RefreshHarmonics() {
  const TSweepProcess& p = SweepProcess();
  if (!p.data_present) return;
  const TMlsSettings& v = p.shown.view;
  // 2nd harmonic as the main curve, 3rd to 5th as the first overlays, all on the left scale.
  for (int k = 2; k <= 2 + kSweepHarmonics - 1; ++k) {
    TCurveRecord c =
        HarmonicDistortionCurve(p.shown.result, p.shown.settings, k, v.StartFreq, v.StopFreq);
    c.Axis = 0;
    if (k == 2) {
      harm_->MainInput = c;
    } else {
      harm_->Display[k - 2] = c;
      harm_->OverlayBox(k - 2)->setChecked(true);
    }
  }
  harm_->OverlayBoxClicked();
  harm_->DrawAxes(true);
  harm_->RedrawCurves();
}

// Arrays come first because the ranges and views read them. Autoscale reaches only the frequency
// and time views; the harmonics graph keeps its fixed 0 to -100 dB scale.
void TSweepMainForm::RefreshAll(bool autoscale) {
  ComputeArrays();
  SetupGraphRanges();
  views_->RefreshFrequency(autoscale);
  views_->RefreshTime(autoscale);
  RefreshHarmonics();
}

void TSweepMainForm::HarmonicsClick() {
  views_->ShowDomain(kOtherDomain);
  // Checked here as well, because ShowView and the menu reach this method without a click on the
  // button.
  Button("HarmTB")->setChecked(true);
  harm_->setVisible(true);
  setWindowTitle("Log Sweep - Harmonic Distortion");
  RefreshHarmonics();
  MainRefreshMenu();
}

void TSweepMainForm::SmoothCBChange(int index) {
  View().Smoothing = static_cast<std::uint8_t>(std::clamp(index, 0, 4));
  // Smoothing affects only the frequency views, so the time view is not redrawn.
  views_->RefreshFrequency(false);
}

TAudioGraphBase* TSweepMainForm::GraphInView() const {
  // The other domain is the harmonics graph, which the response panel does not own.
  if (Domain() == kOtherDomain) return harm_;
  return views_->GraphInView();
}

// ---- measuring ------------------------------------------------------------------------------

void TSweepMainForm::GoButtonClick() {
  // The prompt appears only when the main window asks for it; cancelling returns before anything
  // changes.
  if (MainPromptOnPlay() &&
      ShowMessage("Start playing?", "WARNING", MsgButtons::OkCancel) != MsgAnswer::Ok) {
    return;
  }
  if (IsMeasuring()) return;
  if (!PrepareSweep()) return;
  TSweepProcess& p = SweepProcess();
  SweepCallbacks& c = p.engine.callbacks;
  // Set again on each Go because the destructor clears them.
  c.timer_enable = [](int on) { MainEnableBoxWatch(on != 0); };
  c.input_range_shown = [](int) { MainRefreshLevels(); };
  ShowOverload(this, false);
  if (GeneratorPlaying()) StopGenerator();
  MainHardwareUsed();
  p.engine.autorange = MainAutorangeOn();
  // From here MeasurementRun calls RunPass repeatedly; each true return asks for another pass.
  measuring_.Start();
}

bool TSweepMainForm::RunPass() {
  // Returns true to keep the run going; false ends it. Step returns true once the averaging is
  // complete.
  if (!run_) return false;
  if (measuring_.StopRequested() || measuring_.CloseAsked()) {
    // Asked to stop between passes: the averaging under way is given up and the previous
    // result stays.
    EndMeasurement();
    return false;
  }
  bool complete = false;
  try {
    complete = run_->Step();
  } catch (const std::exception& e) {
    ShowMessage(std::string("The measurement stopped: ") + e.what(), "ERROR");
    EndMeasurement();
    return false;
  }
  // A close asked during the pass ends the run here, and the window closes only after this pass
  // returns, because closeEvent postponed it.
  if (measuring_.CloseAsked()) {
    EndMeasurement();
    measuring_.CloseWindowLater();
    return false;
  }
  // An incomplete pass means more averages are due, unless a stop was requested.
  if (!complete) {
    if (!measuring_.StopRequested()) return true;
    EndMeasurement();
    return false;
  }
  TSweepProcess& p = SweepProcess();
  SweepDocument doc;
  doc.settings = run_->Settings();
  // The gate and the frequency and time ranges are reset from the new settings; only the display
  // choices copied below carry over.
  doc.view = SweepViewSettings(doc.settings);
  // The view keeps the user's scales and smoothing from one measurement to the next.
  const TMlsSettings& old = p.shown.view;
  doc.view.Smoothing = old.Smoothing;
  doc.view.PhaseMode = old.PhaseMode;
  doc.view.Wrapped = old.Wrapped;
  doc.view.MagTop = old.MagTop;
  doc.view.MagBottom = old.MagBottom;
  doc.view.PhaseTop = old.PhaseTop;
  doc.view.PhaseBottom = old.PhaseBottom;
  doc.view.GdTop = old.GdTop;
  doc.view.GdBottom = old.GdBottom;
  doc.result = p.engine.result;
  // The notes travel with the data into files: they say whether the lab made them.
  doc.name_notes.Notes = NotesOfMeasurement(p.shown.name_notes.Notes, VirtualLabDut());
  ShowDocument(std::move(doc));
  // Autosaved after ShowDocument, so the file holds the document now shown.
  if (Button("ASaveTB")->isChecked()) AutoSaveMeasurement();
  if (!Button("LoopTB")->isChecked() || measuring_.StopRequested()) {
    EndMeasurement();
    MainRefreshMenu();
    return false;
  }
  // Linked to the turntable, the table turns one step before the next sweep.
  TurntableStepIfLinked();
  // Each looped pass is prepared afresh, with a new date stamp and the generator's current level.
  if (PrepareSweep()) return true;
  EndMeasurement();
  MainRefreshMenu();
  return false;
}

bool TSweepMainForm::PrepareSweep() {
  TSweepProcess& p = SweepProcess();
  // The stamps go into the edited settings, which SweepAveraging receives next.
  p.edited.Date = MeasurementDateNow();
  p.edited.OutputLevel = Board().OutputLevel;
  // dBRel levels are relative to the reference in force when the measurement starts.
  p.edited.RelRef = RelativeReferenceDb();
  try {
    // SweepAveraging may throw on settings it cannot run; the message is shown and nothing starts.
    run_ = std::make_unique<SweepAveraging>(p.engine, p.edited);
  } catch (const std::exception& e) {
    ShowMessage(std::string("The measurement stopped: ") + e.what(), "ERROR");
    return false;
  }
  return true;
}

void TSweepMainForm::EndMeasurement() {
  run_.reset();
  if (measuring_.End()) RefreshStatus();
}

void TSweepMainForm::StopLoop() {
  // Unchecking Loop stops after the current pass; RequestStop also ends an unfinished average at
  // the next pass.
  Button("LoopTB")->setChecked(false);
  measuring_.RequestStop();
}

void TSweepMainForm::ShowDocument(SweepDocument doc) {
  TSweepProcess& p = SweepProcess();
  // Replaces name, notes, settings, view and result together, so nothing of the previous
  // measurement stays.
  p.shown = std::move(doc);
  p.data_present = true;
  // A sweep that clipped shows so, whether it was just measured or read from its file.
  ShowOverload(this, p.shown.result.overload);
  smooth_cb_->setCurrentIndex(std::min<int>(p.shown.view.Smoothing, 4));
  RefreshAll(MainAutoscaleOn());
  RefreshStatus();
  MainRefreshMenu();
}

void TSweepMainForm::SetButtonClick() {
  if (IsMeasuring()) return;
  // The dialog edits the next measurement's settings in place; the shown measurement is untouched.
  TSweepSetDlg dlg(SweepProcess().edited, this);
  dlg.exec();
  RefreshStatus();
}

void TSweepMainForm::keyPressEvent(QKeyEvent* e) {
  // Any key stops the loop, even when no measurement is running.
  StopLoop();
  QWidget::keyPressEvent(e);
}

void TSweepMainForm::mousePressEvent(QMouseEvent* e) {
  if (IsMeasuring()) StopLoop();
  QWidget::mousePressEvent(e);
}

void TSweepMainForm::closeEvent(QCloseEvent* e) {
  // Unchecked first, so a postponed close cannot start another looped pass.
  Button("LoopTB")->setChecked(false);
  if (measuring_.PostponeClose()) {
    // A pass is under way (a box it shows runs the events): the window closes after it.
    e->ignore();
    return;
  }
  EndMeasurement();
  TSweepProcess& p = SweepProcess();
  // The measurement itself stays in the process; what the user did to the graphs (stored
  // overlays, scales) is kept for the next window.
  if (p.data_present && ShowingFileErrors([this] { WriteGraphStates(); })) p.graphs_kept = true;
  e->accept();
}

namespace {
// Order matches WriteGraphStates and RestoreGraphStates: frequency, time, harmonics.
const char* const kGraphStateFiles[] = {"TEMP/swpfreq.grf", "TEMP/swptime.grf", "TEMP/swpharm.grf"};
}  // namespace

void TSweepMainForm::WriteGraphStates() const {
  views_->Frequency()->SaveState(DataPath(kGraphStateFiles[0]));
  views_->Time()->SaveState(DataPath(kGraphStateFiles[1]));
  harm_->SaveState(DataPath(kGraphStateFiles[2]));
}

void TSweepMainForm::RestoreGraphStates() {
  // A missing or damaged state leaves that graph as it is.
  const auto load = [](auto* graph, const char* file) {
    try {
      graph->LoadState(DataPath(file));
    } catch (const FileError&) {
    }
  };
  load(views_->Frequency(), kGraphStateFiles[0]);
  load(views_->Time(), kGraphStateFiles[1]);
  load(harm_, kGraphStateFiles[2]);
}

// ---- main-window commands -------------------------------------------------------------------

std::vector<AnalysisCommand> TSweepMainForm::AnalysisCommands() {
  std::vector<AnalysisCommand> c;
  // Commands go through the toolbar buttons, so menu and toolbar toggle the same check state.
  auto click = [this](const char* name) { return [this, name] { Button(name)->click(); }; };
  // Go and Settings carry !IsMeasuring(); Autosave, Loop and Harmonics carry their buttons' check
  // state.
  c.push_back({"&Go", "G", false, false, !IsMeasuring(), [this] { GoButtonClick(); }});
  c.push_back({"Autosave", "", true, Button("ASaveTB")->isChecked(), true, click("ASaveTB")});
  c.push_back({"Loop", "", true, Button("LoopTB")->isChecked(), true, click("LoopTB")});
  c.push_back(
      {"&Settings", "S", false, false, !IsMeasuring(), [this] { Button("SetTB")->click(); }});
  views_->AppendCommands(c);
  c.push_back({"&Harmonics", "H", true, Domain() == kOtherDomain, true,
               [this] { Button("HarmTB")->click(); }});
  return c;
}

void TSweepMainForm::SetComment(const std::string& text) {
  std::string& notes = SweepProcess().shown.name_notes.Notes;
  // The origin mark of the notes is kept while the user's text replaces the rest.
  notes = NotesKeepingOrigin(notes, NotesText(text));
  RefreshStatus();
}

MeasurementNotes TSweepMainForm::Notes() const {
  const TSweepProcess& p = SweepProcess();
  // The settings text is the status bar's, and the lab mark is removed from the notes.
  return {p.shown.name_notes.Name, p.shown.settings.Date, status_settings_->text().toStdString(),
          WithoutLabMark(p.shown.name_notes.Notes)};
}

void TSweepMainForm::MoveCurve(bool up) {
  if (Domain() == kOtherDomain) {
    up ? harm_->MoveCurveUp() : harm_->MoveCurveDown();
    return;
  }
  views_->MoveCurve(up);
}

void TSweepMainForm::SetCompactLayout(bool on) {
  const bool full = !on;
  views_->ShowGraphButtons(full);
  harm_->ShowOverlayButtons(full);
  harm_->ShowScaleButtons(full);
  harm_->ShowZoomButtons(full);
  // The toolbar is disabled rather than hidden in the compact layout.
  findChild<QWidget*>("SweepToolBar")->setEnabled(full);
  ShowStatusBar(findChild<QStatusBar*>("StatusBar"), full);
}

void TSweepMainForm::ApplyColors() {
  views_->ApplyColors();
  harm_->ApplyColors();
}

void TSweepMainForm::AutoscaleChanged() {
  // The harmonics domain has no autoscale action here.
  if (Domain() == kFrequencyDomain) views_->RefreshFrequency(true);
  if (Domain() == kTimeDomain) views_->RefreshTime(true);
}

}  // namespace vorn
