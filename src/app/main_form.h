#pragma once
// TMainForm: the program's main window. An MDI frame whose children are the measurement
// windows; it owns the global controls of the measurement hardware (output level, input
// full scale, autorange, loops, microphone power, generator), the File, Analysis,
// Controls, Window and Help menus and the toolbar, and it forwards file, export and key
// commands to the active measurement window through its typed operations.

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/levels.h"
#include "app/shell_hardware.h"
#include "files/window_messages.h"

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolButton;

namespace vorn {

class KeyRouter;
class MeasurementWindow;
class THelpForm;
class TProgressForm;

// The class is split by job over main_form.cpp (the frame, its messages and its
// measurement windows), main_actions.cpp (actions, menus, toolbar), main_controls.cpp
// (the Controls menu), main_files.cpp (file commands) and main_lifecycle.cpp (start-up and
// shutdown); keys and clicks are watched by KeyRouter.
class TMainForm : public QMainWindow, public MainFrameLink {
  Q_OBJECT
 public:
  // Runs the start-up: reads the setups, starts the hardware (`hardware` chooses the
  // backend and the virtual lab's device), applies levels, caption, geometry and colours.
  explicit TMainForm(const HardwareStart& hardware = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // MainFrameLink
  void RefreshLevels() override;
  void HardwareUsed() override;
  void EnableBoxWatch(bool on) override;
  void RefreshMenu() override;
  bool PromptOnPlay() const override;
  bool AutoscaleOn() const override { return autoscale_; }
  bool AutorangeOn() const override { return autorange_; }
  void SetAutorangeOn(bool on) override { SetAutorange(on); }
  void ShowProgress(int percent, const std::string& title) override;

  // The file named at start (first instance) or handed over (later start); it is opened
  // once the window shows.
  void SetPendingFile(const std::string& path);
  // Reads TEMP/AutoFile.txt and opens the file named there (WM_OPEN_AUTOFILE).
  void OpenAutoFile();
  // Brings the window back from the minimized state and to the front (WM_RESTORE_INSTANCE).
  void RestoreInstance();

  // Dispatch by extension: shows or creates the technique's window and has it open the
  // file. False when no window reads the extension.
  bool OpenFile(const std::string& path);
  // Shows the technique's window, creating it when needed; nullptr when not available.
  MeasurementWindow* OpenTechnique(Technique t);
  QWidget* TechniqueWindow(Technique t) const;
  MeasurementWindow* MeasurementOf(Technique t) const;
  // The active measurement window, or nullptr.
  MeasurementWindow* ActiveMeasurement() const;
  QMdiArea* MdiArea() const { return mdi_; }

  // State shown by the controls (read by tests and the options window).
  float OutputLevel() const { return output_level_; }
  int InputRange() const { return input_range_; }
  bool Autorange() const { return autorange_; }
  bool Autoscale() const { return autoscale_; }
  bool LoopA() const { return loop_a_; }
  bool LoopB() const { return loop_b_; }
  bool MicPower() const { return mic_power_; }
  bool ShiftHeld() const;
  bool BoxWatchRunning() const;
  int HardwareErrorCode() const { return hw_.ErrorCode(); }
  ShellHardware& Hardware() { return hw_; }

  // The named action of a menu or toolbar item, found by its object name (tests, scripts).
  QAction* Action(const QString& name) const;
  // The user manual at the page of help context `key` in the help window (created on first
  // use); "Help File Not Found!" when the manual is missing.
  void ShowHelp(int key);
  THelpForm* HelpWindow() const;
  // F1: the help context of the active window or dialog, else 5300.
  int ActiveHelpContext() const;
  // Runs one box-watch poll now (the timer does this every 5 s).
  void BoxWatchTick();
  // The box did not answer (the watch, or a control change): status line and warning.
  void ReportBoxNotResponding();
  // Window > Tile: the children side by side, each at least as large as it can be used.
  void Tile();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void StartUp(const HardwareStart& hardware);
  void Shutdown();

  QAction* MakeAction(const QString& name, const QString& text, const QString& icon = {},
                      const QKeySequence& key = {}, bool checkable = false);

  // File menu.
  void FileOpen();
  void FileSaveAs();
  void FileImport();
  void ExportData();
  void ExportGraphics();
  void PrintGraphs();
  // A save or open dialog of the file commands: `title`, `filter` and `ext` with an empty
  // name in the last data folder; the folder is remembered when a file is chosen.
  std::optional<std::string> AskFile(bool save, const std::string& title, const std::string& filter,
                                     const std::string& ext);
  // Before Open and Save As: false while the meter is active and an analyser window exists
  // (nothing happens then); a running meter or analyser is stopped.
  bool PrepareFileCommand(MeasurementWindow* w);
  // File > Autosave ...: the autosave definition's dialog.
  void AutoSaveSettings();
  // File > Setup: the options window; on OK every window takes the colours and widths
  // again and the audio devices are reopened, on Cancel the general settings go back.
  void Options();
  void Calibration();
  void ToggleAutoscale(bool on);
  void OpenPendingFile();
  std::string LastDataFolder() const;
  void RememberFolder(const std::string& path);

  // Controls.
  void ChangeOutputLevel(float delta);
  void ChangeInputRange(int delta);
  void SetLoop(int channel, bool on);
  void SetAutorange(bool on);
  void SetMicPower(bool on);
  void KillGenerator();
  // Shows the External Hardware window, creating it the first time.
  void ExternalHardwareControl();
  void GeneratorClick();
  void UpdateGeneratorButton();

  // A new child opens inside the visible area of the MDI frame.
  void PlaceNewWindow(QMdiSubWindow* sub);
  void UpdateCaption();
  void UpdateHardwareBadge();
  void ShowStatus(const QString& text);

  ShellHardware hw_;
  QMdiArea* mdi_ = nullptr;
  QTimer* box_timer_ = nullptr;
  TProgressForm* progress_ = nullptr;
  QPointer<QWidget> hw_controls_;
  KeyRouter* keys_ = nullptr;
  std::map<QString, QAction*> actions_;
  std::map<Technique, QPointer<QMdiSubWindow>> windows_;
  QPointer<QMdiSubWindow> help_;
  std::map<Technique, QMenu*> technique_menus_;
  std::map<Technique, QAction*> technique_entries_;
  QMenu* analysis_menu_ = nullptr;
  QToolButton* generator_button_ = nullptr;
  QLineEdit* output_box_ = nullptr;
  QLineEdit* input_box_ = nullptr;
  QLineEdit* temperature_box_ = nullptr;
  QLabel* status_text_ = nullptr;
  QLabel* lab_badge_ = nullptr;
  QLabel* hardware_badge_ = nullptr;

  float output_level_ = 0.0f;
  int input_range_ = 0;
  bool autorange_ = false;
  bool autoscale_ = false;
  bool loop_a_ = false;
  bool loop_b_ = false;
  bool mic_power_ = false;
  bool generator_kill_ = false;
  bool timer_wanted_ = true;
  bool shut_down_ = false;
  bool close_pending_ = false;  // closing waits for a window that ends its pass first
  std::string pending_file_;
  bool pending_ = false;
  std::string last_folder_;
};

}  // namespace vorn
