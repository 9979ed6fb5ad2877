/*
 * Opens a terminal device exclusively for the box link and sets it raw at the requested baud, byte
 * size, parity and stop bits, with reads that end after at most 100 ms. Open returns 0 on success,
 * 2 when the device cannot be opened or held exclusively, 4 for unsupported settings or a failed
 * line setup, and 8 when the time-outs cannot be set.
 */
#include "hardware/backends/termios_link.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {

namespace {

// Any rate not listed gives 0, which Open rejects with code 4.
speed_t BaudConstant(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return 0;
  }
}

}  // namespace

int TermiosLink::Open(const std::string& device_path, const SerialSettings& settings) {
  Close();
  const int fd = ::open(device_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 2;
  // Not shared: no second opener while we hold it.
  if (::ioctl(fd, TIOCEXCL) != 0) {
    ::close(fd);
    return 2;
  }
  termios t{};
  const speed_t speed = BaudConstant(settings.baud);
  if (::tcgetattr(fd, &t) != 0 || speed == 0 || settings.byte_size < 5 || settings.byte_size > 8) {
    ::close(fd);
    return 4;
  }
  ::cfmakeraw(&t);
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // byte_size 5 ... 8, checked above, indexes CS5 ... CS8. Parity 1 is odd, 2 is even, and any
  // other value means none.
  t.c_cflag |= kSizes[settings.byte_size - 5] | CLOCAL | CREAD;
  if (settings.parity == 1) t.c_cflag |= PARENB | PARODD;
  if (settings.parity == 2) t.c_cflag |= PARENB;
  if (settings.stop_bits == 2) t.c_cflag |= CSTOPB;
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    ::close(fd);
    return 4;
  }
  // Time-outs: a read returns what arrived, or nothing after 100 ms.
  t.c_cc[VMIN] = 0;
  // VTIME counts tenths of a second and VMIN 0 lets a read return with no byte, so an idle line
  // gives 0 after 100 ms.
  t.c_cc[VTIME] = 1;
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    ::close(fd);
    return 8;
  }
  fd_ = fd;
  return 0;
}

void TermiosLink::Close() {
  if (fd_ >= 0) {
    ::ioctl(fd_, TIOCNXCL);  // the exclusive claim ends with our use of the port
    ::close(fd_);
  }
  fd_ = -1;
}

void TermiosLink::SendByte(std::uint8_t b) {
  if (fd_ < 0) return;
  for (int tries = 0; tries < 3; ++tries) {
    const ssize_t w = ::write(fd_, &b, 1);
    // A zero-byte write, EINTR or EAGAIN is retried, three tries in all; any other error ends the
    // attempt and the byte is dropped.
    if (w == 1 || (w < 0 && errno != EINTR && errno != EAGAIN)) break;
  }
}

int TermiosLink::ReceiveByte() {
  if (fd_ < 0) return -1;
  std::uint8_t b = 0;
  for (int tries = 0; tries < 3; ++tries) {
    const ssize_t r = ::read(fd_, &b, 1);
    if (r == 1) return b;
    // Only an interrupted read is retried; a time-out (0 bytes) or another error returns -1.
    if (r == 0 || errno != EINTR) break;
  }
  return -1;
}

}  // namespace vorn
