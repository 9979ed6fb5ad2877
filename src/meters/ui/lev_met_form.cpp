/*
 * Drives the one shared MultiMeter behind a Qt window: it builds the main toolbar, a hidden
 * generator bar and the reading display, then moves data from the meter to the labels. Two
 * PassRunners carry the work: `passes_` runs the own analyser's passes through RunPass, and
 * `ticks_` calls RunTick to turn those passes into readings. When the analyser window opens,
 * SetSlave stops the own capture and `ticks_` instead reads that window's engine every 125 ms.
 * MeterProcess() and MeterNotes() outlive the window, so the constructor installs hooks and the
 * destructor removes them. After any change, UpdateControls, ShowReadings and RefreshStatus bring
 * the boxes, digits and status line back in line with the meter.
 */
#include "meters/ui/lev_met_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "fft/analyser_window_link.h"
#include "fft/fft_analyser.h"
#include "files/data_root.h"
#include "files/lab_notes.h"
#include "files/user_dialogs.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/virtual_lab.h"
#include "meters/meter_export.h"
#include "meters/meter_file.h"
#include "meters/meter_scale.h"
#include "meters/multi_meter.h"
#include "ui/file_errors.h"
#include "ui/pass_runner.h"
#include "ui/status_panels.h"
#include "ui/toolbar_row.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function outside
// `vorn`. Only the main toolbar's ToolbarRow receives it.
static void InitMeterIconResources() {
  Q_INIT_RESOURCE(meter_icons);
}

namespace vorn {

namespace {

constexpr const char* kCaption = "Multi-Meter";
constexpr const char* kSlaveCaption = "Multi-Meter (FFT Slave)";
constexpr const char* kRunning = "  RUNNING ...";
// In LCR mode, each tick takes one LCR reading. No analyser passes run.
constexpr int kLcrTickMs = 125;
// The slave reads the analyser window's spectra at the "Fast" pace.
constexpr int kSlaveTickMs = 125;
// The all-parameters panel, row by row: entry i pairs with `all_values_[i]`. The loops in
// BuildDisplay and ShowReadings are fixed at five rows.
const int kPanelParameters[] = {kMeterPressure, kMeterVoltage, kMeterFrequency, kMeterThd,
                                kMeterImd};

// These values index both name and hint tables, so the three must keep the same order. Each
// button's object name is its name plus "Button", e.g. "SINButton", which Button() looks up later.
enum Signal { kSin, kTwoSin, kMls, kWhite, kPink, kFile };
const char* const kSignalNames[] = {"SIN", "2SIN", "MLS", "WHITE", "PINK", "FILE"};
const char* const kSignalHints[] = {"Play a Sinusoid",    "Play a Two Tones Signal",
                                    "Play an MLS Signal", "Play a White Noise",
                                    "Play a Pink Noise",  "Play a Signal File"};

// The unit box remembers while its list is open: the units do not switch under it.
class UnitBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // The flag is raised before the list opens. This stops ShowReadings from calling FillUnits,
  // which clears the box, while the user is choosing.
  void showPopup() override {
    MeterProcess().unit_list_open = true;
    QComboBox::showPopup();
  }
  // The flag is lowered only after the list has closed.
  void hidePopup() override {
    QComboBox::hidePopup();
    MeterProcess().unit_list_open = false;
  }
};

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Maps the analyser's channel code to a row of the channel box: B → 1, A−B → 2, any other code →
// 0.
int ChannelItemOfAnalyser(std::uint8_t c) {
  return c == kFftChB ? 1 : c == kFftChAminusB ? 2 : 0;
}

}  // namespace

// A function-local static, built on first call. Every window shares this one meter, and its
// settings and readings survive the window being closed.
MultiMeter& MeterProcess() {
  static MultiMeter m;
  return m;
}

// The data-origin and comment notes, shared in the same way and kept across windows.
std::string& MeterNotes() {
  static std::string notes;
  return notes;
}

// ---- TLevDispForm ----------------------------------------------------------------------

TLevDispForm::TLevDispForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
  // A small tool window, kept on top, that mirrors the reading while the main window is minimised.
  setObjectName("TLevDispForm");
  setWindowTitle("Pressure");
  auto* l = new QVBoxLayout(this);
  reading_ = new QLabel(this);
  unit_ = new QLabel(this);
  parameter_ = new QLabel(this);
  reading_->setObjectName("DispReading");
  QFont big = font();
  big.setBold(true);
  big.setPointSize(28);
  // All three lines use the same 28-point bold font, centred.
  for (QLabel* label : {reading_, unit_, parameter_}) {
    label->setFont(big);
    label->setAlignment(Qt::AlignCenter);
    l->addWidget(label);
  }
}

