// vorn-cli info: one JSON object describing a measurement file.

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/json_out.h"
#include "cli/mls_cli.h"
#include "cli/ts_json.h"
#include "mls/mls_file.h"
#include "thiele_small/ts_file.h"

namespace vorn::cli {
namespace {

std::string SettingsJson(const TMlsSettings& s) {
  std::string o = "{";
  auto f = [&](const char* name, double v) {
    if (o.size() > 1) o += ", ";
    o += JsonText(name) + ": " + JsonNumber(v);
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

int SmlInfo(const std::string& path) {
  const TSDocument d = ReadSmlFile(path);
  std::string o = "{\"kind\": \"sml\"";
  o += ", \"version\": " + std::to_string(d.version);
  o += ", \"version_text\": " + JsonText(d.version_text);
  o += ", \"version4\": " + std::string(d.version4 ? "true" : "false");
  o += ", \"name\": " + JsonText(d.name);
  o += ", \"notes\": " + JsonText(d.comment);
  o += ", \"main\": " + TsBlockJson(d.main);
  o += ", \"second\": " + TsBlockJson(d.second);
  o += "}\n";
  std::fputs(o.c_str(), stdout);
  return 0;
}

int RunInfo(const GlobalOptions&, const std::vector<std::string>& args) {
  const CommandArgs a(args, {});
  if (a.Positional().size() != 1) throw UsageError{"info wants one file"};
  const std::string path = a.Positional()[0];
  // Extensions match in any case, as the window program's file dispatch matches them.
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".sml") return SmlInfo(path);
  if (ext != ".mls" && ext != ".mlsi")
    throw std::runtime_error("info reads MLS files (.mls, .mlsi) and T&S files (.sml); '" + path +
                             "' is not one");
  const MlsDocument d = ReadMlsFile(path);
  const bool impedance = d.settings.unit == kMlsOhm;
  std::string o = "{";
  o += "\"kind\": " + JsonText(impedance ? "mlsi" : "mls");
  o += ", \"version\": " + std::to_string(d.version);
  o += ", \"version_text\": " + JsonText(d.version_text);
  o += ", \"hardware\": " + JsonText(d.hardware);
  o += ", \"name\": " + JsonText(d.name_notes.name);
  o += ", \"notes\": " + JsonText(d.name_notes.notes);
  o += ", \"unit_text\": " + JsonText(MlsUnitName(d.settings.unit));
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
