#include <cstring>

#include "hardware/virtual_lab.h"

namespace vorn {

namespace {
// The virtual box's converter reference (its memory's bytes 4 ... 7); the comparator
// reference (bytes 0 ... 3) is the board's own (LabBoardGains::vref).
constexpr float kSimAdcRef = 5.4f;
}  // namespace

BoxFirmware::BoxFirmware() {
  SetVref(static_cast<float>(LabBoard().vref));
  std::memcpy(memory_ + 4, &kSimAdcRef, 4);
  // Power-on state: phantom supply off, stage R off, auxiliary switch 5 set.
  reg_a_ = 0x0C;
  reg_b_ = 0x2C;
}

void BoxFirmware::SetMemory(const std::uint8_t (&bytes)[12]) {
  std::memcpy(memory_, bytes, 12);
}

void BoxFirmware::SetVref(float volts) {
  std::memcpy(memory_, &volts, 4);
}

float BoxFirmware::Vref() const {
  float v;
  std::memcpy(&v, memory_, 4);
  return v;
}

std::vector<std::uint8_t> BoxFirmware::Receive(std::uint8_t b) {
  received_.push_back(b);
  switch (state_) {
    case State::Command:
      command_ = b;
      switch (b) {
        case 0:
        case 1:
        case 2:
        case 5:
        case 7:
        case 8:
          state_ = State::Arg;
          return {static_cast<std::uint8_t>(b + 1)};
        default:
          return {255};
      }
    case State::Arg:
      state_ = State::Command;
      switch (command_) {
        case 0:
          return {static_cast<std::uint8_t>(b == 170 ? 169 : 255)};
        case 1:
          reg_a_ = b;
          writes_.push_back({'A', b});
          return {b};
        case 2:
          reg_b_ = b;
          writes_.push_back({'B', b});
          return {b};
        case 5: {
          // Comparator: bit 2 when the output is above the reference.
          const bool above = stuck_ >= 0 ? stuck_ == 1 : output_rms_ > static_cast<double>(Vref());
          return {0, static_cast<std::uint8_t>(above ? 0x04 : 0x00)};
        }
        case 7:
          state_ = State::Address;
          return {0};
        case 8:
          return {0, temperature_};
        default:
          return {255};
      }
    case State::Address:
      state_ = State::Command;
      return {b < 12 ? memory_[b] : static_cast<std::uint8_t>(0xFF)};
  }
  return {};
}

}  // namespace vorn
