#pragma once
// The accessories on the parallel port: the amplifier and switch box, the turntable and the
// plain TTL lines. The port is LPT1 or LPT2 (or "OFF"); it is reached through the backend's
// ParallelPort. With no hardware, or the port "OFF", nothing is written and nothing waits.

#include <array>
#include <cstdint>

namespace vorn {

struct GeneralSettings;

// What the accessories are set to: process-wide, read by the impedance measurements and
// the measurement windows.
struct ExternalHardwareSettings {
  int port = 0;                  // 0 = "OFF", 1 = LPT1, 2 = LPT2
  int BoxModel = 0;              // see switch_box.h
  float SenseResistor = 0.127f;  // ohms, 0.05 ... 0.2
  float TurntableRpm = 1.0f;     // 0.01 ... 15000
  float TurntableStep = 6.0f;    // degrees, 1 ... 360
  bool LinkToMeasurement = false;
};
ExternalHardwareSettings& ExternalHardware();
// The settings kept in the general setup between runs: taken from it at start-up (a value
// out of its range, or one never stored, leaves its default) and written back to it before
// it is saved.
void TakeExternalHardwareSetup(const GeneralSettings& g);
void KeepExternalHardwareSetup(GeneralSettings& g);

// The last byte written to the data register.
std::uint8_t LptOutput();
// True when writes reach a port: hardware present and a port selected that opens.
bool LptActive();

// Writes `value` to the data register, keeps it as LptOutput and waits 200 ms for the
// box's relays.
void LptWrite(std::uint8_t value);
// Reads the data register, sets or clears `bit` and writes the byte back.
void LptSetBit(int bit, bool on);
// The four inputs (status bits 3 ... 6) as 0/1; zeros when nothing is connected.
std::array<int, 4> LptReadInputs();
// One turntable step: bit 7 set and written, 500 ms, cleared and written, then the time
// the table needs to turn by one step at its speed.
void TurntableStep();
// What a measurement window does between measurements: a step when linked.
void TurntableStepIfLinked();

}  // namespace vorn
