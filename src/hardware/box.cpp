/*
 * Drives the front-end box over a serial link, one byte out and one echo back per step. Each
 * command first sends its code and checks the echo through Exchange, which marks the box absent
 * and lost on the first wrong echo. The shared BoxState holds the presence flags and the
 * last-written image of both switch registers, so switch setters change bits in that image and
 * rewrite the whole byte. Commands return at once while the box is absent; ChangeBoxSwitches and
 * BoxWatch::Tick run the handshake again for a lost box and then restore its switches through
 * ReapplyBoxSettings.
 */
#include "hardware/box.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "hardware/board.h"
#include "hardware/hardware_state.h"
#include "hardware/run_mode.h"

namespace vorn {

namespace {

SerialLink& Link() {
  return *ActiveBackend().serial;
}

// One command byte with its expected echo; a wrong echo marks the box absent.
void Exchange(std::uint8_t command, std::uint8_t expected) {
  SendByte(command);
  // Only the first wrong echo flips the flags, so later commands in the same sequence see an
  // absent box and return early.
  if (ReceiveByte() != expected && Box().present) {
    Box().present = false;
    Box().lost = true;
  }
}

void WriteBits(bool reg_b, std::uint8_t bits, bool set) {
  BoxState& box = Box();
  // The image is changed before the write and kept even when the write fails, so later reads such
  // as StageP report what was asked for.
  std::uint8_t& image = reg_b ? box.reg_b : box.reg_a;
  image = set ? static_cast<std::uint8_t>(image | bits) : static_cast<std::uint8_t>(image & ~bits);
  if (reg_b) {
    BoxWriteB(image);
  } else {
    BoxWriteA(image);
  }
}

// A two-bit switch: the lower bit first, then the upper bit, one write each.
void TwoBitSwitch(bool reg_b, std::uint8_t mask, bool set) {
  if (!Box().present) return;
  // The low bit is isolated by mask AND its two's-complement negation: for mask 0x0C this gives
  // 0x04, so 0x04 is written first and then 0x08.
  const std::uint8_t low = mask & static_cast<std::uint8_t>(-static_cast<int>(mask));
  WriteBits(reg_b, low, set);
  WriteBits(reg_b, static_cast<std::uint8_t>(mask & ~low), set);
}

float FloatFromBytes(const std::uint8_t* b) {
  float f;
  // The first four bytes are reinterpreted as a float as they stand, with no byte swapping.
  std::memcpy(&f, b, 4);  // little-endian host
  return f;
}

}  // namespace

BoxState& Box() {
  return CurrentHardware().box;
}
bool BoxPresent() {
  return Box().present;
}

void RequireBoxAnswering(bool was_present) {
  if (was_present && !Box().present) throw AudioError(kBoxLostText);
}

int OpenBoxPort(const SerialSettings& settings) {
  Backend& b = ActiveBackend();
  b.serial->Close();
  // Only the first four characters of the port name are looked up; without a path lookup or with
  // an empty path the result is 2 and the port stays closed.
  const std::string name = settings.port.substr(0, 4);
  const std::string path = b.serial_path ? b.serial_path(name) : std::string();
  if (path.empty()) return 2;
  return b.serial->Open(path, settings);
}

void CloseBoxPort() {
  Link().Close();
}

void SendByte(std::uint8_t b) {
  Link().SendByte(b);
}

int ReceiveByte() {
  const int v = Link().ReceiveByte();
  // Updated on every read, so it describes only the most recent byte.
  Box().timed_out = v < 0;
  return v;
}

bool BoxHandshake() {
  if (!Link().IsOpen()) {
    Box().present = false;
    return false;
  }
  // Drain whatever is still on the line (bounded: a line that never goes quiet fails).
  for (int i = 0; i < 4096 && ReceiveByte() >= 0; ++i) {
  }
  SendByte(0);
  // An answer of 1 here means a command was still in progress; one more zero byte completes it,
  // and its reply is discarded.
  if (ReceiveByte() == 1) {
    SendByte(0);
    ReceiveByte();
  }
  SendByte(0);
  const int a = ReceiveByte();
  SendByte(170);
  const int b = ReceiveByte();
  // The normal answer to 0 then 170 is 1 then 169; on success the code waits 2 s before returning.
  if (a == 1 && b == 169) {
    Box().present = true;
    Box().lost = false;
    HardwareSleepMs(2000);
    return true;
  }
  Box().present = false;
  SendByte(0);
  // The second path expects 255, then after 1 s two zero bytes answered by 1 and 255; any other
  // reply leaves the box absent.
  if (ReceiveByte() != 255) return false;
  HardwareSleepMs(1000);
  SendByte(0);
  const int c = ReceiveByte();
  SendByte(0);
  const int d = ReceiveByte();
  if (c == 1 && d == 255) {
    Box().present = true;
    Box().lost = false;
    return true;
  }
  return false;
}

void BoxPing() {
  if (!Box().present) return;
  Exchange(0, 1);
  // The reply to 170 is read only to keep the byte stream in step; it is not checked.
  SendByte(170);
  ReceiveByte();
}

void BoxWriteA(std::uint8_t value) {
  // The image is stored before the presence check, so it also records writes made while no box
  // answers.
  Box().reg_a = value;
  if (!Box().present) return;
  Exchange(1, 2);
  SendByte(value);
  ReceiveByte();
}

void BoxWriteB(std::uint8_t value) {
  Box().reg_b = value;
  if (!Box().present) return;
  Exchange(2, 3);
  SendByte(value);
  ReceiveByte();
}

bool BoxStatus() {
  if (!Box().present) return false;
  Exchange(5, 6);
  SendByte(0);
  // One reply byte is discarded before the status byte; a timeout (-1) gives false, and otherwise
  // bit 0x04 is the result.
  ReceiveByte();
  const int s = ReceiveByte();
  return s >= 0 && (s & 0x04) != 0;
}

std::uint8_t BoxReadMemory(std::uint8_t address) {
  if (!Box().present) return 0;
  Exchange(7, 8);
  SendByte(0);
  ReceiveByte();
  SendByte(address);
  const int v = ReceiveByte();
  // A timed-out read yields 0, the same value that address can legitimately hold.
  return v < 0 ? 0 : static_cast<std::uint8_t>(v);
}

double TemperatureFromReading(int reading, double adc_ref) {
  // Example with adc_ref 5.4 and reading 220: 5.4 / 255 * 220 = 4.6588, minus 4.2588 gives 0.4,
  // and 0.4 / 0.0156 gives about 25.6 °C.
  return ((adc_ref / 255.0) * reading - 4.2588) / 0.0156;
}

float BoxTemperature() {
  if (!Box().present) return 273.0f;
  double sum = 0;
  for (int i = 0; i < 6; ++i) {
    Exchange(8, 9);
    SendByte(0);
    ReceiveByte();
    const int a = ReceiveByte();
    // A reading that timed out counts as 0 and still enters the mean of six.
    sum += TemperatureFromReading(a < 0 ? 0 : a, Box().adc_ref);
  }
  return static_cast<float>(sum / 6.0);
}

void SetStageP(bool on) {
  TwoBitSwitch(false, kBoxStageP, on);
}
void SetPhantomSwitch(bool on) {
  // The requested state is recorded even without a box; the bits are written inverted because on
  // means cleared.
  Box().phantom = on;
  TwoBitSwitch(false, kBoxPhantom, !on);
}
void SetOutputPad(bool on) {
  TwoBitSwitch(false, kBoxOutputPad, on);
}
void SetStageQ(bool on) {
  TwoBitSwitch(true, kBoxStageQ, on);
}
void SetStageR(bool on) {
  TwoBitSwitch(true, kBoxStageR, !on);
}

void SetLoopA(bool on) {
  Box().loop_a = on;
  // A loop is one bit wide, so it takes a single write, and only when the box answers.
  if (Box().present) WriteBits(false, kBoxLoopA, on);
}

void SetLoopB(bool on) {
  Box().loop_b = on;
  if (Box().present) WriteBits(false, kBoxLoopB, on);
}

void SetLoops(bool a, bool b) {
  SetLoopA(a);
  SetLoopB(b);
}

bool StageP() {
  return (Box().reg_a & kBoxStageP) == kBoxStageP;
}
bool StageQ() {
  return (Box().reg_b & kBoxStageQ) == kBoxStageQ;
}
bool StageR() {
  // Stage R is on when both of its bits are cleared.
  return (Box().reg_b & kBoxStageR) == 0;
}
bool OutputPad() {
  return (Box().reg_a & kBoxOutputPad) == kBoxOutputPad;
}

void BoxReset() {
  // Both loop flags are cleared even without a box, so ReapplyBoxSettings later restores them as
  // off.
  Box().loop_a = false;
  Box().loop_b = false;
  if (!Box().present) return;
  WriteBits(true, kBoxAux4, false);
  SetStageP(false);
  SetOutputPad(true);
  SetStageR(false);
  SetLoops(false, false);
  WriteBits(true, kBoxAux5, true);
  // Bytes 0–3 hold vref and bytes 4–7 hold adc_ref; all twelve bytes are summed for the blank
  // check, which treats every byte being 255 as blank memory.
  std::uint8_t mem[12];
  int sum = 0;
  for (int i = 0; i < 12; ++i) {
    mem[i] = BoxReadMemory(static_cast<std::uint8_t>(i));
    sum += mem[i];
  }
  // A box lost during the reads returns garbage zeros, so in that case the stored references are
  // kept.
  if (!Box().present || sum == 12 * 255) return;  // blank memory: keep the values
  // A reference that is not a positive number (a damaged or foreign memory image) would
  // turn every level and temperature derived from it into garbage: keep the previous one.
  const float vref = FloatFromBytes(mem), adc_ref = FloatFromBytes(mem + 4);
  if (std::isfinite(vref) && vref > 0.0f) Box().vref = vref;
  if (std::isfinite(adc_ref) && adc_ref > 0.0f) Box().adc_ref = adc_ref;
}

void ReapplyBoxSettings() {
  SetInputRange(Board().InputRange);
  SetOutputLevel(Board().OutputLevel);
  SetLoopA(Box().loop_a);
  SetLoopB(Box().loop_b);
  SetPhantomSwitch(Box().phantom);
}

bool ChangeBoxSwitches(const std::function<void()>& change) {
  // A box that answered once and then stopped gets one handshake before the change; if it answers
  // again, its switches are restored before `change` runs.
  if (!Box().present && Box().lost && BoxHandshake()) ReapplyBoxSettings();
  const bool had_box = Box().present || Box().lost;
  change();
  // Example: with the box lost and the handshake failed, had_box is true and present is false, so
  // the result is false; a box that never answered gives true.
  return Box().present || !had_box;
}

BoxWatch::Result BoxWatch::Tick() {
  Result r;
  // While no box answers, each tick adds 273 to the ring, and the shown mean moves toward that
  // value.
  const float t = BoxTemperature();
  if (first_) {
    // The first reading fills all six slots, so the first text shows that reading and not an
    // average with zeros.
    for (float& v : ring_) v = t;
    first_ = false;
  } else {
    ring_[ring_index_] = t;
  }
  ring_index_ = (ring_index_ + 1) % 6;
  double mean = 0;
  for (float v : ring_) mean += v;
  mean /= 6.0;
  char text[32];
  std::snprintf(text, sizeof text,
                "%.1f \xC2\xB0"
                "C",
                mean);
  r.temperature = text;
  if (Box().present) missed_ = 0;
  if (!Box().present) {
    ++missed_;
    // "Not responding" is shown only on the first missed tick; NotRespondingShown sets the count
    // to 1 to skip it.
    if (missed_ == 1) r.show_not_responding = true;
    // From the third missed tick on, every tick tries the handshake again, which blocks for the
    // drain and the sleeps.
    if (missed_ >= 3 && BoxHandshake()) {
      missed_ = 0;
      r.reconnected = true;
      ReapplyBoxSettings();
    }
  }
  return r;
}

}  // namespace vorn
