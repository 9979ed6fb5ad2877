#include "app/single_instance.h"

#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>

#include "app/autofile.h"
#include "files/data_root.h"
#include "files/record_io.h"
#include "files/window_messages.h"

namespace vorn {

namespace {

QString LockPath() {
  return QString::fromStdString(DataPath("TEMP/vorn.lock").string());
}

QByteArray MessageLine(int message) {
  return QByteArray::number(message) + '\n';
}

}  // namespace

QString InstanceSocketName() {
  // The runtime folder belongs to the user alone (mode 0700); the socket itself is also
  // restricted to the user when it is created. The data root is part of the name so that
  // separate data roots run separate programs.
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  const QByteArray root =
      QByteArray::fromStdString(std::filesystem::weakly_canonical(InstallDir()).string());
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash(root, QCryptographicHash::Sha1).toHex().left(16));
  return dir + QStringLiteral("/vorn-%1-%2.sock").arg(::getuid()).arg(hash);
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::BecomeFirst(QString* error) {
  lock_ = std::make_unique<QLockFile>(LockPath());
  lock_->setStaleLockTime(0);  // a lock whose process is gone is taken over
  if (!lock_->tryLock(0)) {
    if (error && lock_->error() != QLockFile::LockFailedError) {
      *error = QStringLiteral(
                   "cannot create the lock file %1; check that the data folder is "
                   "writable")
                   .arg(LockPath());
    }
    lock_.reset();
    return false;
  }
  const QString name = InstanceSocketName();
  // We hold the lock, so a socket left at this name belongs to a program that died.
  QLocalServer::removeServer(name);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    if (error) *error = QStringLiteral("cannot listen on %1: %2").arg(name, server->errorString());
    delete server;
    lock_.reset();
    return false;
  }
  server_ = server;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::ReadClient);
  return true;
}

void SingleInstance::ReadClient() {
  while (QLocalSocket* client = server_->nextPendingConnection()) {
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, this, [this, client] {
      while (client->canReadLine()) {
        const int message = client->readLine().trimmed().toInt();
        if (message == WM_RESTORE_INSTANCE) emit RestoreRequested();
        if (message == WM_OPEN_AUTOFILE) emit OpenAutoFileRequested();
      }
    });
  }
}

namespace {

// Connects to the running program (which may hold the lock but not listen yet, so this
// retries for a while) and sends the message lines.
bool SendToRunningInstance(const QByteArray& lines, QString* error, int timeout_ms) {
  QLocalSocket socket;
  QElapsedTimer clock;
  clock.start();
  while (true) {
    socket.connectToServer(InstanceSocketName());
    if (socket.waitForConnected(500)) break;
    if (clock.elapsed() > timeout_ms) {
      if (error) {
        *error = QStringLiteral("the running VORN program does not answer (%1)")
                     .arg(socket.errorString());
      }
      return false;
    }
    QThread::msleep(50);
  }
  socket.write(lines);
  const bool sent = socket.waitForBytesWritten(timeout_ms) || socket.bytesToWrite() == 0;
  socket.disconnectFromServer();
  if (!sent && error) *error = QStringLiteral("could not reach the running VORN program");
  return sent;
}

}  // namespace

bool HandOverToRunningInstance(const std::optional<std::string>& file, QString* error,
                               int timeout_ms) {
  QByteArray lines = MessageLine(WM_RESTORE_INSTANCE);
  bool handed = true;
  if (file) {
    // The running program has its own current folder, so hand over an absolute path.
    std::error_code ec;
    std::string path = std::filesystem::absolute(*file, ec).lexically_normal().string();
    if (ec) path = *file;
    try {
      WriteAutoFile(path);
      lines += MessageLine(WM_OPEN_AUTOFILE);
    } catch (const FileError& e) {
      if (error) *error = QString::fromStdString(e.what());
      handed = false;  // the running program is still restored
    }
  }
  QString send_error;
  const bool sent = SendToRunningInstance(lines, &send_error, timeout_ms);
  if (!sent && handed && error) *error = send_error;
  return sent && handed;
}

}  // namespace vorn
