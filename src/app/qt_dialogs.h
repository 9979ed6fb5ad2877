#pragma once
// The window program's answer to UserDialogs: real message boxes and file dialogs.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "files/user_dialogs.h"

namespace vorn {

class QtDialogs : public UserDialogs {
 public:
  // Dialogs are centred on `parent` when it is set.
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  MsgAnswer Message(const std::string& text, const std::string& caption,
                    MsgButtons buttons) override;
  std::optional<std::string> FileName(const FileDialogRequest& request) override;
  // A QInputDialog named "TextInputDialog" with its line edit.
  std::optional<std::string> Text(const std::string& text, const std::string& caption) override;

 private:
  QPointer<QWidget> parent_;
};

// The message text as a dialog shows it: the "\r\n" line breaks of the program's texts
// become plain line breaks.
QString DialogText(const std::string& text);

}  // namespace vorn
