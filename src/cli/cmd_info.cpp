// vorn-cli info: one JSON object describing a measurement file.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/mls_cli.h"
#include "mls/mls_file.h"

namespace vorn::cli {
namespace {

std::string Json(const std::string& s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      o += '\\';
      o += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      o += buf;
    } else {
      o += static_cast<char>(c);
    }
  }
  return o + "\"";
}

std::string Num(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string SettingsJson(const TMlsSettings& s) {
  std::string o = "{";
  auto f = [&](const char* name, double v) {
    if (o.size() > 1) o += ", ";
    o += Json(name) + ": " + Num(v);
  };
  f("magnitude_top", s.mag_top);
  f("magnitude_bottom", s.mag_bottom);
  f("start_frequency", s.f_start);
  f("stop_frequency", s.f_stop);
  f("smoothing", s.smoothing);
  f("phase_mode", s.phase_mode);
  f("averages", s.averages);
  f("averaging_mode", s.averaging_mode);
  f("window", s.window);
  f("window_start", s.window_start);
  f("window_stop", s.window_stop);
  f("size", s.size);
  f("sampling_rate", s.fs);
  f("input_channel", s.channel);
  f("unit", s.unit);
  f("date", s.date);
  f("impedance_mode", s.impedance_mode);
  f("wrapped", s.wrapped);
  f("time_top", s.time_top);
  f("time_bottom", s.time_bottom);
  f("stimulus", s.stimulus);
  f("dbrel_reference", s.dbrel_ref);
  f("phase_top", s.phase_top);
  f("phase_bottom", s.phase_bottom);
  f("group_delay_top", s.gd_top);
  f("group_delay_bottom", s.gd_bottom);
  f("frequency_range_start", s.range_f_start);
  f("frequency_range_stop", s.range_f_stop);
  f("time_range_start", s.range_t_start);
  f("time_range_stop", s.range_t_stop);
  f("process_count", s.process_count);
  f("processed_relative", s.processed_relative);
  return o + "}";
}

int RunInfo(const GlobalOptions&, const std::vector<std::string>& args) {
  const CommandArgs a(args, {});
  if (a.Positional().size() != 1) throw UsageError{"info wants one file"};
  const std::string path = a.Positional()[0];
  // Extensions match in any case, as the window program's file dispatch matches them.
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".mls" && ext != ".mlsi")
    throw std::runtime_error("info reads MLS files (.mls, .mlsi); '" + path + "' is not one");
  const MlsDocument d = ReadMlsFile(path);
  const bool impedance = d.settings.unit == kMlsOhm;
  std::string o = "{";
  o += "\"kind\": " + Json(impedance ? "mlsi" : "mls");
  o += ", \"version\": " + std::to_string(d.version);
  o += ", \"version_text\": " + Json(d.version_text);
  o += ", \"hardware\": " + Json(d.hardware);
  o += ", \"name\": " + Json(d.name_notes.name);
  o += ", \"notes\": " + Json(d.name_notes.notes);
  o += ", \"unit_text\": " + Json(MlsUnitName(d.settings.unit));
  o += ", \"settings\": " + SettingsJson(d.settings);
  const std::string n = std::to_string(d.arrays.N);
  o += ", \"arrays\": {\"impulse_re\": " + n + ", \"impulse_im\": " + n +
       ", \"spectrum_re\": " + n + ", \"spectrum_im\": " + n + ", \"magnitude_curve\": 2048}";
  o += "}\n";
  std::fputs(o.c_str(), stdout);
  return 0;
}

const CommandRegistration reg({"info",
                               "info FILE     one JSON object describing a measurement file",
                               RunInfo});

}  // namespace
}  // namespace vorn::cli
