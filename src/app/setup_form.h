#pragma once
// TSetupForm, "VORN Setup": the options window. Colours of the six colour schemes (edited
// in a working copy of the scheme table), the line widths on screen and on paper, the
// company name printed on graphs, and the serial port of the box with a new hardware
// probe when it changes; the hardware tab also says whether the board's audio device is
// there. OK stores everything in the general settings; the main window re-applies colours
// and widths to every window and keeps a copy of the settings for Cancel.

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "files/colour_sets.h"
#include "files/setup_options.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vorn {

class AudioInterfaceGroup;
class ShellHardware;

class TSetupForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSetupForm(ShellHardware& hw, QWidget* parent = nullptr);

  // The colour dialog: given the colour value (0x00BBGGRR) and how to preset the dialog,
  // returns the chosen colour value or nothing on Cancel. Tests replace it.
  using ColourChooser =
      std::function<std::optional<std::uint32_t>(std::uint32_t, const ColourDialogPreset&)>;
  static void SetColourChooser(ColourChooser chooser);

  // Handlers.
  void PanelClick(int slot);
  void SchemeCBChange(int index);
  void DefaultButtonClick();
  void OkClick();

  // State (tests).
  QTabWidget* Tabs() const { return tabs_; }
  QComboBox* SchemeCombo() const { return scheme_; }
  QPushButton* Panel(int slot) const { return panels_[static_cast<std::size_t>(slot)]; }
  QComboBox* ScreenWidthCombo() const { return screen_width_; }
  QComboBox* PrintWidthCombo() const { return print_width_; }
  QLineEdit* CompanyEdit() const { return company_; }
  QRadioButton* PortButton(int i) const { return ports_[static_cast<std::size_t>(i)]; }
  QComboBox* AudioDeviceBox() const { return audio_; }
  AudioInterfaceGroup* Interface() const { return interface_; }
  // True when OK changed the audio device or its channels and restarted the hardware.
  bool Reopened() const { return reopened_; }
  const ColourSets& WorkingColours() const { return working_; }
  // True when OK changed the port and probed the hardware again.
  bool Probed() const { return probed_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void ShowPanels();
  void RefreshAudioDevice();

  ShellHardware& hw_;
  ColourSets working_;
  QTabWidget* tabs_ = nullptr;
  QComboBox* scheme_ = nullptr;
  std::array<QPushButton*, kUsedColourSlots> panels_{};
  QComboBox* screen_width_ = nullptr;
  QComboBox* print_width_ = nullptr;
  QLineEdit* company_ = nullptr;
  std::array<QRadioButton*, 4> ports_{};
  QComboBox* audio_ = nullptr;
  AudioInterfaceGroup* interface_ = nullptr;
  bool probed_ = false;
  bool reopened_ = false;
};

}  // namespace vorn
