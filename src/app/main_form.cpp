#include "app/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <filesystem>

#include "app/app_icons.h"
#include "app/autofile.h"
#include "app/gen_input_form.h"
#include "app/mic_dlg.h"
#include "app/progress_form.h"
#include "app/splash_form.h"
#include "app/window_registry.h"
#include "files/data_root.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/model/colour_scheme.h"
#include "hardware/generator.h"

namespace vorn {

namespace {

constexpr const char* kCaption = "VORN - ELECTRICAL & ACOUSTICAL TESTS";
constexpr const char* kLabCaption = " \u2014 VIRTUAL LAB (simulated hardware)";
constexpr const char* kAllFilesFilter =
    "All VORN measurement files (*.mls *.mlsi *.fft *.met *.wtf *.sin *.sini *.sml)";
constexpr const char* kBoxNotRespondingText = "The VORN Box is not responding";
constexpr const char* kCalibrationWarning =
    "The procedure will take several minutes.\r\nLeave input and output NOT connected\r\n"
    "Do you want to proceed?";

MeasurementWindow* AsMeasurement(QMdiSubWindow* sub) {
  return sub ? dynamic_cast<MeasurementWindow*>(sub->widget()) : nullptr;
}

// The open dialog's filter for the active window, followed by the "All" entry.
std::string OpenFilter(const MeasurementWindow* w) {
  std::string own;
  if (w) {
    switch (w->Kind()) {
      case Technique::MultiMeter:
        own = "Multi-meter files (*.met)";
        break;
      case Technique::Fft:
        own = "FFT files (*.fft);;RTA files (VORN 4) (*.rta)";
        break;
      case Technique::Waterfall:
        own = "Waterfall files (*.wtf)";
        break;
      case Technique::ThieleSmall:
        own = "T&S parameters files (*.sml)";
        break;
      case Technique::Mls:
        own = "MLS files (*.mls *.mlsi)";
        break;
      case Technique::Sinusoidal:
        own = "Sinusoidal files (*.sin *.sini);;Sinusoidal files (Vorn 4) (*.frs *.imp)";
        break;
    }
  }
  return own.empty() ? kAllFilesFilter : own + ";;" + kAllFilesFilter;
}

std::string OpenDefaultExt(const MeasurementWindow* w) {
  if (!w) return "mls";
  switch (w->Kind()) {
    case Technique::MultiMeter:
      return "met";
    case Technique::Fft:
      return "fft";
    case Technique::Waterfall:
      return "wtf";
    case Technique::ThieleSmall:
      return "sml";
    case Technique::Mls:
      return "mls";
    case Technique::Sinusoidal:
      return "sin";
  }
  return "mls";
}

struct SaveChoice {
  std::string filter;
  std::string ext;
};

SaveChoice SaveFilter(const MeasurementWindow& w) {
  switch (w.Kind()) {
    case Technique::MultiMeter:
      return {"Multi-meter files (*.met)", "met"};
    case Technique::Fft:
      return {"FFT files (*.fft)", "fft"};
    case Technique::Waterfall:
      return {"Waterfall files (*.wtf)", "wtf"};
    case Technique::ThieleSmall:
      return {"T&S Parameters files (*.sml)", "sml"};
    case Technique::Mls:
      return w.ImpedanceMode() ? SaveChoice{"MLS Impedance files (*.mlsi)", "mlsi"}
                               : SaveChoice{"MLS Response files (*.mls)", "mls"};
    case Technique::Sinusoidal:
      return w.ImpedanceMode() ? SaveChoice{"Sinusoidal Impedance files (*.sini)", "sini"}
                               : SaveChoice{"Sinusoidal Response files (*.sin)", "sin"};
  }
  return {};
}

QKeySequence TechniqueKey(Technique t) {
  switch (t) {
    case Technique::Mls:
      return QKeySequence(Qt::CTRL | Qt::Key_M);
    case Technique::Waterfall:
      return QKeySequence(Qt::CTRL | Qt::Key_W);
    case Technique::Fft:
      return QKeySequence(Qt::CTRL | Qt::Key_F);
    case Technique::Sinusoidal:
      return QKeySequence(Qt::CTRL | Qt::Key_S);
    case Technique::MultiMeter:
      return QKeySequence(Qt::Key_F4);
    case Technique::ThieleSmall:
      return QKeySequence(Qt::CTRL | Qt::Key_T);
  }
  return {};
}

QString TechniqueObjectName(Technique t) {
  return QStringLiteral("technique_") + TechniqueIcon(t);
}

}  // namespace

TMainForm::TMainForm(const HardwareStart& hardware, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("TMainForm"));
  InitAppResources();
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MdiArea"));
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { RefreshMenu(); });

  box_timer_ = new QTimer(this);
  box_timer_->setInterval(5000);
  connect(box_timer_, &QTimer::timeout, this, &TMainForm::BoxWatchTick);

  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();
  progress_ = new TProgressForm(this);

  StartUp(hardware);
  hw_.OnGeneratorChange([this](bool) { UpdateGeneratorButton(); });
  InstallGeneratorForm(this);
  SetMainFrame(this);
  qApp->installEventFilter(this);
}

