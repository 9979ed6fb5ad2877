#pragma once
// The "External Hardware" window: the accessories on the parallel port on three pages (the
// amplifier and switch box, the turntable, the plain TTL lines) and the port box. Leaving a
// field or switching pages checks the visible page; an invalid entry is refused with its
// message and the old value stays.

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;

namespace vorn {

class THWControlsForm : public QWidget {
  Q_OBJECT
 public:
  explicit THWControlsForm(QWidget* parent = nullptr);

  // Pages: 0 switch box, 1 turntable, 2 direct TTL. False (and the page stays) when the
  // visible page holds an invalid entry.
  bool ShowPage(int page);
  int Page() const;
  // Reads the four inputs into the TTL page (the timer's job while that page shows).
  void RefreshInputs();
  QTimer* InputTimer() const { return input_timer_; }

 private:
  QWidget* SwitchBoxPage();
  QWidget* TurntablePage();
  QWidget* TtlPage();
  // Checks the fields of the visible page; shows the message of the first invalid one.
  bool ValidatePage();
  bool ValidateField(QLineEdit* edit);
  void ShowFields();
  void ModelCBChange(int model);
  void Select(int selection, int input);  // BoxSelection, input 1 ... 8
  void ShowSwitchBoxState();
  void ShowTtlState();
  void UpdateTtlValue();
  void SetBitsButtonClick();

  QAction* page_actions_[3] = {};
  QComboBox* port_cb_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QComboBox* model_cb_ = nullptr;
  QRadioButton* input_rb_[8] = {};
  QRadioButton* internal_rb_ = nullptr;
  QRadioButton* sense_rb_ = nullptr;
  QLineEdit* sense_edit_ = nullptr;
  QLineEdit* rpm_edit_ = nullptr;
  QLineEdit* resolution_edit_ = nullptr;
  QPushButton* link_button_ = nullptr;
  QCheckBox* bit_cb_[8] = {};
  QLabel* output_value_ = nullptr;
  QLabel* input_value_[4] = {};
  QTimer* input_timer_ = nullptr;
  bool validating_ = false;
};

}  // namespace vorn
