// The main window's actions, menus, toolbar and status bar.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/app_icons.h"
#include "app/main_form.h"
#include "app/mic_dlg.h"
#include "app/notes_dlg.h"
#include "app/splash_form.h"
#include "app/techniques.h"
#include "app/window_registry.h"
#include "hardware/generator.h"
#include "ui/technique_window.h"

namespace vorn {

namespace {

// context is both the help page key passed to ShowHelp and part of the action name
// "howto_<context>", which BuildMenus looks up, so each context must be unique.
struct HowToItem {
  const char* text;
  int context;
};
const std::vector<HowToItem>& HowToItems() {
  // Built once on first use; BuildActions and BuildMenus walk the same list, so the menu order is
  // the list order. "&&" puts a literal ampersand in the menu text.
  static const std::vector<HowToItem> items = {
      {"Understand the Basic Connections", 18000},
      {"Connect a microphone", 18100},
      {"Connect the Amplifier&&SwitchBox", 18200},
      {"Understand the Measurement Display", 18300},
      {"Measure Frequency Response", 18400},
      {"Program an MLS Process", 18500},
      {"Measure Impedance", 18600},
      {"Evaluate T&&S Parameters", 18700},
      {"Connect a turntable", 18800},
      {"Measure Polar Response", 18900},
  };
  return items;
}

// The project's own pages, opened in the desktop's browser.
struct WebItem {
  // name is the action's object name and its key in actions_; BuildMenus finds the action by it.
  const char* name;
  const char* text;
  const char* url;
};
const std::vector<WebItem>& WebItems() {
  static const std::vector<WebItem> items = {
      {"web_support", "&On Line Technical Support", "https://vornwin.org/support"},
      {"web_home", "VORN&win Home Page", "https://vornwin.org"},
      {"web_maker", "VORN &Maker's Home Page", "https://vornwin.org/about"},
  };
  return items;
}

// F1 while a dialog that names its help context is in front.
class HelpKeyFilter : public QObject {
 public:
  // Parented to the form, so it is deleted with it; BuildActions installs it on the whole
  // application.
  explicit HelpKeyFilter(TMainForm* form) : QObject(form), form_(form) {}
  // Accepting the ShortcutOverride keeps the application-wide F1 shortcut from firing, so the key
  // comes back as a KeyPress, and the help is shown once, on that KeyPress.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(e);
      QWidget* modal = QApplication::activeModalWidget();
      // Acts only on F1 in the modal window itself, and only when that window carries a
      // help_context property; F1 elsewhere falls through to the normal help action.
      if (k->key() == Qt::Key_F1 && modal && modal->property("help_context").isValid() &&
          watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == modal) {
        if (e->type() == QEvent::KeyPress) form_->ShowHelp(form_->ActiveHelpContext());
        e->accept();
        return true;
      }
    }
    return false;
  }

 private:
  TMainForm* form_;
};

// Gives "technique_<icon>"; BuildActions, BuildMenus, BuildToolBar and RefreshMenu build the same
// name, so each row needs its own icon name.
QString TechniqueActionName(const TechniqueRow& row) {
  return QStringLiteral("technique_") + row.icon;
}

}  // namespace

// The action is owned by the form and registered under its name; a second action made with the
// same name replaces the first in actions_. An empty icon or key is left unset.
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

