/*
 * Turns the program's dialog requests into modal Qt dialogs over parent_. These are message boxes
 * whose buttons, default button and icon follow the requested set and caption, a one-line text
 * prompt, and open, save or folder choosers. Cancelled choosers and prompts give std::nullopt.
 * DialogText normalises line breaks before any text reaches a label.
 */
#include "app/qt_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace vorn {

QString DialogText(const std::string& text) {
  QString s = QString::fromStdString(text);
  // "\r\n" is replaced first so it becomes a single break: "a\r\nb" gives "a\nb", whereas running
  // the lone '\r' step first would give "a\n\nb".
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1String("\n\r"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

MsgAnswer QtDialogs::Message(const std::string& text, const std::string& caption,
                             MsgButtons buttons) {
  QMessageBox::StandardButtons set;
  // Ok stays the default for the Ok and OkCancel sets; the other sets name their own first button
  // as default.
  QMessageBox::StandardButton def = QMessageBox::Ok;
  switch (buttons) {
    case MsgButtons::Ok:
      set = QMessageBox::Ok;
      break;
    case MsgButtons::OkCancel:
      set = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case MsgButtons::YesNo:
      set = QMessageBox::Yes | QMessageBox::No;
      def = QMessageBox::Yes;
      break;
    case MsgButtons::YesNoCancel:
      set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      def = QMessageBox::Yes;
      break;
    case MsgButtons::RetryCancel:
      set = QMessageBox::Retry | QMessageBox::Cancel;
      def = QMessageBox::Retry;
      break;
  }
  QMessageBox::Icon icon = QMessageBox::Information;
  // A caption that starts with "WARNING" (such as "WARNING: low level") gets the warning icon;
  // only an exact "ERROR" gets the critical icon.
  if (caption.rfind("WARNING", 0) == 0) icon = QMessageBox::Warning;
  if (caption == "ERROR") icon = QMessageBox::Critical;
  // Yes/No questions show the question icon even under a WARNING caption; only an ERROR caption
  // keeps the critical icon.
  if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) {
    icon = caption == "ERROR" ? QMessageBox::Critical : QMessageBox::Question;
  }
  QMessageBox box(icon, QString::fromStdString(caption), DialogText(text), set, parent_);
  box.setDefaultButton(def);
  switch (box.exec()) {
    case QMessageBox::Ok:
      return MsgAnswer::Ok;
    case QMessageBox::Yes:
      return MsgAnswer::Yes;
    case QMessageBox::No:
      return MsgAnswer::No;
    case QMessageBox::Retry:
      return MsgAnswer::Retry;
    // Cancel and any result not listed above become MsgAnswer::Cancel.
    default:
      return MsgAnswer::Cancel;
  }
}

std::optional<std::string> QtDialogs::Text(const std::string& text, const std::string& caption) {
  QInputDialog dialog(parent_);
  dialog.setObjectName("TextInputDialog");
  dialog.setWindowTitle(QString::fromStdString(caption));
  dialog.setLabelText(DialogText(text));
  dialog.setInputMode(QInputDialog::TextInput);
  // Cancelling or closing the prompt gives nothing; an accepted empty line gives an empty string.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

std::optional<std::string> QtDialogs::FileName(const FileDialogRequest& request) {
  if (request.folder) {
    const QString dir = QFileDialog::getExistingDirectory(
        parent_, QString::fromStdString(request.title), QString::fromStdString(request.directory),
        QFileDialog::ShowDirsOnly);
    // An empty path from the folder chooser is taken as a cancelled choice.
    if (dir.isEmpty()) return std::nullopt;
    return dir.toStdString();
  }
  QFileDialog dialog(parent_, QString::fromStdString(request.title),
                     QString::fromStdString(request.directory),
                     QString::fromStdString(request.filter));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not exist yet; opening requires an existing file.
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt appends the default suffix only when the typed name has none.
  if (!request.default_ext.empty()) {
    dialog.setDefaultSuffix(QString::fromStdString(request.default_ext));
  }
  if (!request.file_name.empty()) dialog.selectFile(QString::fromStdString(request.file_name));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  // An accepted dialog with no selection is treated like Cancel; otherwise only the first selected
  // file is returned.
  if (files.isEmpty()) return std::nullopt;
  return files.front().toStdString();
}

}  // namespace vorn
