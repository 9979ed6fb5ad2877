/*
 * Builds the external-hardware window: a toolbar of three checkable page actions, made exclusive
 * by an action group, and a port box, above a stack of three pages added in the same order, so
 * action index and page index always match. Edits write straight into the ExternalHardware()
 * settings, but only after ValidateField accepts them, and ShowFields refills every edit from
 * those settings. Switch box clicks go through Select, which writes the port and then redraws the
 * radios from the port's output rather than from the click. The TTL page builds a byte from eight
 * boxes and writes it only on Set Bits, while a 100 ms timer polls the four inputs only while that
 * page shows.
 */
#include "app/hw_controls_form.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "files/user_dialogs.h"
#include "hardware/parallel_port.h"
#include "hardware/switch_box.h"

namespace vorn {

namespace {

// The pattern admits empty text and several dots, so it only filters keystrokes; parsing and range
// checks are left to ValidateField. The validator is parented to the edit and goes with it.
QLineEdit* NumberField(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // Digits and "." only.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), e));
  return e;
}

}  // namespace

// Qt::Window makes the form a top-level window of its own even when it has a parent.
THWControlsForm::THWControlsForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("THWControlsForm");
  setWindowTitle("External Hardware");
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  bar->setObjectName("HWToolBar");
  auto* group = new QActionGroup(this);
  const char* titles[3] = {"VORNQC Amplifier&&SwitchBox Control", "Turntable Control",
                           "Direct TTL Control"};
  const char* names[3] = {"SwitchBoxTB", "TurntableTB", "TtlTB"};
  // The loop index ties each action to the stacked page of the same index; the lambda captures i
  // by value for that reason.
  for (int i = 0; i < 3; ++i) {
    QAction* a = bar->addAction(titles[i]);
    a->setObjectName(names[i]);
    a->setCheckable(true);
    group->addAction(a);
    page_actions_[i] = a;
    connect(a, &QAction::triggered, this, [this, i] { ShowPage(i); });
  }
  bar->addSeparator();
  port_cb_ = new QComboBox(bar);
  port_cb_->setObjectName("PortCB");
  port_cb_->addItems({"OFF", "LPT1", "LPT2"});
  // The combo item order gives the stored value: 0 OFF, 1 LPT1, 2 LPT2. The index is set before
  // the connect, so filling the box writes nothing back.
  port_cb_->setCurrentIndex(ExternalHardware().port);
  connect(port_cb_, &QComboBox::currentIndexChanged, this,
          [](int index) { ExternalHardware().port = index; });
  bar->addWidget(port_cb_);
  layout->addWidget(bar);

  // The pages must stay in the order of the actions; ShowPage, ValidatePage and the page numbers
  // 0, 1, 2 depend on it.
  pages_ = new QStackedWidget(this);
  pages_->addWidget(SwitchBoxPage());
  pages_->addWidget(TurntablePage());
  pages_->addWidget(TtlPage());
  layout->addWidget(pages_);

  // The timer is created stopped; only ShowPage(2) starts it, and every page change stops it
  // first.
  input_timer_ = new QTimer(this);
  input_timer_->setObjectName("InputTimer");
  input_timer_->setInterval(100);
  connect(input_timer_, &QTimer::timeout, this, &THWControlsForm::RefreshInputs);

  // Wide enough for the page buttons and the port box side by side.
  setMinimumWidth(bar->sizeHint().width() + 24);
  // The stack already shows page 0, so the first action is checked directly rather than through
  // ShowPage, which would take the same-page shortcut anyway.
  ShowFields();
  page_actions_[0]->setChecked(true);
  ShowSwitchBoxState();
}

QWidget* THWControlsForm::SwitchBoxPage() {
  auto* box = new QGroupBox("VORNQC Amplifier && Switch Box Controls ", this);
  auto* layout = new QVBoxLayout(box);
  model_cb_ = new QComboBox(box);
  model_cb_->setObjectName("ModelCB");
  model_cb_->addItems({"Model 1", "Model 2", "Model 3", "Model 4"});
  layout->addWidget(model_cb_);
  auto* radios = new QButtonGroup(box);
  auto* grid = new QHBoxLayout;
  auto* inputs = new QVBoxLayout;
  for (int k = 0; k < 8; ++k) {
    // "&%1" gives each input the mnemonic of its digit; the number passed to Select is 1-based, so
    // k = 0 selects input 1.
    input_rb_[k] = new QRadioButton(QString("Input &%1").arg(k + 1), box);
    input_rb_[k]->setObjectName(QString("Input%1RB").arg(k + 1));
    radios->addButton(input_rb_[k]);
    inputs->addWidget(input_rb_[k]);
    connect(input_rb_[k], &QRadioButton::clicked, this,
            [this, k] { Select(static_cast<int>(BoxSelection::Input), k + 1); });
  }
  grid->addLayout(inputs);
  auto* imp = new QVBoxLayout;
  internal_rb_ = new QRadioButton("Imp &Internal", box);
  internal_rb_->setObjectName("ImpInternalRB");
  sense_rb_ = new QRadioButton("Imp I &Sense", box);
  sense_rb_->setObjectName("ImpSenseRB");
  radios->addButton(internal_rb_);
  radios->addButton(sense_rb_);
  connect(internal_rb_, &QRadioButton::clicked, this,
          [this] { Select(static_cast<int>(BoxSelection::ImpInternal), 0); });
  connect(sense_rb_, &QRadioButton::clicked, this,
          [this] { Select(static_cast<int>(BoxSelection::ImpSense), 0); });
  imp->addWidget(internal_rb_);
  imp->addWidget(sense_rb_);
  auto* form = new QFormLayout;
  sense_edit_ = NumberField(box, "SenseREdit");
  form->addRow("I Sense R [Ohm]", sense_edit_);
  imp->addLayout(form);
  imp->addStretch();
  grid->addLayout(imp);
  layout->addLayout(grid);
  // activated fires only on a user's choice, so the setCurrentIndex in ShowSwitchBoxState never
  // calls ModelCBChange again and cannot loop through Select.
  connect(model_cb_, &QComboBox::activated, this, &THWControlsForm::ModelCBChange);
  // editingFinished comes on Enter or when the field loses focus, which is when the entry is
  // checked and stored.
  connect(sense_edit_, &QLineEdit::editingFinished, this, [this] { ValidateField(sense_edit_); });
  return box;
}

