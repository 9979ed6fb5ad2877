#pragma once
// The "Generator Input Form": the fields of one signal kind (sine, two tones, MLS size or
// signal file). What the fields mean, what OK stores and what it tells the user is
// decided by the generator's input rules; this window lays the fields out, shows the
// rules' messages and runs the file dialog.

#include <QDialog>
#include <vector>

#include "hardware/generator_input.h"

class QComboBox;
class QLineEdit;

namespace vorn {

class TGenInputForm : public QDialog {
  Q_OBJECT
 public:
  // `rate`: the board's current sampling rate, which bounds the frequencies.
  TGenInputForm(SignalKind kind, GeneratorState& state, int rate, QWidget* parent = nullptr);
  // The typed texts as the form holds them.
  GenInputTexts Texts() const;
  QLineEdit* Field(int i) const { return fields_.at(i); }
  QComboBox* MlsChoice() const { return mls_; }
  void OkClick();

 private:
  SignalKind kind_;
  GeneratorState& state_;
  int rate_;
  std::vector<QLineEdit*> fields_;
  QComboBox* mls_ = nullptr;
};

// Installs the form as the generator's settings editor.
void InstallGeneratorForm(QWidget* parent);

}  // namespace vorn
