#pragma once
// The button row of a technique's settings dialog: OK, Cancel and "Default" (which loads
// the built-in settings). The dialog decides what each does.

#include <functional>
#include <initializer_list>

class QDialog;
class QDialogButtonBox;
class QPushButton;
class QWidget;

namespace vorn {

struct SettingsButtons {
  QDialogButtonBox* box = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* def = nullptr;  // object name "DefaultButton"
};

// The buttons inside `dialog` ("OkButton", "CancelButton", "DefaultButton"); the caller
// places `box` in its layout.
SettingsButtons MakeSettingsButtons(QDialog* dialog, std::function<void()> on_ok,
                                    std::function<void()> on_cancel,
                                    std::function<void()> on_default);

// The dialog's layout: its groups in two columns, under them the "Save Settings" box and
// the buttons.
void LayOutSettingsDialog(QDialog* dialog, std::initializer_list<QWidget*> left,
                          std::initializer_list<QWidget*> right, QWidget* save,
                          const SettingsButtons& buttons);

}  // namespace vorn
