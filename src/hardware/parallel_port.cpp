/*
 * Drives the parallel-port accessories through the backend's ParallelPort, reached only through
 * Port(), which opens, reopens or closes the port to match the selected LPT number on each call.
 * Every write goes through WriteRaw, so the byte is mirrored in lpt_output for LptOutput and
 * TurntableStep to build on. The settings are one function-local static, filled from the general
 * setup and written back to it.
 */
#include "hardware/parallel_port.h"

#include "files/setup_file.h"
#include "hardware/backend.h"
#include "hardware/hardware_state.h"
#include "hardware/run_mode.h"
#include "hardware/switch_box.h"

namespace vorn {

namespace {

// The port opened on the backend in force, opened (again) when the selection changed.
ParallelPort* Port() {
  if (NoHardware()) return nullptr;
  HardwareState& hw = CurrentHardware();
  ParallelPort* p = hw.backend.parallel.get();
  const int want = ExternalHardware().port;
  // Port 0 means OFF: an open port is closed and lpt_opened reset to 0, so a later selection opens
  // it again.
  if (!p || want == 0) {
    if (p && p->IsOpen()) p->Close();
    hw.lpt_opened = 0;
    return nullptr;
  }
  // Opening happens only when the selection changed or the port closed; a failed open records 0,
  // so the next call tries again.
  if (hw.lpt_opened != want || !p->IsOpen()) {
    hw.lpt_opened = p->Open(want) ? want : 0;
  }
  return hw.lpt_opened == want ? p : nullptr;
}

void WriteRaw(ParallelPort& p, std::uint8_t value) {
  p.WriteData(value);
  CurrentHardware().lpt_output = value;
}

}  // namespace

ExternalHardwareSettings& ExternalHardware() {
  static ExternalHardwareSettings settings;
  return settings;
}

std::uint8_t LptOutput() {
  return CurrentHardware().lpt_output;
}

bool LptActive() {
  return Port() != nullptr;
}

void LptWrite(std::uint8_t value) {
  ParallelPort* p = Port();
  if (!p) return;
  WriteRaw(*p, value);
  HardwareSleepMs(200);
}

void LptSetBit(int bit, bool on) {
  ParallelPort* p = Port();
  if (!p || bit < 0 || bit > 7) return;
  const auto mask = static_cast<std::uint8_t>(1u << bit);
  // The byte is read back from the port, not from lpt_output, so the other seven bits keep what
  // the port holds.
  const std::uint8_t v = p->ReadData();
  WriteRaw(*p, on ? static_cast<std::uint8_t>(v | mask) : static_cast<std::uint8_t>(v & ~mask));
}

std::array<int, 4> LptReadInputs() {
  std::array<int, 4> in{};
  ParallelPort* p = Port();
  if (!p) return in;
  const std::uint8_t status = p->ReadStatus();
  // Status bit 3 goes to in[0] through bit 6 to in[3]; status 0x28 gives {1, 0, 1, 0}.
  for (int i = 0; i < 4; ++i) in[i] = (status >> (3 + i)) & 1;
  return in;
}

void TurntableStep() {
  ParallelPort* p = Port();
  if (!p) return;
  // Bit 7 pulses the turntable while the other bits keep the byte last written.
  WriteRaw(*p, static_cast<std::uint8_t>(LptOutput() | 0x80));
  HardwareSleepMs(500);
  WriteRaw(*p, static_cast<std::uint8_t>(LptOutput() & ~0x80));
  const ExternalHardwareSettings& s = ExternalHardware();
  HardwareSleepMs(TurntableTurnMs(s.TurntableRpm, s.TurntableStep));
}

void TakeExternalHardwareSetup(const GeneralSettings& g) {
  ExternalHardwareSettings s;
  auto in = [](float v, float lo, float hi, float fallback) {
    return v >= lo && v <= hi ? v : fallback;
  };
  // A value out of range keeps the default of a fresh ExternalHardwareSettings, not the value now
  // in force.
  if (g.LptPort <= 2) s.port = g.LptPort;
  if (g.BoxModel <= 6) s.BoxModel = g.BoxModel;
  s.SenseResistor = in(g.SenseResistor, kMinSenseResistor, kMaxSenseResistor, s.SenseResistor);
  s.TurntableRpm = in(g.TurntableRpm, kMinRpm, kMaxRpm, s.TurntableRpm);
  s.TurntableStep = in(g.TurntableStep, kMinResolution, kMaxResolution, s.TurntableStep);
  s.LinkToMeasurement = g.LinkToMeasurement;
  ExternalHardware() = s;
}

void KeepExternalHardwareSetup(GeneralSettings& g) {
  const ExternalHardwareSettings& s = ExternalHardware();
  g.LptPort = static_cast<std::uint8_t>(s.port);
  g.BoxModel = static_cast<std::uint8_t>(s.BoxModel);
  g.SenseResistor = s.SenseResistor;
  g.TurntableRpm = s.TurntableRpm;
  g.TurntableStep = s.TurntableStep;
  g.LinkToMeasurement = s.LinkToMeasurement;
}

void TurntableStepIfLinked() {
  if (ExternalHardware().LinkToMeasurement) TurntableStep();
}

}  // namespace vorn
