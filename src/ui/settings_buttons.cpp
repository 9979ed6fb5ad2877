/*
 * Builds the button row of a settings dialog and lays the dialog out around it.
 * MakeSettingsButtons creates a button box with named buttons and connects their signals to the
 * caller's callbacks. LayOutSettingsDialog then stacks two columns of groups, the save widget and
 * that box.
 */
#include "ui/settings_buttons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace vorn {

SettingsButtons MakeSettingsButtons(QDialog* dialog, std::function<void()> on_ok,
                                    std::function<void()> on_cancel,
                                    std::function<void()> on_default) {
  SettingsButtons b;
  b.box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  b.ok = b.box->button(QDialogButtonBox::Ok);
  b.cancel = b.box->button(QDialogButtonBox::Cancel);
  b.ok->setObjectName("OkButton");
  b.cancel->setObjectName("CancelButton");
  // ResetRole keeps Default out of the accepted and rejected signals, so only its own clicked
  // connection runs on_default.
  b.def = b.box->addButton("Default", QDialogButtonBox::ResetRole);
  b.def->setObjectName("DefaultButton");
  // The dialog is the context object, so these connections end when the dialog is destroyed.
  QObject::connect(b.box, &QDialogButtonBox::accepted, dialog, std::move(on_ok));
  QObject::connect(b.box, &QDialogButtonBox::rejected, dialog, std::move(on_cancel));
  QObject::connect(b.def, &QPushButton::clicked, dialog, std::move(on_default));
  return b;
}

void LayOutSettingsDialog(QDialog* dialog, std::initializer_list<QWidget*> left,
                          std::initializer_list<QWidget*> right, QWidget* save,
                          const SettingsButtons& buttons) {
  auto* columns = new QHBoxLayout;
  for (std::initializer_list<QWidget*> groups : {left, right}) {
    auto* column = new QVBoxLayout;
    for (QWidget* g : groups) column->addWidget(g);
    columns->addLayout(column);
  }
  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(columns);
  layout->addWidget(save);
  layout->addWidget(buttons.box);
}

}  // namespace vorn
