#pragma once
// The "Generator Input Form": the fields of one signal kind (sine, two tones, MLS size or
// signal file). What the fields mean and what OK stores is decided by the generator's own
// rules; this window lays the fields out.

#include <QDialog>
#include <vector>

#include "hardware/generator_form.h"

class QComboBox;
class QLineEdit;

namespace vorn {

class TGenInputForm : public QDialog {
  Q_OBJECT
 public:
  TGenInputForm(SignalKind kind, GeneratorState& state, QWidget* parent = nullptr);
  // The typed texts as the form holds them.
  GenInputTexts Texts() const;
  QLineEdit* Field(int i) const { return fields_.at(i); }
  QComboBox* MlsChoice() const { return mls_; }
  void OkClick();

 private:
  SignalKind kind_;
  GeneratorState& state_;
  std::vector<QLineEdit*> fields_;
  QComboBox* mls_ = nullptr;
};

// Installs the form as the generator's settings editor.
void InstallGeneratorForm(QWidget* parent);

}  // namespace vorn
