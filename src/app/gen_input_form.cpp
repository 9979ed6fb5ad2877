/*
 * A generator settings dialog whose fields depend on the signal kind: an MLS size combo, a
 * read-only file name with a browse button, or numeric edits for sine and two-tone. Texts collects
 * the field texts over the state's initial texts. OkClick passes them to ApplyGenInput, which
 * checks them and writes state_, and the form closes only when they were stored.
 * InstallGeneratorForm registers a callback through which the generator opens this form modally
 * and learns whether it was accepted.
 */
#include "app/gen_input_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/user_dialogs.h"
#include "hardware/board.h"
#include "hardware/field_number.h"
#include "hardware/generator.h"

namespace vorn {

namespace {

// Typed characters other than digits and "." never reach a numeric field. Keys that type
// no printable character (backspace, Enter for OK, Escape, arrows, editing shortcuts)
// keep their usual meaning; a pasted text is judged by OK like any other.
class NumericKeyFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning true swallows the whole key press. This happens as soon as any printable character
  // of its text is refused by NumericFieldAcceptsKey.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      for (QChar c : static_cast<QKeyEvent*>(e)->text()) {
        // toLatin1 yields 0 for a character outside Latin-1, and that value goes to
        // NumericFieldAcceptsKey unchanged.
        if (c.isPrint() && !NumericFieldAcceptsKey(c.toLatin1())) return true;
      }
    }
    return QObject::eventFilter(watched, e);
  }
};

}  // namespace

TGenInputForm::TGenInputForm(SignalKind kind, GeneratorState& state, int rate, QWidget* parent)
    : QDialog(parent), kind_(kind), state_(state), rate_(rate) {
  setObjectName("TGenInputForm");
  setWindowTitle(kGenInputCaption);
  const GenInputTexts t = GenInputInitialTexts(state);
  auto* form = new QFormLayout;
  const std::vector<std::string> labels = GenInputLabels(kind);
  if (kind == SignalKind::Mls) {
    mls_ = new QComboBox(this);
    mls_->setObjectName("MlsSizeCB");
    for (const char* n : kGenMlsSizeNames) mls_->addItem(n);
    mls_->setCurrentIndex(t.mls_choice);
    form->addRow(QString::fromStdString(labels[0]), mls_);
  } else if (kind == SignalKind::File) {
    auto* edit = new QLineEdit(QString::fromStdString(t.file_name), this);
    edit->setReadOnly(true);
    edit->setMinimumWidth(320);
    // The file edit is fields_[0], which is the index Texts reads for the File kind.
    fields_.push_back(edit);
    auto* browse = new QPushButton("&Browse", this);
    connect(browse, &QPushButton::clicked, this, [edit] {
      if (auto path = Dialogs().FileName(SignalFileDialogRequest())) {
        edit->setText(QString::fromStdString(*path));
      }
    });
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    form->addRow(QString::fromStdString(labels[0]), row);
  } else {
    // The values are listed in label order, three for sine and four for two-tone. The loop below
    // indexes them by label, so each label needs a matching value.
    const std::vector<std::string> values =
        kind == SignalKind::Sine ? std::vector<std::string>{t.frequency, t.time_on, t.time_off}
                                 : std::vector<std::string>{t.freq1, t.freq2, t.level1, t.level2};
    auto* keys = new NumericKeyFilter(this);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      auto* edit = new QLineEdit(QString::fromStdString(values[i]), this);
      edit->installEventFilter(keys);
      fields_.push_back(edit);
      form->addRow(QString::fromStdString(labels[i]), edit);
    }
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TGenInputForm::OkClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

GenInputTexts TGenInputForm::Texts() const {
  // Starting from the initial texts lets the values of fields that this kind does not show pass
  // through unchanged.
  GenInputTexts t = GenInputInitialTexts(state_);
  // at() throws if a kind reads an index beyond the fields it created.
  auto text = [this](int i) { return fields_.at(i)->text().toStdString(); };
  switch (kind_) {
    case SignalKind::Sine:
      t.frequency = text(0), t.time_on = text(1), t.time_off = text(2);
      break;
    case SignalKind::TwoTone:
      t.freq1 = text(0), t.freq2 = text(1), t.level1 = text(2), t.level2 = text(3);
      break;
    case SignalKind::Mls:
      t.mls_choice = mls_->currentIndex();
      break;
    case SignalKind::File:
      t.file_name = text(0);
      break;
  }
  return t;
}

void TGenInputForm::OkClick() {
  // The messages are shown in order whether or not the values were stored.
  const GenInputResult r = ApplyGenInput(kind_, Texts(), rate_, state_);
  for (const GenInputMessage& m : r.messages) ShowMessage(m.text, m.caption);
  // Values that were refused keep the form open; the message said why.
  if (r.stored) accept();
}

void InstallGeneratorForm(QWidget* parent) {
  // The QPointer turns null if the parent is destroyed, so later forms open without a parent
  // instead of with a dangling one.
  QPointer<QWidget> owner(parent);
  SetGeneratorForm([owner](SignalKind kind, GeneratorState& settings) {
    // The rate is read each time the form opens, not when it is installed. exec blocks until the
    // form is closed, and the result is true only on OK.
    TGenInputForm form(kind, settings, CurrentRate(), owner);
    return form.exec() == QDialog::Accepted;
  });
}

}  // namespace vorn
