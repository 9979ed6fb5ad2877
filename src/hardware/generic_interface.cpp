/*
 * Tells whether an ordinary audio interface stands in for the board and keeps its calibration
 * state in the hardware state in force: the calibrated flag, the converter latency, default gain
 * tables, the channels kept in the general setup, and loading the calibration that belongs to the
 * device in force.
 */
#include "hardware/generic_interface.h"

#include <algorithm>
#include <cmath>

#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/hardware_state.h"
#include "hardware/level_calibration_file.h"
#include "hardware/run_mode.h"

namespace vorn {

bool GenericInterfaceActive() {
  const Backend& b = ActiveBackend();
  return !b.expects_box && b.name != "none" && !NoHardware();
}

bool LevelsUncalibrated() {
  return GenericInterfaceActive() && !CurrentHardware().audio.levels_calibrated;
}

void SetLevelsCalibrated(bool calibrated) {
  CurrentHardware().audio.levels_calibrated = calibrated;
}

int ConverterLatency() {
  return CurrentHardware().audio.converter_latency;
}

void SetConverterLatency(int frames) {
  // A negative latency is held at 0.
  CurrentHardware().audio.converter_latency = std::max(frames, 0);
}

void GenericDefaultTables(BoardState& b) {
  // Each of the 64 attenuator steps is 1.5 dB: step j multiplies by 10^(-1.5j/20), so step 4 gives
  // 10^-0.3, about 0.501.
  for (int j = 0; j < 64; ++j) b.OutAtten[j] = static_cast<float>(std::pow(10.0, -1.5 * j / 20.0));
  std::fill(std::begin(b.InGain), std::end(b.InGain), 1.0f);
  std::fill(std::begin(b.RangeGain), std::end(b.RangeGain), 1.0f);
  b.MixerMid = 32768;
  b.MaxOut = 1.0f;
  b.PadFactor = 1.0f;
  b.LevelScale = 1.0f;
}

ChannelMap ChannelMapOf(const GeneralSettings& g) {
  ChannelMap m;
  if (g.CaptureChannelA != 0) m.capture_a = g.CaptureChannelA;
  if (g.CaptureChannelB != 0) m.capture_b = g.CaptureChannelB;
  m.playback = g.PlaybackChannels;
  return m;
}

void StoreChannelMap(const ChannelMap& m, GeneralSettings& g) {
  // Channels are held to 1 ... 255, so a stored channel is never the 0 that ChannelMapOf reads as
  // "keep the default".
  auto channel = [](int c) { return static_cast<std::uint8_t>(std::clamp(c, 1, 255)); };
  g.CaptureChannelA = channel(m.capture_a);
  g.CaptureChannelB = channel(m.capture_b);
  g.PlaybackChannels = static_cast<std::uint8_t>(m.playback & 0xFF);
}

bool LoadInterfaceCalibration(const std::string& calibrated_device, int converter_latency) {
  // Both are reset first, so any early return leaves the interface uncalibrated with no converter
  // latency.
  SetLevelsCalibrated(false);
  SetConverterLatency(0);
  if (!GenericInterfaceActive()) return calibrated_device.empty() && LoadLevelCalibration();
  // The setup keeps only the first 31 characters of the device name, so the comparison uses the
  // same prefix.
  if (calibrated_device.empty() || calibrated_device != BoardDeviceName().substr(0, 31))
    return false;
  if (!LoadLevelCalibration()) return false;
  SetLevelsCalibrated(true);
  SetConverterLatency(converter_latency);
  return true;
}

}  // namespace vorn
