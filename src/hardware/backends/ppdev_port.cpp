/*
 * Drives a parallel port through the Linux ppdev driver. Open maps LPT1 or LPT2 to a device node,
 * opens it and claims it with PPCLAIM. The data and status registers then move through ioctl calls
 * on that descriptor, and Close releases the claim before closing. While closed, writes do nothing
 * and reads give 0.
 */
#include "hardware/backends/ppdev_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace vorn {

// LPT n maps to $VORN_LPTn when that variable is set and not empty, else to /dev/parport(n-1):
// LPT2 gives /dev/parport1.
std::string PpdevPort::DevicePath(int lpt) {
  const std::string var = "VORN_LPT" + std::to_string(lpt);
  if (const char* env = std::getenv(var.c_str()); env && *env) return env;
  return "/dev/parport" + std::to_string(lpt - 1);
}

bool PpdevPort::Open(int lpt) {
  // Reopening first drops any port held before, so one object holds at most one claim.
  Close();
  if (lpt != 1 && lpt != 2) return false;
  const int fd = ::open(DevicePath(lpt).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  if (::ioctl(fd, PPCLAIM) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void PpdevPort::Close() {
  if (fd_ < 0) return;
  ::ioctl(fd_, PPRELEASE);
  ::close(fd_);
  fd_ = -1;
}

void PpdevPort::WriteData(std::uint8_t value) {
  if (fd_ >= 0) ::ioctl(fd_, PPWDATA, &value);
}

std::uint8_t PpdevPort::ReadData() {
  std::uint8_t v = 0;
  if (fd_ >= 0) ::ioctl(fd_, PPRDATA, &v);
  return v;
}

std::uint8_t PpdevPort::ReadStatus() {
  std::uint8_t v = 0;
  if (fd_ >= 0) ::ioctl(fd_, PPRSTATUS, &v);
  return v;
}

}  // namespace vorn
