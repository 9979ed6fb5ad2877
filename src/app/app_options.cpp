/*
 * Supplies the start-up usage text and turns the command line into AppOptions. Value options take
 * the following argument, flags set booleans, and the first bare argument becomes the file to
 * open. After the loop, the backend, view and window names are checked against their allowed sets.
 * Every failure returns false with a message in error.
 */
#include "app/app_options.h"

#include "app/mls_view_option.h"
#include "app/screenshot.h"
#include "app/sine_view_option.h"

namespace vorn {

std::string AppUsage() {
  return "usage: vorn [--home DIR] [--backend none|sim|linux] [--device ALSA] "
         "[--interface board|generic] [--dut DUT] [--no-splash] [FILE]\n"
         "  FILE  a measurement file (.mls, .mlsi, ...) to open; when VORN already runs it\n"
         "        opens there\n"
         "  --screenshot PNG    start up, save a picture of the window and close\n"
         "  --view NAME         with --screenshot: the MLS window's view (magnitude, phase,\n"
         "                      impulse, step, schroeder, etc), the sinusoidal window's\n"
         "                      (magnitude, phase, harmonic) or the Multi-Meter's panel of\n"
         "                      all readings (all)\n"
         "  --window NAME       with --screenshot: the External Hardware window (hardware),\n"
         "                      the Options (options, or options-hardware on its Hardware\n"
         "                      tab), the manual (help), About (about), or the FILE's\n"
         "                      processing tools (processing-tools) or Export Data\n"
         "                      (export-data) instead\n"
         "  --quit-after-start  start up and close again (start-up checks)\n";
}

bool ParseAppOptions(const QStringList& args, AppOptions& out, std::string& error) {
  // Index 0 is the program name. A value option given twice keeps its last value, and fields of
  // out that no option names keep whatever they held on entry.
  for (int i = 1; i < args.size(); ++i) {
    const QString a = args[i];
    std::string* target = nullptr;
    if (a == "--home") target = &out.home;
    if (a == "--backend") target = &out.backend;
    if (a == "--dut") target = &out.dut;
    if (a == "--device") target = &out.device;
    if (a == "--interface") target = &out.lab_interface;
    if (a == "--screenshot") target = &out.screenshot;
    if (a == "--view") target = &out.view;
    if (a == "--window") target = &out.window;
    if (target) {
      // A value option given as the last argument has nothing to take, so parsing fails instead of
      // reading past the list.
      if (i + 1 >= args.size()) {
        error = "option " + a.toStdString() + " needs a value";
        return false;
      }
      *target = args[++i].toStdString();
      continue;
    }
    if (a == "--no-splash") {
      out.no_splash = true;
    } else if (a == "--quit-after-start") {
      out.quit_after_start = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a.startsWith("--")) {
      error = "unknown option " + a.toStdString();
      return false;
    } else if (out.file) {
      error = "only one file can be opened at start";
      return false;
    } else {
      out.file = a.toStdString();
    }
  }
  // An empty backend means none was given and passes. Because the check follows the loop, the last
  // value given is the one judged.
  if (!out.backend.empty() && out.backend != "none" && out.backend != "sim" &&
      out.backend != "linux") {
    error = "unknown backend '" + out.backend + "' (use none, sim or linux)";
    return false;
  }
  // A view passes if the MLS window or the sinusoidal window knows the name, or if it is the
  // all-readings panel.
  if (!out.view.empty() && !IsMlsViewName(out.view) && !IsSinViewName(out.view) &&
      out.view != kAllReadingsView) {
    error = "unknown view '" + out.view +
            "' (use magnitude, phase, impulse, step, schroeder, etc, harmonic or all)";
    return false;
  }
  if (!out.window.empty() && !IsScreenshotWindowName(out.window)) {
    error = "unknown window '" + out.window +
            "' (use hardware, options, options-hardware, help, about, processing-tools or "
            "export-data)";
    return false;
  }
  return true;
}

}  // namespace vorn