TMainForm::~TMainForm() {
  qApp->removeEventFilter(this);
  SetGeneratorForm(nullptr);
  // The children go before this window's members: no more activation callbacks.
  disconnect(mdi_, nullptr, this, nullptr);
  mdi_->closeAllSubWindows();
  Shutdown();
  if (MainFrame() == this) SetMainFrame(nullptr);
}

QAction* TMainForm::MakeAction(const QString& name, const QString& text, const QString& icon,
                               const QKeySequence& key, bool checkable) {
  auto* a = new QAction(text, this);
  a->setObjectName(name);
  if (!icon.isEmpty()) a->setIcon(AppIcon(icon));
  if (!key.isEmpty()) a->setShortcut(key);
  a->setCheckable(checkable);
  actions_[name] = a;
  return a;
}

QAction* TMainForm::Action(const QString& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void TMainForm::BuildActions() {
  // File.
  connect(MakeAction("open", "&Open", "open", Qt::Key_F3), &QAction::triggered, this,
          &TMainForm::FileOpen);
  MakeAction("import", "Import", "import", QKeySequence(Qt::SHIFT | Qt::Key_F3));
  connect(MakeAction("saveas", "&Save As", "save", Qt::Key_F2), &QAction::triggered, this,
          &TMainForm::FileSaveAs);
  MakeAction("autosave", "&Autosave ...", "autosave", QKeySequence(Qt::ALT | Qt::Key_F2));
  MakeAction("notes", "&Notes", "notes");
  MakeAction("export_data", "&Data", "export", QKeySequence(Qt::SHIFT | Qt::Key_F2));
  MakeAction("export_graphics", "&Graphics", "picture", QKeySequence(Qt::CTRL | Qt::Key_F2));
  MakeAction("print", "&Print", "print", QKeySequence(Qt::ALT | Qt::Key_P));
  connect(MakeAction("autoscale", "Autoscale", "autoscale", Qt::Key_F6, true), &QAction::toggled,
          this, &TMainForm::ToggleAutoscale);
  connect(MakeAction("calibration", "&Calibration", "calibration"), &QAction::triggered, this,
          &TMainForm::Calibration);
  MakeAction("setup", "Set&up", "setup");
  connect(MakeAction("exit", "E&xit", "exit"), &QAction::triggered, this, &QWidget::close);
  for (const char* later :
       {"import", "autosave", "notes", "export_data", "export_graphics", "print", "setup"}) {
    Action(later)->setEnabled(false);
  }
  Action("notes")->setToolTip("Notes about measurement");
  Action("print")->setToolTip("Print");
  Action("open")->setToolTip("Open");
  Action("saveas")->setToolTip("Save As");

  // Techniques.
  for (Technique t : kAllTechniques) {
    QAction* a =
        MakeAction(TechniqueObjectName(t), TechniqueMenuText(t), TechniqueIcon(t), TechniqueKey(t));
    a->setToolTip(TechniqueHint(t));
    a->setEnabled(MeasurementWindowFactory(t) != nullptr);
    connect(a, &QAction::triggered, this, [this, t] { OpenTechnique(t); });
  }

  // Controls.
  connect(MakeAction("kill_generator", "Kill Generator", "kill", Qt::Key_Escape),
          &QAction::triggered, this, &TMainForm::KillGenerator);
  connect(MakeAction("generate", "&Generate", "generator_off"), &QAction::triggered, this, [this] {
    if (!hw_.GeneratorOn()) GeneratorClick();
  });
  connect(
      MakeAction("level_up_fine", "Output Level +0.1dB", {}, QKeySequence(Qt::SHIFT | Qt::Key_F8)),
      &QAction::triggered, this, [this] { ChangeOutputLevel(0.1f); });
  connect(MakeAction("level_up", "Output Level +1dB", {}, Qt::Key_F8), &QAction::triggered, this,
          [this] { ChangeOutputLevel(1.0f); });
  connect(MakeAction("level_down", "Output Level -1dB", {}, Qt::Key_F7), &QAction::triggered, this,
          [this] { ChangeOutputLevel(-1.0f); });
  connect(MakeAction("level_down_fine", "Output Level -0.1dB", {},
                     QKeySequence(Qt::SHIFT | Qt::Key_F7)),
          &QAction::triggered, this, [this] { ChangeOutputLevel(-0.1f); });
  // The menu's "+10dB" raises the sensitivity: it lowers the full-scale index.
  connect(MakeAction("range_menu_up", "Input Full Scale +10dB", {}, Qt::Key_F10),
          &QAction::triggered, this, [this] { ChangeInputRange(-1); });
  connect(MakeAction("range_menu_down", "Input Full Scale -10dB", {}, Qt::Key_F9),
          &QAction::triggered, this, [this] { ChangeInputRange(+1); });
  // Toolbar twins: shift held makes the level buttons step by 0.1 dB.
  connect(MakeAction("level_button_up", "Increase Output Level", "level_up"), &QAction::triggered,
          this, [this] { ChangeOutputLevel(shift_held_ ? 0.1f : 1.0f); });
  connect(MakeAction("level_button_down", "Decrease Output Level", "level_down"),
          &QAction::triggered, this, [this] { ChangeOutputLevel(shift_held_ ? -0.1f : -1.0f); });
  connect(MakeAction("range_button_up", "Increase Input Full Scale Level", "range_up"),
          &QAction::triggered, this, [this] { ChangeInputRange(+1); });
  connect(MakeAction("range_button_down", "Decrease Input Full Scale Level", "range_down"),
          &QAction::triggered, this, [this] { ChangeInputRange(-1); });
  connect(MakeAction("loop_a", "Ch &A In Out Loop", "loop_a", {}, true), &QAction::triggered, this,
          [this](bool on) { SetLoop(0, on); });
  connect(MakeAction("loop_b", "Ch &B In Out Loop", "loop_b", {}, true), &QAction::triggered, this,
          [this](bool on) { SetLoop(1, on); });
  Action("loop_a")->setToolTip("Channel A In Out Loop");
  Action("loop_b")->setToolTip("Channel B In Out Loop");
  connect(MakeAction("autorange", "&Input Autorange", "autorange", {}, true), &QAction::triggered,
          this, &TMainForm::SetAutorange);
  Action("autorange")->setToolTip("Input Gain AutoRange");
  connect(MakeAction("mic_power", "Mic Power Supply", "mic_off", QKeySequence(Qt::CTRL | Qt::Key_P),
                     true),
          &QAction::triggered, this, &TMainForm::SetMicPower);
  connect(MakeAction("mic_settings", "Mic Settings", "microphone",
                     QKeySequence(Qt::SHIFT | Qt::Key_F1)),
          &QAction::triggered, this, [this] { ExecMicDialog(this); });
  MakeAction("external_hardware", "External Hardware", "hardware",
             QKeySequence(Qt::SHIFT | Qt::Key_F4));
  Action("external_hardware")->setToolTip("External Hardware Control");
  Action("external_hardware")->setEnabled(false);

  // Generator drop-down.
  const std::pair<const char*, SignalKind> kinds[] = {{"&Sin", SignalKind::Sine},
                                                      {"&TwoSin", SignalKind::TwoTone},
                                                      {"&Mls", SignalKind::Mls},
                                                      {"&File", SignalKind::File}};
  for (const auto& [text, kind] : kinds) {
    QAction* a =
        MakeAction(QStringLiteral("generator_") + QString(text).remove('&').toLower(), text);
    connect(a, &QAction::triggered, this, [this, k = kind] {
      if (!hw_.EditGenerator(static_cast<int>(k))) return;
      UpdateGeneratorButton();
      if (auto* w = AsMeasurement(windows_[Technique::MultiMeter])) {
        w->HandleMessage(WM_LEVELS_REFRESH, 0, nullptr);
      }
    });
  }
  MakeAction("prompt_on_play", "PromptOnPlay", {}, {}, true);

  // Window.
  connect(MakeAction("tile", "&Tile", "tile"), &QAction::triggered, this,
          [this] { mdi_->tileSubWindows(); });
  connect(MakeAction("cascade", "&Cascade", "cascade"), &QAction::triggered, this,
          [this] { mdi_->cascadeSubWindows(); });

  // Help: the manual viewer is not part of this build; About is.
  MakeAction("help", "VORN &Help", "help", Qt::Key_F1)->setEnabled(false);
  MakeAction("contents", "&Contents")->setEnabled(false);
  connect(MakeAction("about", "&About"), &QAction::triggered, this, [this] {
    TSplashForm about(this);
    about.exec();
  });
}

void TMainForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("FileMenu");
  file->addAction(Action("open"));
  file->addAction(Action("import"));
  file->addAction(Action("saveas"));
  file->addAction(Action("autosave"));
  file->addAction(Action("notes"));
  QMenu* exp = file->addMenu(AppIcon("export"), "&Export");
  exp->setObjectName("ExportMenu");
  exp->addAction(Action("export_data"));
  exp->addAction(Action("export_graphics"));
  exp->setEnabled(false);
  file->addAction(Action("print"));
  file->addSeparator();
  file->addAction(Action("autoscale"));
  file->addAction(Action("calibration"));
  file->addAction(Action("setup"));
  file->addSeparator();
  file->addAction(Action("exit"));

  analysis_menu_ = menuBar()->addMenu("&Analysis");
  analysis_menu_->setObjectName("AnalysisMenu");
  for (Technique t : kAllTechniques) {
    QAction* entry = Action(TechniqueObjectName(t));
    analysis_menu_->addAction(entry);
    technique_entries_[t] = entry;
    auto* sub = new QMenu(TechniqueMenuText(t), this);
    sub->setObjectName(QStringLiteral("submenu_") + TechniqueIcon(t));
    sub->setIcon(AppIcon(TechniqueIcon(t)));
    analysis_menu_->addMenu(sub)->setVisible(false);
    technique_menus_[t] = sub;
    // Check marks follow the window's buttons each time the submenu opens.
    connect(sub, &QMenu::aboutToShow, this, [this] { RefreshMenu(); });
  }

  QMenu* controls = menuBar()->addMenu("&Controls");
  controls->setObjectName("ControlsMenu");
  controls->addAction(Action("kill_generator"));
  controls->addAction(Action("generate"));
  controls->addSeparator();
  for (const char* name : {"level_up_fine", "level_up", "level_down", "level_down_fine"}) {
    controls->addAction(Action(name));
  }
  controls->addSeparator();
  controls->addAction(Action("range_menu_up"));
  controls->addAction(Action("range_menu_down"));
  controls->addSeparator();
  controls->addAction(Action("loop_a"));
  controls->addAction(Action("loop_b"));
  controls->addAction(Action("autorange"));
  controls->addAction(Action("mic_power"));
  controls->addAction(Action("mic_settings"));
  controls->addSeparator();
  controls->addAction(Action("external_hardware"));

  QMenu* window = menuBar()->addMenu("&Window");
  window->setObjectName("WindowMenu");
  window->addAction(Action("tile"));
  window->addAction(Action("cascade"));

  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("HelpMenu");
  help->addAction(Action("help"));
  help->addAction(Action("contents"));
  help->addSeparator();
  help->addAction(Action("about"));
}

