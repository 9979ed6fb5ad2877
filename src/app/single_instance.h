#pragma once
// One running program per user and data root. The first start takes a lock file in the
// data root and listens on a local socket that only the same user can reach; a later
// start finds the lock taken, hands its file over through TEMP/AutoFile.txt, tells the
// running program over the socket and ends.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

// The socket name for the current user and data root (a path in the user's runtime folder).
QString InstanceSocketName();

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock and starts listening. False when another instance holds the lock (or the
  // lock cannot be created; then `error` says why).
  bool BecomeFirst(QString* error = nullptr);
  bool IsFirst() const { return server_ != nullptr; }

 signals:
  // WM_RESTORE_INSTANCE and WM_OPEN_AUTOFILE from a later start.
  void RestoreRequested();
  void OpenAutoFileRequested();

 private:
  void ReadClient();
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

// The part of a later start: writes the hand-over file when `file` is given (made absolute
// against the current folder) and tells the running instance to restore itself and open
// it. Waits up to `timeout_ms` for the running instance to listen. Returns false with
// `error` set when the file could not be written or the instance could not be reached.
bool HandOverToRunningInstance(const std::optional<std::string>& file, QString* error,
                               int timeout_ms = 3000);

}  // namespace vorn