void TLevDispForm::ShowReading(const QString& reading, const QString& unit,
                               const QString& parameter) {
  reading_->setText(reading);
  unit_->setText(unit);
  parameter_->setText(parameter);
  // The title follows the parameter, so the minimised mirror names what it shows.
  setWindowTitle(parameter);
}

QString TLevDispForm::ReadingText() const {
  return reading_->text();
}

QString TLevDispForm::UnitText() const {
  return unit_->text();
}

// ---- TLevMetForm -----------------------------------------------------------------------

TLevMetForm::TLevMetForm(QWidget* parent) : MeasurementWindow(parent) {
  // The build order matters: FillUnits, UpdateControls and SetSlave below use the boxes, the menu
  // action and the runners made here.
  QVBoxLayout* layout = PrepareTechniqueWindow(this, "TLevMetForm");
  BuildToolbar();
  BuildGeneratorBar();
  BuildDisplay();
  AddStatusPanels(this, layout, "StatusInfo",
                  {status_, status_file_, status_info_, status_origin_});

  passes_ = new PassRunner(this, [this] { return RunPass(); });
  ticks_ = new PassRunner(this, [this] { return RunTick(); });
  MultiMeter& m = MeterProcess();
  // The meter outlives this window, so this hook is cleared again in the destructor.
  m.Engine().hooks.levels_changed = [] { MainRefreshLevels(); };
  // Opening or closing the analyser window switches slave mode on or off.
  SetAnalyserWindowListener([this](bool open) { SetSlave(open); });
  setWindowTitle(kCaption);
  FillUnits();
  UpdateControls();
  ShowReadings();
  RefreshStatus();
  // If the analyser window is already open, slave mode starts at once. SetSlave acts only when the
  // state differs from `slave_`.
  if (AnalyserWindowOpen()) SetSlave(true);
}