void TMainForm::BuildToolBar() {
  QToolBar* bar = addToolBar("Main");
  bar->setObjectName("MainToolBar");
  bar->setMovable(false);
  bar->setIconSize(QSize(24, 24));
  bar->addAction(Action("open"));
  bar->addAction(Action("saveas"));
  bar->addAction(Action("notes"));
  bar->addAction(Action("print"));
  bar->addSeparator();
  for (Technique t : kAllTechniques) bar->addAction(Action(TechniqueObjectName(t)));
  bar->addSeparator();
  bar->addAction(Action("autoscale"));

  generator_button_ = new QToolButton(bar);
  generator_button_->setObjectName("GeneratorButton");
  generator_button_->setPopupMode(QToolButton::MenuButtonPopup);
  generator_button_->setIconSize(bar->iconSize());
  auto* gen_menu = new QMenu(generator_button_);
  gen_menu->setObjectName("GeneratorMenu");
  for (const char* name :
       {"generator_sin", "generator_twosin", "generator_mls", "generator_file"}) {
    gen_menu->addAction(Action(name));
  }
  gen_menu->addSeparator();
  gen_menu->addAction(Action("prompt_on_play"));
  generator_button_->setMenu(gen_menu);
  connect(generator_button_, &QToolButton::clicked, this, &TMainForm::GeneratorClick);
  bar->addWidget(generator_button_);
  bar->addSeparator();

  auto make_box = [bar](const QString& name, const QString& hint, const QString& text, int chars) {
    auto* box = new QLineEdit(text, bar);
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(chars, QChar('0'))) + 16);
    return box;
  };
  bar->addAction(Action("level_button_down"));
  output_box_ = make_box("OutputLevelBox", "Output Level", "0 dB", 8);
  bar->addWidget(output_box_);
  bar->addAction(Action("level_button_up"));
  bar->addSeparator();
  bar->addAction(Action("range_button_down"));
  input_box_ = make_box("InputLevelBox", "Input Full Scale Level", "0 dBV", 8);
  bar->addWidget(input_box_);
  bar->addAction(Action("range_button_up"));
  bar->addAction(Action("autorange"));
  bar->addSeparator();
  bar->addAction(Action("loop_a"));
  bar->addAction(Action("loop_b"));
  bar->addAction(Action("mic_power"));
  bar->addAction(Action("mic_settings"));
  bar->addAction(Action("external_hardware"));
  bar->addSeparator();
  temperature_box_ = make_box("TemperatureBox", "Internal Temperature", "0 \u00b0C", 8);
  bar->addWidget(temperature_box_);
}

