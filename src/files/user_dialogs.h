#pragma once
// The one way the program asks the user something: message boxes and file dialogs. The GUI
// installs an implementation that shows real dialogs; the CLI and the tests install one
// that answers by itself and records what was asked. No engine ever opens a dialog itself.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string filter;       // e.g. "MLS files (*.mls *.mlsi)"
  std::string directory;    // initial folder
  std::string file_name;    // proposed name
  std::string default_ext;  // without the dot
  bool folder = false;      // choose a folder (directory is preselected), not a file
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  virtual MsgAnswer Message(const std::string& text, const std::string& caption,
                            MsgButtons buttons) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> FileName(const FileDialogRequest& request) = 0;
  // A line of text the user types (a meter reading...), or nothing when cancelled. The
  // default asks nobody and cancels.
  virtual std::optional<std::string> Text(const std::string& text, const std::string& caption) {
    (void)text, (void)caption;
    return std::nullopt;
  }
};

// The dialogs in force. Until one is installed, messages go to standard error and are
// answered with the first button (OK / Yes / Retry), and file dialogs are cancelled.
UserDialogs& Dialogs();
// Installs `dialogs` (not owned; nullptr restores the default).
void SetDialogs(UserDialogs* dialogs);

// Shorthand for Dialogs().Text.
std::optional<std::string> AskText(const std::string& text, const std::string& caption);
// Shorthand for Dialogs().Message.
MsgAnswer ShowMessage(const std::string& text, const std::string& caption,
                      MsgButtons buttons = MsgButtons::Ok);

// Answers from queues and records every request; for tests and scripted use.
class RecordingDialogs : public UserDialogs {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    MsgButtons buttons;
  };

  MsgAnswer Message(const std::string& text, const std::string& caption,
                    MsgButtons buttons) override;
  std::optional<std::string> FileName(const FileDialogRequest& request) override;
  std::optional<std::string> Text(const std::string& text, const std::string& caption) override;

  // Queued typed lines (nullopt = cancel); with none queued the question is cancelled.
  void QueueText(std::optional<std::string> line) { texts_.push_back(std::move(line)); }
  // Queued answers are used in order; with none queued the first button is taken.
  void QueueAnswer(MsgAnswer a) { answers_.push_back(a); }
  // Queued file names (nullopt = cancel); with none queued the dialog is cancelled.
  void QueueFileName(std::optional<std::string> name) { files_.push_back(std::move(name)); }

  const std::vector<Shown>& Messages() const { return shown_; }
  const std::vector<FileDialogRequest>& FileRequests() const { return file_requests_; }
  void Clear() { shown_.clear(), file_requests_.clear(); }

 private:
  std::deque<MsgAnswer> answers_;
  std::deque<std::optional<std::string>> files_;
  std::deque<std::optional<std::string>> texts_;
  std::vector<Shown> shown_;
  std::vector<FileDialogRequest> file_requests_;
};

// Installs dialogs for the lifetime of the object and restores the previous ones after.
class ScopedDialogs {
 public:
  explicit ScopedDialogs(UserDialogs& d);
  ~ScopedDialogs();
  ScopedDialogs(const ScopedDialogs&) = delete;
  ScopedDialogs& operator=(const ScopedDialogs&) = delete;

 private:
  UserDialogs* previous_;
};

MsgAnswer FirstButton(MsgButtons b);

}  // namespace vorn
