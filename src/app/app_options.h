#pragma once
// The window program's command line: the global options of vorn-cli (--home, --backend,
// --dut) and one file to open.

#include <QStringList>
#include <optional>
#include <string>

namespace vorn {

// The --view name of the Multi-Meter's panel of every reading.
inline constexpr const char* kAllReadingsView = "all";

struct AppOptions {
  std::string home;                 // --home DIR: the data root
  std::string backend;              // --backend none|sim|linux
  std::string dut;                  // --dut DUT: the virtual lab's device under test
  std::string device;               // --device ALSA: the device standing in for the board
  std::string lab_interface;        // --interface board|generic: the virtual lab's interface
  std::optional<std::string> file;  // a measurement file to open
  bool no_splash = false;           // --no-splash
  bool quit_after_start = false;    // --quit-after-start: start up, then close (scripts)
  std::string screenshot;           // --screenshot PNG: start up, save the window, close
  std::string view;                 // --view NAME: the MLS view the screenshot shows
  std::string
      window;  // --window NAME: the screenshot shows that window (hardware, options, help, about)
  bool help = false;  // --help
};

std::string AppUsage();
// `args` as QCoreApplication::arguments() gives them (program first). False with `error`
// set on bad usage.
bool ParseAppOptions(const QStringList& args, AppOptions& out, std::string& error);

}  // namespace vorn
