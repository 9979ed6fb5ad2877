#pragma once
// The parallel port through the kernel's ppdev driver: LPT1 is /dev/parport0, LPT2
// /dev/parport1 (or $VORN_LPT1, $VORN_LPT2). The port is claimed while it is open.

#include <string>

#include "hardware/backend.h"

namespace vorn {

class PpdevPort : public ParallelPort {
 public:
  ~PpdevPort() override { Close(); }
  bool Open(int lpt) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  void WriteData(std::uint8_t value) override;
  std::uint8_t ReadData() override;
  std::uint8_t ReadStatus() override;

  // The device path of LPT1 / LPT2.
  static std::string DevicePath(int lpt);

 private:
  int fd_ = -1;
};

}  // namespace vorn
