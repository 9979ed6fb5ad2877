// The device list from ALSA: the PCM hints, each device opened (without blocking) in both
// directions to read the channel counts and rates it offers.

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>

#include "hardware/audio_devices.h"
#include "hardware/generic_lab.h"

namespace vorn {

namespace {

// Discards ALSA's error messages, so devices that fail to open while being probed print nothing.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// Opens `name` in one direction: channel range and the program's rates it offers.
bool Probe(const std::string& name, snd_pcm_stream_t stream, int& lo, int& hi,
           std::vector<int>& rates) {
  snd_pcm_t* pcm = nullptr;
  // Opening non-blocking makes a device that is in use fail at once instead of waiting.
  if (snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK) < 0) return false;
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  bool ok = snd_pcm_hw_params_any(pcm, hw) >= 0;
  unsigned cmin = 0, cmax = 0;
  if (ok)
    ok = snd_pcm_hw_params_get_channels_min(hw, &cmin) >= 0 &&
         snd_pcm_hw_params_get_channels_max(hw, &cmax) >= 0;
  if (ok) {
    lo = static_cast<int>(cmin);
    // The upper channel count is capped at 1024.
    hi = static_cast<int>(std::min(cmax, 1024u));
    rates.clear();
    // Only the program's rates are tested, against the device's full configuration space.
    for (int r : kDeviceRates)
      if (snd_pcm_hw_params_test_rate(pcm, hw, static_cast<unsigned>(r), 0) == 0)
        rates.push_back(r);
  }
  snd_pcm_close(pcm);
  return ok;
}

}  // namespace

bool ProbeDuplexDevice(const std::string& name, AudioDeviceInfo& info) {
  snd_lib_error_set_handler(&Quiet);
  info.name = name;
  // Fails while no virtual lab runs. Otherwise it reports every program rate and exactly two
  // channels in each direction.
  if (name == kGenericLabDeviceName) {
    // The virtual lab's interface, while it runs, answers for itself.
    if (!CurrentGenericLab()) return false;
    info.rates.assign(std::begin(kDeviceRates), std::end(kDeviceRates));
    info.capture_min = info.capture_max = info.playback_min = info.playback_max = 2;
    return true;
  }
  std::vector<int> out_rates, in_rates;
  if (!Probe(name, SND_PCM_STREAM_PLAYBACK, info.playback_min, info.playback_max, out_rates) ||
      !Probe(name, SND_PCM_STREAM_CAPTURE, info.capture_min, info.capture_max, in_rates))
    return false;
  info.rates.clear();
  // Keeps the common rates in playback order. Example: out {48000, 24000, 8000} and in {48000,
  // 8000} give {48000, 8000}.
  for (int r : out_rates)
    if (std::find(in_rates.begin(), in_rates.end(), r) != in_rates.end()) info.rates.push_back(r);
  return true;
}

std::vector<AudioDeviceInfo> ListDuplexDevices(const std::vector<std::string>& also) {
  snd_lib_error_set_handler(&Quiet);
  std::vector<std::pair<std::string, std::string>> names;  // name, description
  // Drops empty names and keeps the first description of a repeated name, so a hinted "default"
  // keeps its hint text.
  auto add = [&](const std::string& name, const std::string& desc) {
    if (name.empty()) return;
    for (const auto& n : names)
      if (n.first == name) return;
    names.emplace_back(name, desc);
  };
  if (CurrentGenericLab()) add(kGenericLabDeviceName, "the virtual lab's audio interface");
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) == 0) {
    for (void** h = hints; *h; ++h) {
      char* name = snd_device_name_get_hint(*h, "NAME");
      char* desc = snd_device_name_get_hint(*h, "DESC");
      char* io = snd_device_name_get_hint(*h, "IOID");
      // A hint without a direction serves both; the others cannot stand in for the board.
      if (name && !io) {
        std::string d = desc ? desc : "";
        std::replace(d.begin(), d.end(), '\n', ' ');
        add(name, d);
      }
      std::free(name);
      std::free(desc);
      std::free(io);
    }
    snd_device_name_free_hint(hints);
  }
  add("default", "the system's default device");
  add("pipewire", "PipeWire sound server");
  // Extra names get an empty description and are probed like the rest.
  for (const std::string& a : also) add(a, "");
  std::vector<AudioDeviceInfo> out;
  for (const auto& [name, desc] : names) {
    AudioDeviceInfo info;
    // Names that do not open both ways are left out of the list.
    if (!ProbeDuplexDevice(name, info)) continue;
    info.description = desc;
    out.push_back(std::move(info));
  }
  return out;
}

// Example: "hw:1", description "USB", capture 1 to 2, playback 2 to 2, rates {48000} give "hw:1 -
// USB: 1-2 in / 2 out, 48000 Hz".
std::string DeviceLine(const AudioDeviceInfo& info) {
  std::string line = info.name;
  auto range = [&line](int lo, int hi) {
    line += std::to_string(lo);
    if (hi != lo) {
      line += '-';
      line += std::to_string(hi);
    }
  };
  if (!info.description.empty()) {
    line += " - ";
    line += info.description;
  }
  line += ": ";
  range(info.capture_min, info.capture_max);
  line += " in / ";
  range(info.playback_min, info.playback_max);
  line += " out,";
  if (info.rates.empty()) line += " none of the program's rates";
  for (int r : info.rates) {
    line += ' ';
    line += std::to_string(r);
  }
  if (!info.rates.empty()) line += " Hz";
  return line;
}

}  // namespace vorn