QWidget* THWControlsForm::TurntablePage() {
  auto* box = new QGroupBox("Turntable Controls ", this);
  auto* layout = new QFormLayout(box);
  auto* pulse = new QPushButton("Single Pulse", box);
  pulse->setObjectName("SinglePulseButton");
  pulse->setToolTip("Press to move turntable");
  // The pulse is sent only when both turntable fields hold valid values, so TurntableStep never
  // runs with a refused entry still on screen.
  connect(pulse, &QPushButton::clicked, this, [this] {
    if (ValidatePage()) TurntableStep();
  });
  layout->addRow(pulse);
  rpm_edit_ = NumberField(box, "RpmEdit");
  resolution_edit_ = NumberField(box, "ResolutionEdit");
  layout->addRow("Speed [RPM]", rpm_edit_);
  layout->addRow("Resolution [Deg]", resolution_edit_);
  link_button_ = new QPushButton("Link To Measurement", box);
  link_button_->setObjectName("LinkButton");
  link_button_->setCheckable(true);
  link_button_->setChecked(ExternalHardware().LinkToMeasurement);
  connect(link_button_, &QPushButton::toggled, this,
          [](bool on) { ExternalHardware().LinkToMeasurement = on; });
  layout->addRow(link_button_);
  for (QLineEdit* e : {rpm_edit_, resolution_edit_})
    connect(e, &QLineEdit::editingFinished, this, [this, e] { ValidateField(e); });
  return box;
}

// Toggling a bit only updates the Output label; nothing reaches the port until Set Bits is
// pressed.
QWidget* THWControlsForm::TtlPage() {
  auto* box = new QGroupBox("Direct TTL Controls ", this);
  auto* layout = new QHBoxLayout(box);
  auto* bits = new QVBoxLayout;
  for (int i = 0; i < 8; ++i) {
    bit_cb_[i] = new QCheckBox(QString("Bit %1").arg(i), box);
    bit_cb_[i]->setObjectName(QString("Bit%1CB").arg(i));
    connect(bit_cb_[i], &QCheckBox::toggled, this, &THWControlsForm::UpdateTtlValue);
    bits->addWidget(bit_cb_[i]);
  }
  layout->addLayout(bits);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel("Output", box));
  output_value_ = new QLabel("0", box);
  output_value_->setObjectName("OutputValue");
  right->addWidget(output_value_);
  auto* set = new QPushButton("Set Bits", box);
  set->setObjectName("SetBitsButton");
  connect(set, &QPushButton::clicked, this, &THWControlsForm::SetBitsButtonClick);
  right->addWidget(set);
  right->addWidget(new QLabel("Input", box));
  auto* ins = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    input_value_[i] = new QLabel("0", box);
    input_value_[i]->setObjectName(QString("Input%1Value").arg(i));
    ins->addWidget(input_value_[i]);
  }
  right->addLayout(ins);
  right->addStretch();
  layout->addLayout(right);
  return box;
}

// The formats differ: the resistor keeps three decimals (0.1 shows "0.100"), the resolution one,
// and the speed uses QString::number's default. All three edits are overwritten, so this also
// discards any text still being typed in the other fields.
void THWControlsForm::ShowFields() {
  const ExternalHardwareSettings& s = ExternalHardware();
  sense_edit_->setText(QString::number(s.SenseResistor, 'f', 3));
  rpm_edit_->setText(QString::number(s.TurntableRpm));
  resolution_edit_->setText(QString::number(s.TurntableStep, 'f', 1));
}