TLevMetForm::~TLevMetForm() {
  // The listener is dropped first so that no SetSlave reaches a window being torn down.
  SetAnalyserWindowListener(nullptr);
  MultiMeter& m = MeterProcess();
  m.Stop();
  m.Engine().hooks = {};
  // A unit list still open at destruction would otherwise block unit refills in the next window.
  m.unit_list_open = false;
  // This cuts child signals to this object, so nothing emitted during teardown reaches a slot of a
  // half-destroyed form.
  for (QObject* child : findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
}

void TLevMetForm::BuildToolbar() {
  ToolbarRow row(this, "MeterToolBar", "meter", InitMeterIconResources);
  toolbar_ = row.Bar();
  connect(row.Button("StartButton", "Start Measurement", "go", false), &QToolButton::clicked, this,
          &TLevMetForm::StartButtonClick);
  connect(row.Button("MinButton", "Run Minimized", "minimize", true), &QToolButton::clicked, this,
          &TLevMetForm::MinButtonClick);
  connect(row.Button("StopButton", "Stop Measurement", "stop", false), &QToolButton::clicked, this,
          &TLevMetForm::StopButtonClick);
  connect(row.Button("AllButton", "Display All Measured Parameters", "all", true),
          &QToolButton::clicked, this, &TLevMetForm::AllButtonClick);
  row.Separator();
  // Items follow MeterParameterTexts. The item index is passed straight to SetParameter as the
  // parameter number.
  param_cb_ = new QComboBox(toolbar_);
  param_cb_->setObjectName("ParamCB");
  param_cb_->setToolTip("Parameter");
  for (const std::string& t : MeterParameterTexts()) param_cb_->addItem(Q(t));
  row.Add(param_cb_);
  unit_cb_ = new UnitBox(toolbar_);
  unit_cb_->setObjectName("UnitCB");
  unit_cb_->setToolTip("Unit");
  unit_cb_->setMinimumContentsLength(6);
  // A switched unit stands on the face as the placeholder: drawn as a chosen entry is.
  QPalette unit_colours = unit_cb_->palette();
  unit_colours.setColor(QPalette::PlaceholderText, unit_colours.color(QPalette::ButtonText));
  unit_cb_->setPalette(unit_colours);
  row.Add(unit_cb_);
  // `activated` fires only on user choice. Programmatic setCurrentIndex calls elsewhere therefore
  // never re-enter these handlers.
  connect(param_cb_, &QComboBox::activated, this, &TLevMetForm::ParamCBChange);
  connect(unit_cb_, &QComboBox::activated, this, &TLevMetForm::UnitCBChange);
  QToolButton* capture = row.Button("CaptureButton", "Capture Reference Level", "capture", false);
  auto* menu = new QMenu(capture);
  reset_ = menu->addAction("&Reset");
  reset_->setObjectName("ResetItem");
  info_ = menu->addAction("");
  info_->setObjectName("InfoItem");
  info_->setEnabled(false);
  capture->setMenu(menu);
  // Clicking the button itself asks for a capture; its arrow opens the menu with Reset and the
  // info line.
  capture->setPopupMode(QToolButton::MenuButtonPopup);
  connect(capture, &QToolButton::clicked, this, &TLevMetForm::CaptureButtonClick);
  connect(reset_, &QAction::triggered, this, &TLevMetForm::ResetClick);
  // The info line is rebuilt each time the menu opens, so it shows the latest captured sensitivity
  // or reference.
  connect(menu, &QMenu::aboutToShow, this,
          [this] { info_->setText(Q(MeterProcess().ReferenceInfo())); });
  row.Separator();
  ch_cb_ = new QComboBox(toolbar_);
  ch_cb_->setObjectName("ChCB");
  ch_cb_->setToolTip("Input Channel Selection");
  // The item index is used directly as the meter's channel code in ChCBChange.
  for (const std::string& t : MeterChannelTexts()) ch_cb_->addItem(Q(t));
  row.Add(ch_cb_);
  // Left empty here: UpdateControls fills it, with the integration texts or a single "----" in
  // slave mode.
  int_cb_ = new QComboBox(toolbar_);
  int_cb_->setObjectName("IntCB");
  int_cb_->setToolTip("Integration");
  row.Add(int_cb_);
  connect(ch_cb_, &QComboBox::activated, this, &TLevMetForm::ChCBChange);
  connect(int_cb_, &QComboBox::activated, this, &TLevMetForm::IntCBChange);
  row.Separator();
  // A factory: from a MultiMeter bar method it makes a slot that moves the bar and then redraws,
  // since the bar limits appear in the labels.
  const auto bar = [this](void (MultiMeter::*move)()) {
    return [this, move] {
      (MeterProcess().*move)();
      ShowReadings();
    };
  };
  connect(row.Button("BarUpButton", "Move Bar Up", "bar_up", false), &QToolButton::clicked, this,
          bar(&MultiMeter::MoveBarUp));
  connect(row.Button("BarDownButton", "Move Bar Down", "bar_down", false), &QToolButton::clicked,
          this, bar(&MultiMeter::MoveBarDown));
  connect(row.Button("ExpandButton", "Expand Bar", "expand", false), &QToolButton::clicked, this,
          bar(&MultiMeter::ExpandBar));
  connect(row.Button("CompressButton", "Compress Bar", "compress", false), &QToolButton::clicked,
          this, bar(&MultiMeter::CompressBar));
  row.Separator();
  connect(row.Button("GenButton", "Enable Generator Control", "generator", true),
          &QToolButton::clicked, this, &TLevMetForm::GenButtonClick);
  row.Finish();
  static_cast<QVBoxLayout*>(layout())->addWidget(toolbar_);
}

void TLevMetForm::BuildGeneratorBar() {
  ToolbarRow row(this, "GeneratorToolBar", "meter");
  gen_bar_ = row.Bar();
  // Makes a text-only checkable or plain button with no icon, named for lookup by Button().
  const auto text_button = [&](const QString& name, const QString& text, const QString& hint,
                               bool checkable) {
    QToolButton* b = row.Button(name, hint, "", checkable);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
  };
  for (int s = kSin; s <= kFile; ++s) {
    QToolButton* b =
        text_button(QString(kSignalNames[s]) + "Button", kSignalNames[s], kSignalHints[s], true);
    // `s` is captured by value. `down` is the checked state after the click.
    connect(b, &QToolButton::clicked, this, [this, s](bool down) { SignalButtonClick(s, down); });
  }
  row.Separator();
  connect(text_button("SetButton", "SET", "Generator Settings", false), &QToolButton::clicked, this,
          [] {
            // The edit runs first. Only when it is accepted while a signal plays is the generator
            // stopped and restarted, so the new settings are heard.
            if (EditGeneratorSettings(GeneratorSettings().Kind) && GeneratorPlaying()) {
              StopGenerator();
              RestartGenerator();
            }
          });
  const struct {
    const char* name;
    const char* text;
    float db;
  } levels[] = {{"Up01Button", "+0.1dB", 0.1f},
                {"Up1Button", "+1dB", 1.0f},
                {"Down1Button", "-1dB", -1.0f},
                {"Down01Button", "-0.1dB", -0.1f}};
  for (const auto& l : levels) {
    // Copied out so the slot captures the value, not a reference into the local table.
    const float db = l.db;
    connect(text_button(l.name, l.text, l.text, false), &QToolButton::clicked, this,
            [this, db] { LevelStep(db); });
  }
  row.Finish();
  // The generator bar stays hidden until the generator button is pressed.
  gen_bar_->setVisible(false);
  static_cast<QVBoxLayout*>(layout())->addWidget(gen_bar_);
}

void TLevMetForm::BuildDisplay() {
  auto* area = new QWidget(this);
  area->setObjectName("MeterArea");
  auto* h = new QHBoxLayout(area);
  auto* left = new QVBoxLayout;
  name_ = new QLabel(area);
  name_->setObjectName("ParamLabel");
  digits_ = new QLabel(area);
  digits_->setObjectName("Digits");
  QFont big = font();
  big.setBold(true);
  big.setPointSize(40);
  digits_->setFont(big);
  digits_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  digits_->setMinimumWidth(320);
  unit_ = new QLabel(area);
  unit_->setObjectName("UnitLabel");
  QFont mid = font();
  mid.setBold(true);
  mid.setPointSize(20);
  unit_->setFont(mid);
  auto* line = new QHBoxLayout;
  line->addWidget(digits_, 1);
  line->addWidget(unit_);
  left->addStretch(1);
  left->addWidget(name_);
  left->addLayout(line);
  auto* bar_row = new QHBoxLayout;
  bar_bottom_ = new QLabel(area);
  bar_top_ = new QLabel(area);
  bar_bottom_->setObjectName("BarBottom");
  bar_top_->setObjectName("BarTop");
  bar_ = new QProgressBar(area);
  bar_->setObjectName("Bar");
  // Range 0–1000: ShowReadings scales BarPosition by 1000, so 0.4235 becomes lround(423.5) = 424.
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  bar_row->addWidget(bar_bottom_);
  bar_row->addWidget(bar_, 1);
  bar_row->addWidget(bar_top_);
  left->addLayout(bar_row);
  left->addStretch(1);
  h->addLayout(left, 1);
  all_panel_ = new QWidget(area);
  all_panel_->setObjectName("AllPanel");
  auto* grid = new QGridLayout(all_panel_);
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(
        new QLabel(Q(MeterParameterTexts()[static_cast<std::size_t>(kPanelParameters[i])]),
                   all_panel_),
        i, 0);
    all_values_[i] = new QLabel(all_panel_);
    all_values_[i]->setObjectName(QString("AllValue%1").arg(i));
    all_values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(all_values_[i], i, 1);
  }
  // An empty stretching sixth row keeps the five value rows packed at the top.
  grid->setRowStretch(5, 1);
  all_panel_->setVisible(false);
  h->addWidget(all_panel_);
  static_cast<QVBoxLayout*>(layout())->addWidget(area, 1);
}