void TMainForm::BuildStatusBar() {
  status_text_ = new QLabel(this);
  status_text_->setObjectName("StatusText");
  statusBar()->addWidget(status_text_, 1);
  hardware_badge_ = new QLabel(this);
  hardware_badge_->setObjectName("HardwareBadge");
  hardware_badge_->setContentsMargins(8, 0, 8, 0);
  statusBar()->addPermanentWidget(hardware_badge_);
  lab_badge_ = new QLabel(QStringLiteral("  VIRTUAL LAB  "), this);
  lab_badge_->setObjectName("VirtualLabBadge");
  lab_badge_->setToolTip(
      "The virtual lab simulates the board: results are not measurements of real devices");
  lab_badge_->setStyleSheet(
      "QLabel { background: #d97706; color: white; font-weight: bold; border-radius: 3px; }");
  lab_badge_->setVisible(false);
  statusBar()->addPermanentWidget(lab_badge_);
}

void TMainForm::StartUp(const HardwareStart& hardware) {
  // Setup files first; a missing or damaged file leaves the defaults.
  LoadSetup();
  SetupRecord& setup = Setup();
  last_folder_ = setup.general.data_folder;
  output_level_ = std::clamp(setup.output_level, kMinOutputLevel, kMaxOutputLevel);
  input_range_ = std::clamp(static_cast<int>(setup.input_range), kMinInputRange, kMaxInputRange);
  // Presence test, devices opened at 48000 Hz; any failure means no-hardware mode.
  hw_.Start(hardware, input_range_, output_level_);
  mic_power_ = hw_.MicPower();

  if (hw_.Present()) {
    EnableTimer(true);
    BoxWatchTick();
  }
  // Saved input full scale, output level and microphone power.
  hw_.ApplyInputRange(input_range_);
  hw_.ApplyOutputLevel(output_level_);
  hw_.SetMicPower(mic_power_);

  UpdateCaption();
  const GeneralSettings& g = setup.general;
  if (g.window_state != 2 && g.window_width > 0 && g.window_height > 0) {
    QRect r(g.window_left, g.window_top, g.window_width, g.window_height);
    // A saved position on a screen that is no longer there would hide the window.
    if (QScreen* s = QGuiApplication::screenAt(r.center())) {
      setGeometry(r.intersected(s->availableGeometry()));
    } else {
      resize(g.window_width, g.window_height);
    }
  } else {
    resize(1200, 780);
  }
  if (g.window_state == 2) setWindowState(windowState() | Qt::WindowMaximized);
  // Saved box switch state is applied by the hardware start; then colours and widths.
  ApplyColourScheme(setup.colour_sets, static_cast<std::size_t>(g.active_scheme));
  ApplyLineWidths(g.screen_line_width, g.print_line_width);
  // The generator's file signal starts as the stock sweep.
  GeneratorSettings().file_path = DataPath("signal/ALL4096.SIG").string();
  Action("prompt_on_play")->setChecked(g.prompt_on_play);

  hardware_badge_->setText(hw_.Present() ? QString() : QStringLiteral("No hardware"));
  hardware_badge_->setToolTip(
      hw_.Present() ? QString()
                    : QStringLiteral("Hardware is not present (error code %1): files can be "
                                     "opened and saved; measurements return the played signal")
                          .arg(hw_.ErrorCode()));
  hardware_badge_->setVisible(!hw_.Present());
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

void TMainForm::UpdateCaption() {
  QString caption = kCaption;
  if (hw_.VirtualLab()) caption += kLabCaption;
  setWindowTitle(caption);
}

void TMainForm::ShowStatus(const QString& text) {
  status_text_->setText(text);
}

// ---- messages -------------------------------------------------------------------------

void TMainForm::SendToMain(int message, int wparam) {
  switch (message) {
    case WM_LEVELS_REFRESH:
      RefreshLevels();
      break;
    case WM_HW_CHANGED:
      HardwareChanged();
      break;
    case WM_TIMER_ENABLE:
      EnableTimer(wparam != 0);
      break;
    case WM_MENU_REFRESH:
      RefreshMenu();
      break;
    case WM_RESTORE_INSTANCE:
      RestoreInstance();
      break;
    case WM_OPEN_AUTOFILE:
      OpenAutoFile();
      break;
    default:
      break;
  }
}

bool TMainForm::PromptOnPlay() const {
  return Action("prompt_on_play")->isChecked();
}

void TMainForm::ShowProgress(int percent, const std::string& title) {
  progress_->ShowProgress(percent, QString::fromStdString(title));
}

void TMainForm::RefreshLevels() {
  // Autoranging and the calibrations change the board behind the controls' back.
  input_range_ = std::clamp(hw_.CurrentInputRange(), kMinInputRange, kMaxInputRange);
  output_level_ = std::clamp(hw_.CurrentOutputLevel(), kMinOutputLevel, kMaxOutputLevel);
  mic_power_ = hw_.Present() ? hw_.MicPower() : mic_power_;
  output_box_->setText(QString::fromStdString(OutputLevelText(output_level_)));
  input_box_->setText(QString::fromStdString(InputRangeText(input_range_)));
  QAction* mic = Action("mic_power");
  mic->setChecked(mic_power_);
  mic->setIcon(AppIcon(mic_power_ ? "mic_on" : "mic_off"));
  Action("autoscale")->setChecked(autoscale_);
  Action("autorange")->setChecked(autorange_);
  Action("loop_a")->setChecked(loop_a_);
  Action("loop_b")->setChecked(loop_b_);
  UpdateGeneratorButton();
}

void TMainForm::HardwareChanged() {
  for (Technique t : {Technique::Fft, Technique::MultiMeter}) {
    if (auto* w = AsMeasurement(windows_[t])) w->HandleMessage(WM_HW_CHANGED, 0, nullptr);
  }
}

void TMainForm::EnableTimer(bool on) {
  timer_wanted_ = on;
  if (on && hw_.Present()) {
    box_timer_->start();
  } else {
    box_timer_->stop();
  }
}

bool TMainForm::BoxWatchRunning() const {
  return box_timer_->isActive();
}

void TMainForm::BoxWatchTick() {
  if (!hw_.Present()) return;
  const ShellHardware::WatchResult r = hw_.WatchTick();
  temperature_box_->setText(QString::fromStdString(r.temperature));
  if (r.show_not_responding) {
    ShowStatus(kBoxNotRespondingText);
    ShowMessage(kBoxNotRespondingText, "WARNING");
  }
  // The box came back: the watch re-applied range, level, loops and microphone power.
  if (r.reconnected) ShowStatus("The VORN Box answers again");
}

void TMainForm::RefreshMenu() {
  QMdiSubWindow* active = mdi_->activeSubWindow();
  MeasurementWindow* w = AsMeasurement(active);
  for (Technique t : kAllTechniques) {
    const bool mine = w && w->Kind() == t;
    technique_entries_[t]->setVisible(!mine);
    technique_entries_[t]->setEnabled(MeasurementWindowFactory(t) != nullptr);
    QMenu* sub = technique_menus_[t];
    sub->menuAction()->setVisible(mine);
    // Shortcuts of every other window's commands go away with their actions.
    if (!mine) {
      sub->clear();
      continue;
    }
    sub->clear();
    for (AnalysisCommand& c : w->AnalysisCommands()) {
      QAction* a = sub->addAction(QString::fromStdString(c.text));
      a->setObjectName(QStringLiteral("cmd_") + QString::fromStdString(c.text).remove('&'));
      a->setCheckable(c.checkable);
      a->setChecked(c.checked);
      a->setEnabled(c.enabled);
      if (!c.key.empty()) a->setShortcut(QKeySequence(QString::fromStdString(c.key)));
      a->setShortcutContext(Qt::WindowShortcut);
      auto run = std::move(c.run);
      connect(a, &QAction::triggered, this, [run] {
        if (run) run();
      });
    }
  }
  Action("saveas")->setShortcut(Qt::Key_F2);
  Action("saveas")->setEnabled(w != nullptr);
  Action("calibration")->setEnabled(MeasurementWindowFactory(Technique::Mls) != nullptr);
}

// ---- file commands ----------------------------------------------------------------------

std::string TMainForm::LastDataFolder() const {
  if (!last_folder_.empty()) return last_folder_;
  return DataPath("data").string();
}

void TMainForm::RememberFolder(const std::string& path) {
  last_folder_ = std::filesystem::path(path).parent_path().string();
  Setup().general.data_folder = last_folder_.substr(0, 255);
}

void TMainForm::ForwardCommand(int code, const TWindowCommand& cmd) {
  if (MeasurementWindow* w = ActiveMeasurement()) w->HandleMessage(WM_WINDOW_COMMAND, code, &cmd);
}

void TMainForm::FileOpen() {
  MeasurementWindow* w = ActiveMeasurement();
  FileDialogRequest req;
  req.save = false;
  req.title = "Open";
  req.filter = OpenFilter(w);
  req.default_ext = OpenDefaultExt(w);
  req.directory = LastDataFolder();
  const auto path = Dialogs().FileName(req);
  if (!path) return;
  OpenFile(*path);
  RememberFolder(*path);
}

void TMainForm::FileSaveAs() {
  MeasurementWindow* w = ActiveMeasurement();
  if (!w || !w->HoldsMeasurement()) return;
  const SaveChoice choice = SaveFilter(*w);
  FileDialogRequest req;
  req.save = true;
  req.title = "Save As";
  req.filter = choice.filter;
  req.default_ext = choice.ext;
  req.directory = LastDataFolder();
  const auto path = Dialogs().FileName(req);
  if (!path) return;
  RememberFolder(*path);
  TWindowCommand cmd;
  TWindowCommand::SetText(cmd.Text1, *path);
  ForwardCommand(kCmdSave, cmd);
  ShowStatus(QStringLiteral("Saved %1").arg(QString::fromStdString(*path)));
}

bool TMainForm::OpenFile(const std::string& path) {
  pending_ = false;
  const std::optional<Technique> t = TechniqueForFile(path);
  bool opened = false;
  if (t) {
    if (QWidget* widget = OpenTechnique(*t)) {
      TWindowCommand cmd;
      TWindowCommand::SetText(cmd.Text1, path);
      if (auto* w = dynamic_cast<MeasurementWindow*>(widget)) {
        w->HandleMessage(WM_WINDOW_COMMAND, kCmdOpen, &cmd);
        opened = true;
        ShowStatus(QStringLiteral("Opened %1").arg(QString::fromStdString(path)));
      }
    } else {
      ShowMessage("The " + TechniqueMenuText(*t).replace("&&", "&").toStdString() +
                      " window is not available in this version, so \"" + path +
                      "\" cannot be opened.",
                  "INFO");
    }
  }
  RefreshMenu();
  return opened;
}

QWidget* TMainForm::TechniqueWindow(Technique t) const {
  auto it = windows_.find(t);
  return it != windows_.end() && it->second ? it->second->widget() : nullptr;
}

MeasurementWindow* TMainForm::ActiveMeasurement() const {
  return AsMeasurement(mdi_->activeSubWindow());
}

QWidget* TMainForm::OpenTechnique(Technique t) {
  QPointer<QMdiSubWindow>& sub = windows_[t];
  if (sub) {
    if (mdi_->activeSubWindow() != sub) {
      sub->showNormal();
      mdi_->setActiveSubWindow(sub);
    }
  } else {
    const WindowFactory* factory = MeasurementWindowFactory(t);
    if (!factory) return nullptr;
    QWidget* widget = (*factory)();
    if (!widget) return nullptr;
    sub = mdi_->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(AppIcon(TechniqueIcon(t)));
    sub->resize(mdi_->size() * 0.9);
    sub->show();
    mdi_->setActiveSubWindow(sub);
  }
  RefreshMenu();
  return sub->widget();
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

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  RefreshLevels();
  if (pending_) QMetaObject::invokeMethod(this, &TMainForm::OpenPendingFile, Qt::QueuedConnection);
}

void TMainForm::ToggleAutoscale(bool on) {
  autoscale_ = on;
  if (MeasurementWindow* w = ActiveMeasurement()) {
    w->HandleMessage(WM_AUTOSCALE_CHANGED, 0, nullptr);
  }
}

void TMainForm::Calibration() {
  SetAutorange(false);
  if (ShowMessage(kCalibrationWarning, "WARNING!", MsgButtons::OkCancel) != MsgAnswer::Ok) return;
  if (hw_.GeneratorOn()) {
    hw_.GeneratorOff();
    RefreshLevels();
  }
  Setup().output_level = output_level_;
  Setup().input_range = input_range_;
  try {
    SaveSetup();
  } catch (const std::exception& e) {
    ShowMessage(std::string("The general setup could not be saved: ") + e.what(), "ERROR");
  }
  // The MLS window owns its calibration procedure.
  QWidget* mls = OpenTechnique(Technique::Mls);
  if (auto* w = dynamic_cast<MeasurementWindow*>(mls)) w->RunCalibration();
  RefreshLevels();
}

// ---- controls ---------------------------------------------------------------------------

void TMainForm::ChangeOutputLevel(float delta) {
  output_level_ = StepOutputLevel(output_level_, delta);
  output_box_->setText(QString::fromStdString(OutputLevelText(output_level_)));
  hw_.ApplyOutputLevel(output_level_);
}

void TMainForm::ChangeInputRange(int delta) {
  input_range_ = StepInputRange(input_range_, delta);
  input_box_->setText(QString::fromStdString(InputRangeText(input_range_)));
  hw_.ApplyInputRange(input_range_);
}

void TMainForm::SetLoop(int channel, bool on) {
  (channel == 0 ? loop_a_ : loop_b_) = on;
  Action(channel == 0 ? "loop_a" : "loop_b")->setChecked(on);
  hw_.SetLoop(channel, on);
}

void TMainForm::SetAutorange(bool on) {
  autorange_ = on;
  Action("autorange")->setChecked(on);
}

void TMainForm::SetMicPower(bool on) {
  mic_power_ = on;
  hw_.SetMicPower(on);
  RefreshLevels();
}

void TMainForm::KillGenerator() {
  generator_kill_ = true;
  if (hw_.GeneratorOn()) hw_.GeneratorOff();
  UpdateGeneratorButton();
  if (auto* w = AsMeasurement(windows_[Technique::MultiMeter])) {
    w->HandleMessage(WM_LEVELS_REFRESH, 0, nullptr);
  }
}

void TMainForm::GeneratorClick() {
  if (hw_.GeneratorOn()) {
    hw_.GeneratorOff();
  } else {
    if (PromptOnPlay() &&
        ShowMessage("Start playing?", "WARNING", MsgButtons::OkCancel) != MsgAnswer::Ok) {
      UpdateGeneratorButton();
      return;
    }
    generator_kill_ = false;
    hw_.GeneratorStart();
  }
  UpdateGeneratorButton();
  if (auto* w = AsMeasurement(windows_[Technique::MultiMeter])) {
    w->HandleMessage(WM_LEVELS_REFRESH, 0, nullptr);
  }
}

void TMainForm::UpdateGeneratorButton() {
  const bool on = hw_.GeneratorOn();
  generator_button_->setIcon(AppIcon(on ? "generator_on" : "generator_off"));
  generator_button_->setToolTip(on ? "Generator ON" : "Generator OFF");
}

// ---- keys -------------------------------------------------------------------------------

bool TMainForm::ForwardArrowKey(int key_code) {
  QMdiSubWindow* active = mdi_->activeSubWindow();
  MeasurementWindow* w = AsMeasurement(active);
  if (!w) return false;
  TWindowCommand cmd;
  cmd.Choice = key_code;
  w->HandleMessage(WM_WINDOW_COMMAND, kCmdArrowKey, &cmd);
  return true;
}

void TMainForm::StopLoopOnInput(QObject* watched) {
  auto* widget = qobject_cast<QWidget*>(watched);
  QMdiSubWindow* active = mdi_->activeSubWindow();
  MeasurementWindow* w = AsMeasurement(active);
  if (!widget || !w || w->Kind() != Technique::Mls || !w->IsMeasuring()) return;
  if (QApplication::activeModalWidget() || !active->isAncestorOf(widget)) return;
  for (AnalysisCommand& c : w->AnalysisCommands()) {
    // Releasing the toggle ends the loop after the pass under way.
    if (c.text == "Loop" && c.checked && c.run) c.run();
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
  // A click taken by the graph never reaches the MLS window either. The loop button's own
  // click releases it already; stopping here as well would press it again.
  if (e->type() == QEvent::MouseButtonPress && watched->objectName() != "LoopTB") {
    StopLoopOnInput(watched);
  }
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease &&
      e->type() != QEvent::ShortcutOverride) {
    return QMainWindow::eventFilter(watched, e);
  }
  auto* key = static_cast<QKeyEvent*>(e);
  // A key that ends up as a shortcut or in a toolbar control never reaches the MLS
  // window itself; it still has to stop a running loop.
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
    StopLoopOnInput(watched);
  }
  if (e->type() == QEvent::ShortcutOverride) return false;
  if (key->key() == Qt::Key_Shift) {
    shift_held_ = e->type() == QEvent::KeyPress;
    return false;
  }
  if (e->type() != QEvent::KeyPress) return false;
  // Only keys typed into this window; dialogs keep their own arrow keys.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || QApplication::activeModalWidget()) return false;
  int code = 0;
  switch (key->key()) {
    case Qt::Key_Left:
      code = kKeyLeft;
      break;
    case Qt::Key_Up:
      code = kKeyUp;
      break;
    case Qt::Key_Right:
      code = kKeyRight;
      break;
    case Qt::Key_Down:
      code = kKeyDown;
      break;
    default:
      return false;
  }
  // An event that is not accepted travels up the parents and passes here again.
  if (e == last_key_event_ && last_key_receiver_) {
    bool propagated = false;
    for (QObject* p = last_key_receiver_->parent(); p && !propagated; p = p->parent()) {
      propagated = p == watched;
    }
    if (propagated) {
      last_key_receiver_ = watched;
      return code == kKeyUp || code == kKeyDown;
    }
  }
  if (!ForwardArrowKey(code)) return false;
  last_key_event_ = e;
  last_key_receiver_ = watched;
  return code == kKeyUp || code == kKeyDown;
}

// ---- shutdown ---------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* e) {
  // Measurement windows close first so that they write their temporary dumps.
  mdi_->closeAllSubWindows();
  if (!mdi_->subWindowList().isEmpty()) {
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
  GeneralSettings& g = setup.general;
  g.prompt_on_play = PromptOnPlay();
  g.window_state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
  if (!isMaximized()) {
    const QRect r = isMinimized() ? normalGeometry() : geometry();
    g.window_left = r.left();
    g.window_top = r.top();
    g.window_width = r.width();
    g.window_height = r.height();
  }
  g.data_folder = last_folder_.substr(0, 255);
  setup.output_level = output_level_;
  setup.input_range = input_range_;
  try {
    SaveSetup();
  } catch (const std::exception& e) {
    ShowMessage(std::string("The general setup could not be saved: ") + e.what(), "ERROR");
  }
  hw_.Shutdown();
}

}  // namespace vorn