// The parser, the message and the setting are chosen by which edit is passed; any edit other than
// the sense and speed fields is treated as the resolution field. A value that parses is stored at
// once. While the message shows and the field is refilled and refocused, editingFinished can be
// raised again; the flag makes those nested calls return true at once, so one message appears per
// refused entry.
bool THWControlsForm::ValidateField(QLineEdit* edit) {
  if (validating_) return true;
  const std::string text = edit->text().toStdString();
  ExternalHardwareSettings& s = ExternalHardware();
  std::optional<float> v;
  const char* message = nullptr;
  float* target = nullptr;
  if (edit == sense_edit_) {
    v = SenseResistorValue(text), message = kInvalidResistance, target = &s.SenseResistor;
  } else if (edit == rpm_edit_) {
    v = RpmValue(text), message = kInvalidRpm, target = &s.TurntableRpm;
  } else {
    v = ResolutionValue(text), message = kInvalidResolution, target = &s.TurntableStep;
  }
  if (v) {
    *target = *v;
    return true;
  }
  validating_ = true;
  ShowMessage(message, "WARNING");
  ShowFields();  // the old value stays
  edit->setFocus();
  validating_ = false;
  return false;
}

// On the switch box page the sense field counts only while its model enables it. On the turntable
// page the && stops at the first refused field, so only one message shows. The TTL page has no
// fields to check.
bool THWControlsForm::ValidatePage() {
  switch (pages_->currentIndex()) {
    case 0:
      return !sense_edit_->isEnabled() || ValidateField(sense_edit_);
    case 1:
      return ValidateField(rpm_edit_) && ValidateField(resolution_edit_);
    default:
      return true;
  }
}

// The action group has already moved the check mark to the clicked action. On refusal the current
// page's action is checked again so the toolbar matches the page that stays. Page 0 is redrawn
// from the port because the TTL page may have changed the output. Page 2 reads the inputs once
// before starting the timer, so values appear without a 100 ms wait.
bool THWControlsForm::ShowPage(int page) {
  if (page == pages_->currentIndex()) {
    page_actions_[page]->setChecked(true);
    return true;
  }
  if (!ValidatePage()) {
    page_actions_[pages_->currentIndex()]->setChecked(true);
    return false;
  }
  pages_->setCurrentIndex(page);
  page_actions_[page]->setChecked(true);
  input_timer_->stop();
  if (page == 0) ShowSwitchBoxState();
  if (page == 2) {
    ShowTtlState();
    RefreshInputs();
    input_timer_->start();
  }
  return true;
}

int THWControlsForm::Page() const {
  return pages_->currentIndex();
}

void THWControlsForm::ModelCBChange(int model) {
  ExternalHardware().BoxModel = model;
  Select(static_cast<int>(BoxSelection::Input), 1);  // choosing a model selects input 1
}

// The port byte is computed from the current output and the plain model, and written before
// BoxModel is updated, so the new model value never affects the byte just written.
void THWControlsForm::Select(int selection, int input) {
  ExternalHardwareSettings& s = ExternalHardware();
  const auto sel = static_cast<BoxSelection>(selection);
  const int model = PlainBoxModel(s.BoxModel);
  LptWrite(SwitchBoxOutput(LptOutput(), model, sel, input));
  s.BoxModel = BoxModelAfter(s.BoxModel, sel);
  ShowSwitchBoxState();
}

// Inputs past the model's count are disabled. The checked radio comes from the port output. When
// the output names no input, no internal and no sense, the earlier check is left as it was.
void THWControlsForm::ShowSwitchBoxState() {
  const ExternalHardwareSettings& s = ExternalHardware();
  const int model = PlainBoxModel(s.BoxModel);
  model_cb_->setCurrentIndex(model);
  for (int k = 0; k < 8; ++k) input_rb_[k]->setEnabled(k < BoxModelInputs(model));
  const bool sense = BoxModelHasSense(model);
  sense_rb_->setEnabled(sense);
  sense_edit_->setEnabled(sense);
  const BoxChoice c = ChoiceFromOutput(LptOutput(), s.BoxModel);
  if (c.input > 0) input_rb_[c.input - 1]->setChecked(true);
  if (c.internal) internal_rb_->setChecked(true);
  if (c.sense) sense_rb_->setChecked(true);
}

// Bit i of the output sets box i; an output of 5 checks Bit 0 and Bit 2. Each change triggers
// UpdateTtlValue, and the final call covers the case where no box changed.
void THWControlsForm::ShowTtlState() {
  const std::uint8_t out = LptOutput();
  for (int i = 0; i < 8; ++i) bit_cb_[i]->setChecked((out >> i) & 1);
  UpdateTtlValue();
}

// Checked boxes are summed as powers of two; Bit 1 and Bit 3 give 2 + 8 = 10. The result stays
// within 0..255.
void THWControlsForm::UpdateTtlValue() {
  int v = 0;
  for (int i = 0; i < 8; ++i)
    if (bit_cb_[i]->isChecked()) v |= 1 << i;
  output_value_->setText(QString::number(v));
}

// The label always holds a value from UpdateTtlValue, 0..255, so the cast to a byte keeps it
// whole.
void THWControlsForm::SetBitsButtonClick() {
  LptWrite(static_cast<std::uint8_t>(output_value_->text().toInt()));
}

void THWControlsForm::RefreshInputs() {
  const auto in = LptReadInputs();
  for (int i = 0; i < 4; ++i) input_value_[i]->setText(QString::number(in[i]));
}

}  // namespace vorn
