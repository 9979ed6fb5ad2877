#pragma once
// The box's serial link over a POSIX terminal device: raw 8-bit bytes, the settings of the
// port record, and reads that give up after 100 ms.

#include "hardware/backend.h"

namespace vorn {

class TermiosLink : public SerialLink {
 public:
  ~TermiosLink() override { Close(); }
  int Open(const std::string& device_path, const SerialSettings& settings) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  void SendByte(std::uint8_t b) override;
  int ReceiveByte() override;
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace vorn
