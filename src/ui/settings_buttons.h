#pragma once
// The button row of a technique's settings dialog: OK, Cancel and "Default" (which loads
// the built-in settings). The dialog decides what each does.

#include <functional>

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace vorn {

struct SettingsButtons {
  QDialogButtonBox* box = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* def = nullptr;  // object name "DefaultButton"
};

// The buttons inside `dialog`; the caller places `box` in its layout.
SettingsButtons MakeSettingsButtons(QDialog* dialog, std::function<void()> on_ok,
                                    std::function<void()> on_cancel,
                                    std::function<void()> on_default);

}  // namespace vorn