// ---- views ------------------------------------------------------------------------------

void TLevMetForm::FillUnits() {
  const MultiMeter& m = MeterProcess();
  // Signals are blocked while the list is rebuilt, so clearing and reselecting emit no index
  // changes.
  const QSignalBlocker block(unit_cb_);
  unit_cb_->clear();
  const auto offered = MeterUnitsOffered(m.Parameter());
  for (const std::string& u : offered) unit_cb_->addItem(Q(u));
  // A unit missing from the offered list, e.g. an automatically switched "kOhm", gives index −1.
  // The unit is then written as the placeholder on the box's face.
  const auto it = std::find(offered.begin(), offered.end(), m.Unit());
  // A unit reached by switching ("mVrms", "kOhm", "mH") is shown on the box's face with no
  // entry chosen: each entry still reads as the unit it selects.
  unit_cb_->setPlaceholderText(it == offered.end() ? Q(m.Unit()) : QString());
  unit_cb_->setCurrentIndex(it == offered.end() ? -1 : static_cast<int>(it - offered.begin()));
}

QString TLevMetForm::UnitBoxText() const {
  // Returns what the face actually shows: the placeholder when no entry is chosen, otherwise the
  // chosen entry.
  return unit_cb_->currentIndex() < 0 ? unit_cb_->placeholderText() : unit_cb_->currentText();
}

