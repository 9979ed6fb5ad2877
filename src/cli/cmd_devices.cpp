// vorn-cli devices: the capture devices and serial ports found, and the presence test.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/hardware_session.h"
#include "hardware/audio.h"
#include "hardware/backend.h"

namespace vorn::cli {
namespace {

int RunDevices(const GlobalOptions& global, const std::vector<std::string>& args) {
  CommandArgs(args, {});
  // Without a choice, look at the real machine even when the board is missing.
  auto session = OpenCliHardware(global, "linux");
  std::printf("capture devices:\n");
  const auto devices = ListInputDevices();
  if (devices.empty()) std::printf("  (none)\n");
  for (const std::string& d : devices) std::printf("  %s\n", d.c_str());

  std::printf("serial ports:\n");
  Backend& b = ActiveBackend();
  for (const char* name : {"COM1", "COM2", "COM3", "COM4"}) {
    const std::string path = b.serial_path ? b.serial_path(name) : std::string();
    std::error_code ec;
    const bool exists = !path.empty() && std::filesystem::exists(path, ec);
    std::printf("  %s -> %s (%s)\n", name, path.empty() ? "-" : path.c_str(),
                exists ? "present" : "missing");
  }
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0)
      std::printf("  %s\n", e.path().c_str());
  }

  const int code = session->ErrorCode();
  std::printf("presence test error code: %d%s\n", code,
              code == 0 ? " (hardware present)" : " (no-hardware mode)");
  return 0;
}

const CommandRegistration reg({"devices",
                               "devices       capture devices, serial ports, presence test",
                               RunDevices});

}  // namespace
}  // namespace vorn::cli
