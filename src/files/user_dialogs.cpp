/*
 * Sends every user question through one replaceable UserDialogs pointer. Until SetDialogs installs
 * another, a file-local StderrDialogs prints messages to standard error, takes the first button
 * and cancels file dialogs. RecordingDialogs answers from its queues and logs each request.
 * ScopedDialogs swaps the pointer for a scope.
 */
#include "files/user_dialogs.h"

#include <cstdio>

namespace vorn {

namespace {

class StderrDialogs : public UserDialogs {
 public:
  MsgAnswer Message(const std::string& text, const std::string& caption,
                    MsgButtons buttons) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return FirstButton(buttons);
  }
  std::optional<std::string> FileName(const FileDialogRequest&) override { return std::nullopt; }
};

StderrDialogs g_default;
UserDialogs* g_current = &g_default;

}  // namespace

// Ok and OkCancel both break out of the switch and give Ok.
MsgAnswer FirstButton(MsgButtons b) {
  switch (b) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
      return MsgAnswer::Retry;
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
      break;
  }
  return MsgAnswer::Ok;
}

UserDialogs& Dialogs() {
  return *g_current;
}
void SetDialogs(UserDialogs* dialogs) {
  // A null argument restores the file-local default instead of leaving g_current null, so
  // Dialogs() always has an object to return.
  g_current = dialogs ? dialogs : &g_default;
}

MsgAnswer ShowMessage(const std::string& text, const std::string& caption, MsgButtons buttons) {
  return Dialogs().Message(text, caption, buttons);
}

MsgAnswer RecordingDialogs::Message(const std::string& text, const std::string& caption,
                                    MsgButtons buttons) {
  // The request is logged before the queue is checked, so defaulted answers still appear in
  // Messages().
  shown_.push_back({text, caption, buttons});
  if (answers_.empty()) return FirstButton(buttons);
  const MsgAnswer a = answers_.front();
  answers_.pop_front();
  return a;
}

std::optional<std::string> RecordingDialogs::FileName(const FileDialogRequest& request) {
  file_requests_.push_back(request);
  if (files_.empty()) return std::nullopt;
  auto name = std::move(files_.front());
  files_.pop_front();
  return name;
}

std::optional<std::string> RecordingDialogs::Text(const std::string& text,
                                                  const std::string& caption) {
  // Text questions are logged in the same list as messages, with OkCancel as their buttons.
  shown_.push_back({text, caption, MsgButtons::OkCancel});
  if (texts_.empty()) return std::nullopt;
  auto line = std::move(texts_.front());
  texts_.pop_front();
  return line;
}

std::optional<std::string> AskText(const std::string& text, const std::string& caption) {
  return Dialogs().Text(text, caption);
}

// The previous dialogs are captured before the new ones are installed, so nested scopes unwind in
// reverse order.
ScopedDialogs::ScopedDialogs(UserDialogs& d) : previous_(&Dialogs()) {
  SetDialogs(&d);
}
ScopedDialogs::~ScopedDialogs() {
  SetDialogs(previous_);
}

}  // namespace vorn
