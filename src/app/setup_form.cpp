/*
 * Builds the setup dialog's four tabs from the general settings. It keeps every colour edit in
 * working_, a copy of the scheme table, until OK. Panel clicks, the scheme combo and the Default
 * button all edit working_ and redraw through ShowPanels. The colour dialog is reached through a
 * static chooser that can be replaced. OkClick writes every field back into Setup() and applies
 * colours and widths. It re-probes the serial port or restarts the hardware only when those
 * changed. The audio device line is refreshed on each repaint.
 */
#include "app/setup_form.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_icons.h"
#include "app/audio_interface_group.h"
#include "app/shell_hardware.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/model/colour_scheme.h"
#include "hardware/generic_interface.h"

namespace vorn {

namespace {

// Colour values are 0x00BBGGRR, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33; bits above
// 23 are ignored.
QColor ToQColor(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// This is the inverse of ToQColor: alpha is dropped, so the top byte of the result is always 0.
std::uint32_t FromQColor(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The default chooser. The custom colour list set here is Qt's application-wide one, so the white
// entries stay for later colour dialogs too.
std::optional<std::uint32_t> QtChooseColour(std::uint32_t colour, const ColourDialogPreset& p) {
  QColorDialog dialog;
  if (p.as_current) {
    dialog.setCurrentColor(ToQColor(colour));
  } else {
    // The custom colour list holds only this colour, as the first entry.
    QColorDialog::setCustomColor(0, ToQColor(colour));
    for (int i = 1; i < QColorDialog::customCount(); ++i) {
      QColorDialog::setCustomColor(i, Qt::white);
    }
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FromQColor(dialog.selectedColor());
}

// A function-local static is built on first use, so a replacement chooser holds for every later
// TSetupForm in the process.
TSetupForm::ColourChooser& Chooser() {
  static TSetupForm::ColourChooser chooser = QtChooseColour;
  return chooser;
}

}  // namespace

void TSetupForm::SetColourChooser(ColourChooser chooser) {
  // An empty chooser restores the Qt dialog, so tests can reset by passing nullptr.
  Chooser() = chooser ? std::move(chooser) : ColourChooser(QtChooseColour);
}

TSetupForm::TSetupForm(ShellHardware& hw, QWidget* parent) : QDialog(parent), hw_(hw) {
  InitAppResources();
  setObjectName("TSetupForm");
  setWindowTitle("VORN Setup");
  setProperty("help_context", 6300);
  setWindowIcon(AppIcon("setup"));
  setModal(true);
  GeneralSettings& g = Setup().General;
  // Colour edits go to this copy; Cancel leaves Setup().ColourTable as it was because only OkClick
  // copies it back.
  working_ = Setup().ColourTable;

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("SetupTabs");
  // The window is at least as wide as its row of tabs: no tab name is cut or scrolled off.
  tabs_->setUsesScrollButtons(false);
  tabs_->setElideMode(Qt::ElideNone);

  // Colors.
  auto* colours = new QWidget;
  auto* cgrid = new QGridLayout(colours);
  // Panels fill columns of nine rows, each column pair holding a panel and then its name; slot 11
  // lands in row 2, columns 2 and 3.
  for (std::size_t slot = 0; slot < kUsedColourSlots; ++slot) {
    auto* panel = new QPushButton(colours);
    panel->setObjectName(QStringLiteral("Panel%1").arg(slot));
    panel->setFixedSize(48, 20);
    panel->setFlat(true);
    panel->setAutoFillBackground(true);
    panel->setToolTip(ColourSlotName(slot));
    connect(panel, &QPushButton::clicked, this,
            [this, slot] { PanelClick(static_cast<int>(slot)); });
    panels_[slot] = panel;
    const int row = static_cast<int>(slot % 9);
    const int col = static_cast<int>(slot / 9) * 2;
    cgrid->addWidget(panel, row, col);
    cgrid->addWidget(new QLabel(ColourSlotName(slot), colours), row, col + 1);
  }
  scheme_ = new QComboBox(colours);
  scheme_->setObjectName("SchemeCB");
  for (std::size_t s = 0; s < kSchemeFactoryPrinting; ++s) scheme_->addItem(ColourSchemeName(s));
  // A stored scheme outside 0..5 is pulled to the nearest end (9 gives 5). This is set before the
  // signal is connected, so no SchemeCBChange runs during construction.
  scheme_->setCurrentIndex(std::clamp(g.ActiveScheme, 0, 5));
  connect(scheme_, &QComboBox::currentIndexChanged, this, &TSetupForm::SchemeCBChange);
  auto* defaults = new QPushButton("Default", colours);
  defaults->setObjectName("DefaultButton");
  connect(defaults, &QPushButton::clicked, this, &TSetupForm::DefaultButtonClick);
  auto* scheme_row = new QHBoxLayout;
  scheme_row->addWidget(new QLabel("Color Scheme", colours));
  scheme_row->addWidget(scheme_, 1);
  scheme_row->addWidget(defaults);
  // The scheme row sits under the nine panel rows and spans four grid columns.
  cgrid->addLayout(scheme_row, 9, 0, 1, 4);
  tabs_->addTab(colours, "Colors");

  // Lines.
  auto* lines = new QWidget;
  auto* lgrid = new QGridLayout(lines);
  auto width_combo = [lines](const char* name, int width) {
    auto* c = new QComboBox(lines);
    c->setObjectName(name);
    c->addItems({"1", "2", "3"});
    // Widths 1..3 map to indices 0..2 after clamping, so a stored 0 shows "1" and 7 shows "3";
    // OkClick adds the 1 back.
    c->setCurrentIndex(std::clamp(width, 1, 3) - 1);
    return c;
  };
  screen_width_ = width_combo("ScreenWidthCB", g.ScreenLineWidth);
  print_width_ = width_combo("PrintWidthCB", g.PrintLineWidth);
  lgrid->addWidget(new QLabel("Screen Lines Width", lines), 0, 0);
  lgrid->addWidget(screen_width_, 0, 1);
  lgrid->addWidget(new QLabel("Print Lines Width", lines), 1, 0);
  lgrid->addWidget(print_width_, 1, 1);
  lgrid->setRowStretch(2, 1);
  tabs_->addTab(lines, "Lines");

  // Company Name.
  auto* company = new QWidget;
  auto* cl = new QVBoxLayout(company);
  company_ = new QLineEdit(QString::fromStdString(OptionsCompanyName(g)), company);
  company_->setObjectName("CompanyEdit");
  // The 255-character limit matches the cut OkClick makes when storing the name.
  company_->setMaxLength(255);
  cl->addWidget(company_);
  cl->addStretch(1);
  tabs_->addTab(company, "Company Name");

  // Hardware.
  auto* hardware = new QWidget;
  auto* hl = new QVBoxLayout(hardware);
  auto* port_group = new QGroupBox("QX-07 Serial Port ", hardware);
  auto* pl = new QHBoxLayout(port_group);
  for (int i = 0; i < 4; ++i) {
    const std::string name = SerialPortName(i);
    auto* b = new QRadioButton(QString::fromStdString(name), port_group);
    b->setObjectName(QString::fromStdString(name));
    b->setEnabled(hw_.SerialPortAvailable(name));
    // A port is checked when the stored port's first four characters equal its name; a port the
    // backend cannot find is disabled but can still show as checked.
    b->setChecked(g.SerialPort.substr(0, 4) == name);
    ports_[static_cast<std::size_t>(i)] = b;
    pl->addWidget(b);
  }
  auto* audio_group = new QGroupBox("Audio Device ", hardware);
  auto* al = new QVBoxLayout(audio_group);
  audio_ = new QComboBox(audio_group);
  audio_->setObjectName("AudioDeviceCB");
  audio_->setEditable(false);
  // One placeholder item, whose text RefreshAudioDevice replaces with the device name and error
  // state.
  audio_->addItem(QString());
  al->addWidget(audio_);
  hl->addWidget(port_group);
  hl->addWidget(audio_group);
  interface_ =
      new AudioInterfaceGroup(g, hw_.AudioDevices(), hw_.InterfaceInUse(),
                              hw_.LevelsUncalibrated() ? kNotCalibratedText : "", hardware);
  hl->addWidget(interface_);
  hl->addStretch(1);
  tabs_->addTab(hardware, "Hardware");
  tabs_->setCurrentIndex(0);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OkButton");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelButton");
  connect(ok, &QPushButton::clicked, this, &TSetupForm::OkClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  // ShowPanels reads scheme_ and every panel, and RefreshAudioDevice reads audio_, so both run
  // only after all tabs are built.
  ShowPanels();
  RefreshAudioDevice();
}

void TSetupForm::ShowPanels() {
  // The index comes from the combo, so it stays within the schemes the combo lists.
  const ColourSet& set = working_[static_cast<std::size_t>(scheme_->currentIndex())];
  for (std::size_t slot = 0; slot < kUsedColourSlots; ++slot) {
    const QColor c = ToQColor(set[slot]);
    panels_[slot]->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid gray; }").arg(c.name()));
    panels_[slot]->setProperty("colour", c);
  }
}

void TSetupForm::RefreshAudioDevice() {
  const QString line =
      QString::fromStdString(AudioDeviceLine(hw_.AudioDeviceName(), hw_.ErrorCode()));
  // Only a changed text is written, so the repeated calls from paintEvent do nothing while the
  // device state stays the same.
  if (audio_->itemText(0) != line) audio_->setItemText(0, line);
}

void TSetupForm::paintEvent(QPaintEvent* e) {
  // Refreshing on every paint keeps the device line current while the dialog is open.
  RefreshAudioDevice();
  QDialog::paintEvent(e);
}

void TSetupForm::PanelClick(int slot) {
  const auto scheme = static_cast<std::size_t>(scheme_->currentIndex());
  // The default scheme cannot be edited: its panels only warn.
  if (scheme == kSchemeDefault) {
    ShowMessage("Default colors are not configurable!", "WARNING");
    return;
  }
  std::uint32_t& colour = working_[scheme][static_cast<std::size_t>(slot)];
  // The preset for this colour decides how the chooser shows it; Cancel returns nothing and leaves
  // working_ unchanged.
  const std::optional<std::uint32_t> chosen = Chooser()(colour, ColourDialogPresetFor(colour));
  if (!chosen) return;
  // Masking to 24 bits keeps the 0x00BBGGRR form whatever the chooser returns: 0xFF112233 is
  // stored as 0x112233.
  colour = *chosen & 0xFFFFFFu;
  ShowPanels();
}

void TSetupForm::SchemeCBChange(int) {
  ShowPanels();
}

void TSetupForm::DefaultButtonClick() {
  // Only the scheme on show is reset, and only in working_; Setup() changes at OK.
  RestoreSchemeDefaults(working_, static_cast<std::size_t>(scheme_->currentIndex()));
  ShowPanels();
}

void TSetupForm::OkClick() {
  SetupRecord& setup = Setup();
  GeneralSettings& g = setup.General;
  setup.ColourTable = working_;
  // The settings are stored before the apply calls, which take the stored table and widths.
  g.ActiveScheme = scheme_->currentIndex();
  g.ScreenLineWidth = screen_width_->currentIndex() + 1;
  g.PrintLineWidth = print_width_->currentIndex() + 1;
  g.CompanyName = company_->text().toStdString().substr(0, 255);
  ApplyColourScheme(setup.ColourTable, static_cast<std::size_t>(g.ActiveScheme));
  ApplyLineWidths(g.ScreenLineWidth, g.PrintLineWidth);

  // The search starts from the stored port, so it stays when no button is checked; if several were
  // checked, the last one would win.
  std::string port = g.SerialPort;
  for (int i = 0; i < 4; ++i) {
    if (ports_[static_cast<std::size_t>(i)]->isChecked()) port = SerialPortName(i);
  }
  // Only a changed port closes the box port and probes again. A nonzero result is shown as
  // information, and the new port is kept anyway.
  if (port != g.SerialPort) {
    g.SerialPort = port;
    probed_ = true;
    const int code = hw_.ChangeSerialPort(port);
    if (code != 0) ShowMessage(HardwareNotPresentText(code), "INFO");
  }
  // A new audio device (or new channels) takes over at once.
  if (interface_->Store(g)) {
    reopened_ = true;
    hw_.Restart();
  }
  // The dialog is accepted only after every setting is stored and any re-probe or restart has
  // finished.
  accept();
}

}  // namespace vorn