void TLevMetForm::UpdateControls() {
  const MultiMeter& m = MeterProcess();
  const bool measuring = Measuring();
  {
    // The blocked signals cover the programmatic index changes. The integration box is cleared and
    // refilled on every call.
    const QSignalBlocker b1(param_cb_), b2(ch_cb_), b3(int_cb_);
    param_cb_->setCurrentIndex(m.Parameter());
    int_cb_->clear();
    if (slave_) {
      // In slave mode the channel box mirrors the analyser's running channel. Integration has no
      // meaning there, so it shows "----" and both boxes are disabled.
      const TFFTSettings& r = Analyser().Running();
      ch_cb_->setCurrentIndex(ChannelItemOfAnalyser(r.Channel));
      int_cb_->addItem("----");
    } else {
      for (const std::string& t : MeterIntegrationTexts()) int_cb_->addItem(Q(t));
      ch_cb_->setCurrentIndex(m.settings.Channel);
      int_cb_->setCurrentIndex(m.settings.Integration);
    }
  }
  // Start and Stop belong to the own meter only, so both are disabled in slave mode.
  Button("StartButton")->setEnabled(!slave_ && !m.IsRunning());
  Button("StopButton")->setEnabled(!slave_ && m.IsRunning());
  ch_cb_->setEnabled(!slave_);
  int_cb_->setEnabled(!slave_);
  // Reference capture and reset do not apply to resistance, capacitance or inductance.
  Button("CaptureButton")->setEnabled(!m.LcrMode());
  reset_->setEnabled(!m.LcrMode());
  // The LCR meter plays its own tones.
  const bool lcr_running = m.LcrMode() && m.IsRunning();
  for (const char* n : kSignalNames) Button(QString(n) + "Button")->setEnabled(!lcr_running);
  (void)measuring;
  UpdateGeneratorButtons();
}

void TLevMetForm::UpdateGeneratorButtons() {
  // Works out which signal button should appear pressed: none when nothing plays.
  const bool playing = GeneratorPlaying();
  const SignalKind kind = GeneratorSettings().Kind;
  const std::string file = GeneratorSettings().FilePath;
  // A case-insensitive suffix test: ".../signal/white.sig" matches "WHITE.SIG".
  const auto ends = [&](const char* tail) {
    return file.size() >= std::string(tail).size() &&
           std::equal(file.end() - static_cast<long>(std::string(tail).size()), file.end(), tail,
                      [](char a, char b) { return std::toupper(a) == std::toupper(b); });
  };
  int on = -1;
  if (playing) {
    switch (kind) {
      case SignalKind::Sine:
        on = kSin;
        break;
      case SignalKind::TwoTone:
        on = kTwoSin;
        break;
      case SignalKind::Mls:
        on = kMls;
        break;
      case SignalKind::File:
        // A file signal counts as WHITE or PINK only for those two bundled files; any other file
        // lights FILE.
        on = ends("WHITE.SIG") ? kWhite : ends("PINK16384.SIG") ? kPink : kFile;
        break;
    }
  }
  for (int s = kSin; s <= kFile; ++s) {
    QToolButton* b = Button(QString(kSignalNames[s]) + "Button");
    const QSignalBlocker block(b);
    // Exactly one button, or none, ends up checked. Any signal kind not listed leaves all of them
    // off.
    b->setChecked(s == on);
  }
}

void TLevMetForm::ShowReadings() {
  MultiMeter& m = MeterProcess();
  const int p = m.Parameter();
  const QString text = Q(m.DisplayText());
  const QString unit = Q(m.Unit());
  const QString name = Q(MeterParameterTexts()[static_cast<std::size_t>(p)]);
  digits_->setText(text);
  unit_->setText(unit);
  name_->setText(name);
  const Bar b = m.CurrentBar();
  // The bar's fill comes from BarPosition scaled to the 0–1000 range set in BuildDisplay.
  bar_->setValue(static_cast<int>(std::lround(1000.0f * m.BarPosition())));
  bar_top_->setText(QString::number(static_cast<double>(b.top), 'g', 5));
  bar_bottom_->setText(QString::number(static_cast<double>(b.bottom), 'g', 5));
  for (int i = 0; i < 5; ++i) {
    const int q = kPanelParameters[i];
    all_values_[i]->setText(Q(m.ReadingTextOf(q) + " " + m.UnitOf(q).Unit));
  }
  // The box is refilled only when the meter has switched units on its own and the list is closed.
  // Otherwise the box is left alone so the user's open choice is not disturbed.
  if (UnitBoxText() != unit && !m.unit_list_open) FillUnits();
  // The floating mirror, when it exists, gets the same three texts.
  if (disp_) disp_->ShowReading(text, unit, name);
}

void TLevMetForm::RefreshStatus() {
  const MultiMeter& m = MeterProcess();
  ShowFileName(status_file_, m.file_name);
  status_info_->setText(Measuring() ? kRunning : "");
  ShowDataOrigin(status_origin_, MeterNotes());
}

QString TLevMetForm::DigitsText() const {
  return digits_->text();
}
QString TLevMetForm::UnitText() const {
  return unit_->text();
}
QString TLevMetForm::StatusFileText() const {
  return status_file_->text();
}
QString TLevMetForm::StatusInfoText() const {
  return status_info_->text();
}
QString TLevMetForm::CaptureInfoText() const {
  return Q(MeterProcess().ReferenceInfo());
}

// ---- measuring ------------------------------------------------------------------------------

bool TLevMetForm::Measuring() const {
  // In slave mode the analyser window's engine is the one measuring.
  return slave_ ? Analyser().IsRunning() : MeterProcess().IsRunning();
}

