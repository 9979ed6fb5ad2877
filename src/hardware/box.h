#pragma once
// The front-end box on the serial port: opening the port, the presence handshake, the two
// switch registers, status, memory and temperature, the reset to a known state and the
// periodic watch. Every command returns at once while the box is absent; a wrong echo
// marks it absent (the exchange still completes).

#include <cstdint>
#include <functional>
#include <string>

#include "hardware/backend.h"

namespace vorn {

// Register A bits
inline constexpr std::uint8_t kBoxStageP = 0x03;     // set = on
inline constexpr std::uint8_t kBoxPhantom = 0x0C;    // cleared = on
inline constexpr std::uint8_t kBoxLoopA = 0x10;      // set = on
inline constexpr std::uint8_t kBoxLoopB = 0x20;      // set = on
inline constexpr std::uint8_t kBoxOutputPad = 0xC0;  // set = on
// Register B bits
inline constexpr std::uint8_t kBoxStageQ = 0x03;  // set = on
inline constexpr std::uint8_t kBoxStageR = 0x0C;  // cleared = on
inline constexpr std::uint8_t kBoxAux4 = 0x10;    // set = on, cleared at reset
inline constexpr std::uint8_t kBoxAux5 = 0x20;    // cleared = on, set at reset

struct BoxState {
  bool present = false;    // BoxPresent
  bool lost = false;       // it answered and then stopped: a change asks for it again
  bool timed_out = false;  // TimedOut: the last one-byte read returned nothing
  // Images start with every switch off, the cleared-is-on bits set: a first write never
  // switches the phantom supply or stage R on by accident.
  std::uint8_t reg_a = kBoxPhantom;
  std::uint8_t reg_b = kBoxStageR;
  float vref = 1.78f;    // Vref: comparator reference, volts rms
  float adc_ref = 5.4f;  // AdcRef
  bool loop_a = false;   // loop switch states as marked by the program
  bool loop_b = false;
  bool phantom = false;  // recorded for the setup file
};
BoxState& Box();
bool BoxPresent();

// Opens the port named in `settings` (its device path from the backend): 0, 2, 4 or 8.
int OpenBoxPort(const SerialSettings& settings);
void CloseBoxPort();

void SendByte(std::uint8_t b);
int ReceiveByte();  // -1 and TimedOut set when nothing arrived

bool BoxHandshake();
void BoxPing();
void BoxWriteA(std::uint8_t value);
void BoxWriteB(std::uint8_t value);
// True when the comparator reports the output above Vref (false without a box).
bool BoxStatus();
std::uint8_t BoxReadMemory(std::uint8_t address);
// Mean of six converter readings in degrees Celsius; 273 without a box.
float BoxTemperature();
// Converter reading to degrees Celsius with the converter reference `adc_ref`.
double TemperatureFromReading(int reading, double adc_ref);
void BoxReset();

// Switches (two writes each for the two-bit ones).
void SetStageP(bool on);
void SetStageQ(bool on);
void SetStageR(bool on);
void SetOutputPad(bool on);
void SetPhantomSwitch(bool on);
void SetLoopA(bool on);
void SetLoopB(bool on);
void SetLoops(bool a, bool b);  // bit 4 write, then bit 5 write
bool StageP();
bool StageQ();
bool StageR();
bool OutputPad();

// Sets the box's switches again from the program's state after it came back: the input
// range, the output level, both loop switches and the microphone supply.
void ReapplyBoxSettings();

// A change of the box's switches outside a measurement (the output level, the input range,
// a loop switch). A box that stopped answering is asked for again first (the handshake,
// then its switches are set again), so that a retry finds a box that answers again instead
// of waiting for the watch. Returns false when the box was there and did not answer, which
// the caller reports (kBoxNotResponding); without a box from the start it changes what it
// can and returns true.
bool ChangeBoxSwitches(const std::function<void()>& change);

// The main window's 5-second watch of the box.
class BoxWatch {
 public:
  struct Result {
    std::string temperature;           // e.g. "24.3 °C"
    bool show_not_responding = false;  // show "The VORN Box is not responding"
    bool reconnected = false;          // handshake succeeded; settings were re-applied
  };
  Result Tick();
  int MissedTicks() const { return missed_; }
  // The box's silence was already reported (a failed change): the next tick does not show
  // it again, and the ticks count on towards the handshake.
  void NotRespondingShown() {
    if (missed_ == 0) missed_ = 1;
  }

 private:
  float ring_[6] = {};
  int ring_index_ = 0;
  bool first_ = true;
  int missed_ = 0;
};

inline constexpr const char* kBoxNotResponding = "The VORN Box is not responding";

// A measurement switched the box and the box did not answer: its switches may not be where
// the measurement needs them, so its result cannot be trusted.
inline constexpr const char* kBoxLostText =
    "The VORN Box stopped answering during the measurement, so its switches may not be set "
    "as the measurement needs. Check the box and its connection, then start again.";
// Throws AudioError(kBoxLostText) when the box was present (`was_present`, read before the
// switching) and no longer is.
void RequireBoxAnswering(bool was_present);

}  // namespace vorn
