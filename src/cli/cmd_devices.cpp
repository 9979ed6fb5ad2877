// vorn-cli devices: the audio devices that can stand in for the board (the one in use
// marked), the capture devices and serial ports found, and the presence test. With --use
// it stores the device choice and its channels in the general setup.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/hardware_session.h"
#include "files/setup_file.h"
#include "hardware/audio.h"
#include "hardware/audio_devices.h"
#include "hardware/backend.h"
#include "hardware/generic_interface.h"
#include "hardware/run_mode.h"

namespace vorn::cli {
namespace {

// "1,2" -> {1, 2}; channels are 1 ... 32.
std::vector<int> ChannelList(const std::string& text, const char* option) {
  // Each comma-separated item must be a whole decimal number with nothing after it. An empty item,
  // as in "", "1,,2" or a trailing comma, throws, so empty text never gives an empty list.
  std::vector<int> out;
  std::size_t at = 0;
  // The loop runs while at <= size so the item after the last comma is read. When no comma is
  // left, find gives npos, min clamps it to size, and at becomes size + 1, which ends the loop.
  // Example: "1,2" reads "1" (comma at 1, at becomes 2), then "2" (comma clamped to 3, at becomes
  // 4).
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    char* end = nullptr;
    const long v = std::strtol(item.c_str(), &end, 10);
    // strtol stops at the first non-digit, so *end != '\0' rejects "2x". The range test then keeps
    // 1 ... 32.
    if (item.empty() || *end != '\0' || v < 1 || v > 32)
      throw UsageError{std::string(option) + " wants channel numbers 1 ... 32 joined by commas"};
    out.push_back(static_cast<int>(v));
    at = comma + 1;
  }
  return out;
}

// --use NAME [--capture A,B] [--playback LIST]: the choice kept in the general setup.
void StoreChoice(const CommandArgs& a) {
  // The setup is loaded first so fields not given on the command line keep their stored values
  // when SaveSetup writes it back.
  LoadSetup();
  GeneralSettings& g = Setup().General;
  // The map starts from the stored one, so --capture and --playback each change only their own
  // part.
  ChannelMap map = ChannelMapOf(g);
  // "board" or the board's name clears the stored name. Any other name longer than 63 characters
  // is cut to its first 63.
  if (const auto use = a.Get("use")) {
    // The board's own entry is chosen by its name or "board".
    g.AudioDevice = *use == "board" || *use == kBoardName ? std::string() : use->substr(0, 63);
  }
  if (const auto c = a.Get("capture")) {
    const std::vector<int> ch = ChannelList(*c, "--capture");
    // Exactly two channels are wanted: the first becomes CH A, the second CH B. The same channel
    // twice is accepted.
    if (ch.size() != 2) throw UsageError{"--capture wants the channels of CH A and CH B: A,B"};
    map.capture_a = ch[0];
    map.capture_b = ch[1];
  }
  if (const auto p = a.Get("playback")) {
    // Playback is a bit mask with bit c-1 for channel c. It is cleared first so the list replaces
    // the stored choice. Example: "1,3" gives 0b101 = 5, and a repeated channel sets its bit once.
    map.playback = 0;
    for (int c : ChannelList(*p, "--playback")) {
      // The setup keeps eight playback channels.
      if (c > 8) throw UsageError{"--playback wants channels 1 ... 8"};
      map.playback |= 1u << (c - 1);
    }
  }
  StoreChannelMap(map, g);
  SaveSetup();
  // A zero mask is reported as every channel. Otherwise the loop lists each set bit 0 ... 31 as
  // channel 1 ... 32.
  std::string playback = map.playback == 0 ? std::string("every channel") : "channels";
  for (int c = 0; c < 32; ++c) {
    if (!(map.playback & (1u << c))) continue;
    playback += ' ';
    playback += std::to_string(c + 1);
  }
  std::printf("stored: device %s, CH A = capture %d, CH B = capture %d, playback %s\n",
              g.AudioDevice.empty() ? kBoardName : g.AudioDevice.c_str(), map.capture_a,
              map.capture_b, playback.c_str());
}

int RunDevices(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(args, {"use", "capture", "playback"});
  // Any of the three options switches to storing the choice and skips the listing and the hardware
  // start.
  if (a.Get("use") || a.Get("capture") || a.Get("playback")) {
    StoreChoice(a);
    return 0;
  }
  // Without a choice, look at the real machine even when the board is missing.
  auto session = OpenCliHardware(global, "linux");
  // in_use is empty when the board itself is in use, so the board row carries the mark unless
  // no-hardware mode is on.
  const std::string in_use = GenericInterfaceActive() ? BoardDeviceName() : std::string();
  std::printf("audio devices that play and record (* in use):\n");
  std::printf("  %s %s - the measurement board\n", in_use.empty() && !NoHardware() ? "*" : " ",
              kBoardName);
  const std::vector<std::string> also =
      in_use.empty() ? std::vector<std::string>{} : std::vector<std::string>{in_use};
  for (const AudioDeviceInfo& d : ListDuplexDevices(also))
    std::printf("  %s %s\n", d.name == in_use ? "*" : " ", DeviceLine(d).c_str());
  if (GenericInterfaceActive()) {
    const ChannelMap m = ChannelMapOf(Setup().General);
    std::printf("channels: CH A = capture %d, CH B = capture %d\n", m.capture_a, m.capture_b);
  }
  std::printf("capture devices:\n");
  const auto devices = ListInputDevices();
  if (devices.empty()) std::printf("  (none)\n");
  for (const std::string& d : devices) std::printf("  %s\n", d.c_str());

  std::printf("serial ports:\n");
  Backend& b = ActiveBackend();
  // The four COM names go through the backend's serial_path. A backend without it shows "-" and
  // missing. The error_code overload of exists keeps an unreadable path from throwing.
  for (const char* name : {"COM1", "COM2", "COM3", "COM4"}) {
    const std::string path = b.serial_path ? b.serial_path(name) : std::string();
    std::error_code ec;
    const bool exists = !path.empty() && std::filesystem::exists(path, ec);
    std::printf("  %s -> %s (%s)\n", name, path.empty() ? "-" : path.c_str(),
                exists ? "present" : "missing");
  }
  std::error_code ec;
  // USB serial devices under /dev are listed after the mapped ports. An unreadable /dev sets ec
  // and lists nothing instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0)
      std::printf("  %s\n", e.path().c_str());
  }

  // Only a zero error code from the session is reported as hardware present.
  const int code = session->ErrorCode();
  std::printf("presence test error code: %d%s\n", code,
              code == 0 ? " (hardware present)" : " (no-hardware mode)");
  return 0;
}

const CommandRegistration reg({"devices",
                               "devices [--use NAME|board] [--capture A,B] [--playback LIST]\n"
                               "                audio devices that play and record, capture "
                               "devices, serial ports, presence test;\n"
                               "                --use stores the device and its channels",
                               RunDevices});

}  // namespace
}  // namespace vorn::cli