void TLevMetForm::TakeAppSwitches() {
  MultiMeter& m = MeterProcess();
  // The main window's auto-range and autoscale switches are copied in at start, on every own tick
  // and when autoscale changes.
  m.Engine().auto_range = MainAutorangeOn();
  m.auto_scale = MainAutoscaleOn();
}

void TLevMetForm::StartMeasurement() {
  MultiMeter& m = MeterProcess();
  // Slave mode or a meter already running makes this do nothing.
  if (slave_ || m.IsRunning()) return;
  TakeAppSwitches();
  if (m.LcrMode()) {
    // In LCR mode the meter plays tones itself, so the play prompt is asked first when the main
    // window requires it.
    if (MainPromptOnPlay() &&
        ShowMessage("Start playing?", "WARNING", MsgButtons::OkCancel) != MsgAnswer::Ok) {
      return;
    }
  }
  MeterNotes() = NotesOfMeasurement(MeterNotes(), VirtualLabDut());
  // The box watch is off while measuring; if the start fails it is turned back on and the controls
  // reset.
  MainEnableBoxWatch(false);
  if (!m.Start()) {
    MainEnableBoxWatch(true);
    UpdateControls();
    return;
  }
  // LCR mode ticks at a fixed 125 ms and runs no passes. Otherwise the tick interval follows the
  // integration choice, and passes feed the own analyser.
  if (m.LcrMode()) {
    MainRefreshLevels();  // 0 dBu and range 0
    ticks_->SetInterval(kLcrTickMs);
  } else {
    ticks_->SetInterval(MeterTickMs(m.settings.Integration));
    passes_->Start();
  }
  ticks_->Start();
  UpdateControls();
  RefreshStatus();
  // The menu is refreshed only after the current event has been handled.
  QTimer::singleShot(0, this, [] { MainRefreshMenu(); });
}

void TLevMetForm::StopMeasurement() {
  MultiMeter& m = MeterProcess();
  // Both runners stop first, even when the meter is idle. In slave mode `ticks_` keeps running,
  // because it reads the analyser window.
  passes_->Stop();
  if (!slave_) ticks_->Stop();
  // With nothing running, the call stops only the runners. That lets closeEvent, OpenFile and
  // SetSlave call it freely.
  if (!m.IsRunning()) return;
  m.Stop();
  MainEnableBoxWatch(true);
  UpdateControls();
  ShowReadings();
  RefreshStatus();
  QTimer::singleShot(0, this, [] { MainRefreshMenu(); });
}

void TLevMetForm::Restart() {
  // Used after channel, integration, parameter-mode or hardware changes; an idle meter stays idle.
  if (!MeterProcess().IsRunning()) return;
  StopMeasurement();
  StartMeasurement();
}

bool TLevMetForm::RunPass() {
  MultiMeter& m = MeterProcess();
  // There are no passes in LCR mode or while stopped.
  if (!m.IsRunning() || m.LcrMode()) return false;
  m.ProcessPass();
  // A pass may stop the meter itself; the window then ends the measurement and restores its
  // controls.
  if (!m.IsRunning()) {
    StopMeasurement();
    return false;
  }
  return true;
}

bool TLevMetForm::RunTick() {
  MultiMeter& m = MeterProcess();
  if (slave_) {
    FftAnalyser& master = Analyser();
    if (master.IsRunning()) {
      // The parameter follows the analyser's unit before the readings are taken, so they are read
      // for the right parameter.
      m.FollowAnalyserUnit(master.Running().Unit);
      m.TickFrom(master);
      UpdateControls();
      ShowReadings();
    }
    RefreshStatus();
    // A slave tick always returns true, so ticking continues while the analyser is idle and picks
    // up when it starts again.
    return true;
  }
  if (!m.IsRunning()) return false;
  TakeAppSwitches();
  try {
    m.Tick();
  } catch (const std::exception& e) {
    // A failing tick ends the measurement before the error is shown, so no further ticks hit the
    // same failure.
    StopMeasurement();
    ShowMessage(e.what(), "ERROR");
    return false;
  }
  ShowReadings();
  return m.IsRunning();
}

void TLevMetForm::SetSlave(bool on) {
  if (on == slave_) return;
  MultiMeter& m = MeterProcess();
  if (on) {
    // The analyser window takes the shared buffers: the meter's own capture ends first.
    StopMeasurement();
    slave_ = true;
    // LCR parameters cannot be read from a spectrum, so the meter falls back to Voltage.
    if (m.LcrMode()) m.SetParameter(kMeterVoltage);
    FillUnits();
    setWindowTitle(kSlaveCaption);
    ticks_->SetInterval(kSlaveTickMs);
    ticks_->Start();
  } else {
    // Leaving slave mode stops the ticks without restarting the own meter; the user starts it
    // again.
    slave_ = false;
    ticks_->Stop();
    setWindowTitle(kCaption);
  }
  UpdateControls();
  ShowReadings();
  RefreshStatus();
}

