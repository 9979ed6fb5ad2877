#pragma once
// The audio devices a user can choose to stand in for the board: the ALSA PCM devices that
// can both play and record (from ALSA's device hints, with "default" and "pipewire" when
// they open), each with the rates and channel counts it offers, and, while the virtual
// lab's generic interface runs, that interface.

#include <string>
#include <vector>

namespace vorn {

struct AudioDeviceInfo {
  std::string name;         // what the device is opened with ("hw:CARD=USB,DEV=0", ...)
  std::string description;  // first line of ALSA's description
  std::vector<int> rates;   // the program's rates (48000, 24000, 12000, 8000) both
                            // directions offer
  int capture_min = 0, capture_max = 0;    // capture channel counts
  int playback_min = 0, playback_max = 0;  // playback channel counts
};

// The rates the program measures at.
inline constexpr int kDeviceRates[] = {48000, 24000, 12000, 8000};

// Every device that opens for playback and for capture. `also` names devices to probe
// beside the hints (the one in use, say); each device appears once.
std::vector<AudioDeviceInfo> ListDuplexDevices(const std::vector<std::string>& also = {});

// Probes one device; false when it does not open in both directions.
bool ProbeDuplexDevice(const std::string& name, AudioDeviceInfo& info);

// "NAME - description: 2 in / 2 out, 48000 24000 Hz" (channel ranges as "1-8").
std::string DeviceLine(const AudioDeviceInfo& info);

}  // namespace vorn