// Gives nullptr for an unknown name. The Build methods dereference the result directly, so every
// name they use must already have been made by BuildActions, which must run first.
QAction* TMainForm::Action(const QString& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void TMainForm::BuildActions() {
  // File.
  connect(MakeAction("open", "&Open", "open", Qt::Key_F3), &QAction::triggered, this,
          &TMainForm::FileOpen);
  connect(MakeAction("import", "Import", "import", QKeySequence(Qt::SHIFT | Qt::Key_F3)),
          &QAction::triggered, this, &TMainForm::FileImport);
  connect(MakeAction("saveas", "&Save As", "save", Qt::Key_F2), &QAction::triggered, this,
          &TMainForm::FileSaveAs);
  connect(MakeAction("autosave", "&Autosave ...", "autosave", QKeySequence(Qt::ALT | Qt::Key_F2)),
          &QAction::triggered, this, &TMainForm::AutoSaveSettings);
  connect(MakeAction("notes", "&Notes", "notes"), &QAction::triggered, this, [this] {
    if (MeasurementWindow* w = ActiveMeasurement()) EditNotes(*w, this);
  });
  connect(MakeAction("export_data", "&Data", "export", QKeySequence(Qt::SHIFT | Qt::Key_F2)),
          &QAction::triggered, this, &TMainForm::ExportData);
  connect(
      MakeAction("export_graphics", "&Graphics", "picture", QKeySequence(Qt::CTRL | Qt::Key_F2)),
      &QAction::triggered, this, &TMainForm::ExportGraphics);
  connect(MakeAction("print", "&Print", "print", QKeySequence(Qt::ALT | Qt::Key_P)),
          &QAction::triggered, this, &TMainForm::PrintGraphs);
  connect(MakeAction("autoscale", "Autoscale", "autoscale", Qt::Key_F6, true), &QAction::toggled,
          this, &TMainForm::ToggleAutoscale);
  connect(MakeAction("calibration", "&Calibration", "calibration"), &QAction::triggered, this,
          &TMainForm::Calibration);
  connect(MakeAction("setup", "Set&up", "setup"), &QAction::triggered, this, &TMainForm::Options);
  connect(MakeAction("exit", "E&xit", "exit"), &QAction::triggered, this, &QWidget::close);
  // Notes starts disabled; RefreshMenu enables it while a measurement window is active.
  for (const char* later : {"notes"}) {
    Action(later)->setEnabled(false);
  }
  Action("notes")->setToolTip("Notes about measurement");
  Action("print")->setToolTip("Print");
  Action("open")->setToolTip("Open");
  Action("saveas")->setToolTip("Save As");

  // Techniques.
  for (const TechniqueRow& row : TechniqueRows()) {
    const Technique t = row.technique;
    QAction* a = MakeAction(TechniqueActionName(row), row.menu_text, row.icon, row.key);
    a->setToolTip(row.hint);
    // A technique with no window factory keeps its entry, greyed; RefreshMenu repeats this check
    // each time.
    a->setEnabled(MeasurementWindowFactory(t) != nullptr);
    connect(a, &QAction::triggered, this, [this, t] { OpenTechnique(t); });
  }

  // Controls.
  connect(MakeAction("kill_generator", "Kill Generator", "kill", Qt::Key_Escape),
          &QAction::triggered, this, &TMainForm::KillGenerator);
  // The menu entry only switches the generator on; unlike the toolbar button, it does nothing
  // while the generator already runs.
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
          this, [this] { ChangeOutputLevel(ShiftHeld() ? 0.1f : 1.0f); });
  connect(MakeAction("level_button_down", "Decrease Output Level", "level_down"),
          &QAction::triggered, this, [this] { ChangeOutputLevel(ShiftHeld() ? -0.1f : -1.0f); });
  // The toolbar's range buttons step the index in the opposite sense to the menu's:
  // range_button_up gives +1, while range_menu_up gives -1.
  connect(MakeAction("range_button_up", "Increase Input Full Scale Level", "range_up"),
          &QAction::triggered, this, [this] { ChangeInputRange(+1); });
  connect(MakeAction("range_button_down", "Decrease Input Full Scale Level", "range_down"),
          &QAction::triggered, this, [this] { ChangeInputRange(-1); });
  // triggered carries the new checked state, so the loop follows the action's check mark; 0 and 1
  // name channels A and B.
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
  connect(MakeAction("external_hardware", "External Hardware", "hardware",
                     QKeySequence(Qt::SHIFT | Qt::Key_F4)),
          &QAction::triggered, this, &TMainForm::ExternalHardwareControl);
  Action("external_hardware")->setToolTip("External Hardware Control");

  // Generator drop-down.
  const std::pair<const char*, SignalKind> kinds[] = {{"&Sin", SignalKind::Sine},
                                                      {"&TwoSin", SignalKind::TwoTone},
                                                      {"&Mls", SignalKind::Mls},
                                                      {"&File", SignalKind::File}};
  // Names come from the text without "&", lowercased: "&TwoSin" gives "generator_twosin", the name
  // BuildToolBar looks up.
  for (const auto& [text, kind] : kinds) {
    QAction* a =
        MakeAction(QStringLiteral("generator_") + QString(text).remove('&').toLower(), text);
    connect(a, &QAction::triggered, this, [this, k = kind] {
      // When EditGenerator returns false, neither the button nor the multimeter window is updated.
      if (!hw_.EditGenerator(static_cast<int>(k))) return;
      UpdateGeneratorButton();
      if (MeasurementWindow* w = MeasurementOf(Technique::MultiMeter)) w->LevelsChanged();
    });
  }
  // Nothing is connected here; the action only holds a checked state and sits in the generator
  // menu.
  MakeAction("prompt_on_play", "PromptOnPlay", {}, {}, true);

  // Window.
  connect(MakeAction("tile", "&Tile", "tile"), &QAction::triggered, this, &TMainForm::Tile);
  connect(MakeAction("cascade", "&Cascade", "cascade"), &QAction::triggered, this,
          [this] { mdi_->cascadeSubWindows(); });

  // Help: the manual at the page of the window in front, the How To pages, the web pages.
  connect(MakeAction("help", "VORN &Help", "help", Qt::Key_F1), &QAction::triggered, this,
          [this] { ShowHelp(ActiveHelpContext()); });
  // Application-wide, so F1 also works from windows other than the main one; HelpKeyFilter takes
  // it over for dialogs that name a context.
  Action("help")->setShortcutContext(Qt::ApplicationShortcut);
  connect(MakeAction("contents", "&Contents"), &QAction::triggered, this, [this] { ShowHelp(10); });
  for (const HowToItem& item : HowToItems()) {
    connect(MakeAction(QStringLiteral("howto_%1").arg(item.context), item.text),
            &QAction::triggered, this, [this, c = item.context] { ShowHelp(c); });
  }
  for (const WebItem& item : WebItems()) {
    // The URL is a pointer to a string literal in the static table, so the captured pointer stays
    // valid for the program's life.
    connect(MakeAction(item.name, item.text), &QAction::triggered, this,
            [url = item.url] { QDesktopServices::openUrl(QUrl(url)); });
  }
  // F1 in a dialog shows the dialog's own page.
  qApp->installEventFilter(new HelpKeyFilter(this));
  connect(MakeAction("about", "&About"), &QAction::triggered, this, [this] {
    // The splash form is reused as a modal About box and deleted when the lambda returns.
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
  file->addAction(Action("print"));
  file->addSeparator();
  file->addAction(Action("autoscale"));
  file->addAction(Action("calibration"));
  file->addAction(Action("setup"));
  file->addSeparator();
  file->addAction(Action("exit"));

  analysis_menu_ = menuBar()->addMenu("&Analysis");
  analysis_menu_->setObjectName("AnalysisMenu");
  // Each technique gets a plain entry and a hidden submenu of the same text and icon; RefreshMenu
  // swaps the two, so the active window's kind shows its submenu in place of its entry.
  for (const TechniqueRow& row : TechniqueRows()) {
    QAction* entry = Action(TechniqueActionName(row));
    analysis_menu_->addAction(entry);
    technique_entries_[row.technique] = entry;
    auto* sub = new QMenu(row.menu_text, this);
    sub->setObjectName(QStringLiteral("submenu_") + row.icon);
    sub->setIcon(AppIcon(row.icon));
    // addMenu returns the submenu's action in the menu bar; hiding that action hides the submenu
    // until RefreshMenu shows it.
    analysis_menu_->addMenu(sub)->setVisible(false);
    technique_menus_[row.technique] = sub;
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
  QMenu* how_to = help->addMenu("How To ....");
  how_to->setObjectName("HowToMenu");
  for (const HowToItem& item : HowToItems()) {
    how_to->addAction(Action(QStringLiteral("howto_%1").arg(item.context)));
  }
  help->addSeparator();
  for (const WebItem& item : WebItems()) help->addAction(Action(item.name));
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
  for (const TechniqueRow& row : TechniqueRows()) bar->addAction(Action(TechniqueActionName(row)));
  bar->addSeparator();
  bar->addAction(Action("autoscale"));

  // MenuButtonPopup splits the button: the main part calls GeneratorClick, the arrow opens the
  // signal kinds and PromptOnPlay.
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

  // The width fits chars zeros plus 16 pixels of margin. The boxes are read-only and take no
  // focus, so clicking them never moves keyboard focus away from a measurement window.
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
  // The stretch of 1 gives the text all free width, while the permanent badges stay at the right
  // end.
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
  // The lab badge starts hidden; this method never shows it.
  lab_badge_->setVisible(false);
  statusBar()->addPermanentWidget(lab_badge_);
}

// Rebuilds the Analysis menu from the active window each time a submenu opens. Entry visibility,
// the submenu commands and the enabled file actions are all derived from the window in front, or
// from none.
void TMainForm::RefreshMenu() {
  MeasurementWindow* w = ActiveMeasurement();
  for (const TechniqueRow& row : TechniqueRows()) {
    const Technique t = row.technique;
    const bool mine = w && w->Kind() == t;
    technique_entries_[t]->setVisible(!mine);
    technique_entries_[t]->setEnabled(MeasurementWindowFactory(t) != nullptr);
    QMenu* sub = technique_menus_[t];
    sub->menuAction()->setVisible(mine);
    // Shortcuts of every other window's commands go away with their actions.
    if (!mine) {
      // clear deletes the actions the menu created, and their shortcuts go with them, so only the
      // active window's commands keep their keys.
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
      // WindowShortcut keeps a command's key live only while the main window is active.
      a->setShortcutContext(Qt::WindowShortcut);
      // run is moved out of the command into the lambda; a command without one yields an action
      // that does nothing when triggered.
      auto run = std::move(c.run);
      connect(a, &QAction::triggered, this, [run] {
        if (run) run();
      });
    }
  }
  Action("saveas")->setShortcut(Qt::Key_F2);
  Action("saveas")->setEnabled(w != nullptr);
  // With no active window every file action that needs a row is disabled; otherwise the row's
  // flags decide import, data export and picture export.
  const TechniqueRow* active = w ? &RowOf(w->Kind()) : nullptr;
  Action("import")->setEnabled(active && active->imports_text);
  Action("export_data")->setEnabled(active && !active->export_items.empty());
  Action("export_graphics")->setEnabled(active && active->exports_pictures);
  Action("print")->setEnabled(w != nullptr);
  Action("notes")->setEnabled(w != nullptr);
  // Calibration depends only on whether an MLS window can be made, not on the window in front.
  Action("calibration")->setEnabled(MeasurementWindowFactory(Technique::Mls) != nullptr);
}

}  // namespace vorn