// ---- tool bar ---------------------------------------------------------------------------------

void TLevMetForm::StartButtonClick() {
  StartMeasurement();
}

void TLevMetForm::StopButtonClick() {
  StopMeasurement();
}

void TLevMetForm::StopLoop() {
  // In slave mode there is no own loop to stop.
  if (!slave_) StopMeasurement();
}

void TLevMetForm::MinButtonClick(bool down) {
  // Inside an MDI area the sub-window frame is what gets minimised; otherwise the form itself is.
  QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
  if (down) {
    // The mirror is created on first use and filled before it is shown.
    if (!disp_) disp_ = new TLevDispForm(this);
    ShowReadings();
    disp_->show();
    frame->showMinimized();
  } else {
    if (disp_) {
      disp_->close();
      disp_->deleteLater();
      // Cleared so that ShowReadings stops writing to the mirror being deleted.
      disp_ = nullptr;
    }
    frame->showNormal();
  }
}

void TLevMetForm::AllButtonClick(bool down) {
  all_panel_->setVisible(down);
}

void TLevMetForm::ParamCBChange(int index) {
  MultiMeter& m = MeterProcess();
  const bool was_lcr = m.LcrMode();
  // Two choices are refused and the box reset to the current parameter: LCR parameters in slave
  // mode, and any index SetParameter rejects, such as the separator.
  if ((slave_ && IsLcrParameter(index)) || !m.SetParameter(index)) {
    const QSignalBlocker block(param_cb_);
    param_cb_->setCurrentIndex(m.Parameter());
    return;
  }
  FillUnits();
  // Crossing between LCR and spectrum parameters while running, e.g. Voltage to Resistance,
  // restarts so that Start picks the other engine.
  if (m.IsRunning() && was_lcr != m.LcrMode()) Restart();
  UpdateControls();
  ShowReadings();
}

void TLevMetForm::UnitCBChange(int index) {
  MultiMeter& m = MeterProcess();
  const auto offered = MeterUnitsOffered(m.Parameter());
  // The index is checked against the offered list, so an out-of-range index changes nothing.
  if (index < 0 || index >= static_cast<int>(offered.size())) return;
  m.SetUnit(offered[static_cast<std::size_t>(index)]);
  FillUnits();
  ShowReadings();
}

void TLevMetForm::CaptureButtonClick() {
  MultiMeter& m = MeterProcess();
  // A capture needs live readings and applies only to pressure (microphone sensitivity) or voltage
  // (reference level).
  if (!Measuring() || m.LcrMode()) return;
  const char* question = nullptr;
  if (m.Parameter() == kMeterPressure) {
    question = "You are about to change Microphone Sensitivity ! Continue?";
  } else if (m.Parameter() == kMeterVoltage) {
    question = "You are about to change Reference Level ! Continue?";
  } else {
    return;
  }
  if (ShowMessage(question, "WARNING", MsgButtons::YesNo) != MsgAnswer::Yes) return;
  // Nothing is set yet: the meter captures at its next tick.
  m.RequestCapture();
}

void TLevMetForm::ResetClick() {
  MultiMeter& m = MeterProcess();
  if (m.LcrMode()) return;
  m.ResetReference();
  // In slave mode the analyser window's relative reference is reset to 0 dB as well.
  if (slave_) Analyser().SetRelativeReference(0.0f);
  info_->setText(Q(m.ReferenceInfo()));
}

void TLevMetForm::ChCBChange(int index) {
  if (slave_) return;
  MeterProcess().SetChannel(static_cast<std::uint8_t>(index));
  Restart();
}

void TLevMetForm::IntCBChange(int index) {
  if (slave_) return;
  // Item 1 selects Fast and every other item Slow, matching the order of MeterIntegrationTexts.
  MeterProcess().SetIntegration(index == 1 ? kMeterFast : kMeterSlow);
  Restart();
}

void TLevMetForm::GenButtonClick(bool down) {
  gen_bar_->setVisible(down);
}

void TLevMetForm::SignalButtonClick(int signal, bool down) {
  // Unpressing a lit button stops the generator and clears the lights.
  if (!down) {
    StopGenerator();
    UpdateGeneratorButtons();
    MainRefreshLevels();
    return;
  }
  // The prompt appears only when nothing plays yet. Cancel restores the buttons to what is
  // actually playing.
  if (MainPromptOnPlay() && !GeneratorPlaying()) {
    const char* q = signal == kPink ? "Play the signal?" : "Start playing?";
    if (ShowMessage(q, "WARNING", MsgButtons::OkCancel) != MsgAnswer::Ok) {
      UpdateGeneratorButtons();
      return;
    }
  }
  // Whatever plays is stopped before the new signal starts.
  StopGenerator();
  const GeneratorState g = GeneratorSettings();
  switch (signal) {
    case kSin:
      PlaySine(g.Frequency, g.TimeOn, g.TimeOff);
      break;
    case kTwoSin:
      PlayTwoTone(g.Frequency, g.Frequency2, g.Level1, g.Level2);
      break;
    case kMls:
      PlayMls(g.MlsSize);
      break;
    case kWhite:
      PlayFile(DataPath("signal/WHITE.SIG").string());
      break;
    case kPink:
      PlayFile(DataPath("signal/PINK16384.SIG").string());
      break;
    case kFile: {
      FileDialogRequest r;
      r.title = "Play a Signal File";
      r.filter = "Signal files (*.sig)";
      r.directory = DataPath("signal").string();
      r.default_ext = "sig";
      // A cancelled dialog plays nothing; the later update then leaves every button off.
      if (const auto path = Dialogs().FileName(r)) PlayFile(*path);
      break;
    }
    default:
      break;
  }
  UpdateGeneratorButtons();
  MainRefreshLevels();
}

void TLevMetForm::LevelStep(float db) {
  BoardState& b = Board();
  // The board's output level is stepped by `db`, stored back and applied to the hardware.
  b.OutputLevel = SteppedOutputLevel(b.OutputLevel, db);
  SetOutputLevel(b.OutputLevel);
  MainRefreshLevels();
}

// ---- main-window commands ---------------------------------------------------------------------

void TLevMetForm::LevelsChanged() {
  UpdateGeneratorButtons();
}

void TLevMetForm::AutoscaleChanged() {
  TakeAppSwitches();
}

void TLevMetForm::HardwareChanged() {
  // Another window used the board: a running meter starts again on it.
  if (!slave_) Restart();
}

void TLevMetForm::SetCompactLayout(bool on) {
  // Compact layout disables both toolbars and hides the status bar.
  toolbar_->setEnabled(!on);
  gen_bar_->setEnabled(!on);
  ShowStatusBar(status_, !on);
}

bool TLevMetForm::HoldsMeasurement() const {
  return MeterProcess().HasReading();
}

bool TLevMetForm::IsMeasuring() const {
  return Measuring();
}

std::vector<AnalysisCommand> TLevMetForm::AnalysisCommands() {
  const bool running = MeterProcess().IsRunning();
  std::vector<AnalysisCommand> c;
  // Go is offered only for an idle own meter and Stop only for a running one; neither is offered
  // in slave mode.
  c.push_back({"&Go", "G", false, false, !slave_ && !running, [this] { StartButtonClick(); }});
  c.push_back({"S&top", "T", false, false, !slave_ && running, [this] { StopButtonClick(); }});
  return c;
}

bool TLevMetForm::ShowView(const std::string& name) {
  if (name != "all") return false;
  // setChecked does not emit `clicked`, so the panel is shown by calling the handler directly.
  Button("AllButton")->setChecked(true);
  AllButtonClick(true);
  return true;
}

void TLevMetForm::OpenFile(const std::string& path) {
  MultiMeter& m = MeterProcess();
  // The measurement stops before the file replaces settings and readings.
  StopMeasurement();
  ShowingFileErrors([&] { OpenMetFile(m, path, &MeterNotes()); });
  // A file holding an LCR parameter falls back to Voltage while the meter is a slave.
  if (slave_ && m.LcrMode()) m.SetParameter(kMeterVoltage);
  FillUnits();
  UpdateControls();
  ShowReadings();
  RefreshStatus();
}

void TLevMetForm::SaveFile(const std::string& path) {
  MultiMeter& m = MeterProcess();
  ShowingFileErrors([&] { SaveMetFile(m, path, MeterNotes()); });
  RefreshStatus();
}

void TLevMetForm::ExportText(const TextExport& e) {
  const MultiMeter& m = MeterProcess();
  ShowingFileErrors([&] { ExportMeterText(m.settings, m.Readings, e.path); });
}

void TLevMetForm::SetComment(const std::string& text) {
  // Only the comment text changes; the recorded data origin is kept.
  MeterNotes() = NotesKeepingOrigin(MeterNotes(), NotesText(text));
  RefreshStatus();
}

void TLevMetForm::closeEvent(QCloseEvent* e) {
  // Closing ends the measurement and the floating mirror with the window.
  StopMeasurement();
  if (disp_) disp_->close();
  e->accept();
}

}  // namespace vorn
