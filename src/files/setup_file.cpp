#include "files/setup_file.h"

#include <algorithm>
#include <cmath>

#include "files/data_root.h"
#include "files/record_io.h"

namespace vorn {

namespace {

constexpr std::size_t kFolderCapacity = 255;
constexpr std::size_t kPortCapacity = 15;
constexpr std::size_t kDeviceCapacity = 47;
constexpr std::size_t kBackendCapacity = 15;
constexpr std::size_t kAudioDeviceCapacity = 63;

constexpr std::int32_t kMinRange = -4, kMaxRange = 4;
constexpr float kMinOutputLevel = -90.0f, kMaxOutputLevel = 12.0f;

void EncodeGeneral(RecordWriter& w, const GeneralSettings& g) {
  const std::size_t base = w.Size();
  w.ShortString(g.data_folder, kFolderCapacity);
  w.ShortString(g.company_name, kFolderCapacity);
  w.ShortString(g.serial_port, kPortCapacity);
  w.I32(g.active_scheme);
  w.I32(g.screen_line_width);
  w.I32(g.print_line_width);
  w.I32(g.window_state);
  w.I32(g.window_top);
  w.I32(g.window_left);
  w.I32(g.window_width);
  w.I32(g.window_height);
  w.U8(g.prompt_on_play ? 1 : 0);
  for (bool s : g.print_switches) w.U8(s ? 1 : 0);
  w.PadTo(base + 568);
  for (const std::string& d : g.serial_devices) w.ShortString(d, kDeviceCapacity);
  w.ShortString(g.backend, kBackendCapacity);
  w.ShortString(g.audio_device, kAudioDeviceCapacity);
  w.U8(g.mic_power ? 1 : 0);
  w.Bytes(g.reserved);
  w.PadTo(base + kGeneralSettingsSize);
}

std::int32_t InRange(std::int32_t v, std::int32_t lo, std::int32_t hi, std::int32_t fallback) {
  return v >= lo && v <= hi ? v : fallback;
}

bool IsPortName(const std::string& s) {
  return s == "COM1" || s == "COM2" || s == "COM3" || s == "COM4";
}

GeneralSettings DecodeGeneral(RecordReader& r) {
  const GeneralSettings d;  // defaults for damaged fields
  GeneralSettings g;
  g.data_folder = r.ShortString(kFolderCapacity);
  g.company_name = r.ShortString(kFolderCapacity);
  g.serial_port = r.ShortString(kPortCapacity);
  if (!IsPortName(g.serial_port)) g.serial_port = d.serial_port;
  g.active_scheme = InRange(r.I32(), 0, kSchemeUser4, d.active_scheme);
  g.screen_line_width = InRange(r.I32(), 1, 3, d.screen_line_width);
  g.print_line_width = InRange(r.I32(), 1, 3, d.print_line_width);
  g.window_state = InRange(r.I32(), 0, 2, d.window_state);
  g.window_top = r.I32();
  g.window_left = r.I32();
  g.window_width = std::max(r.I32(), 0);
  g.window_height = std::max(r.I32(), 0);
  g.prompt_on_play = r.U8() != 0;
  for (bool& s : g.print_switches) s = r.U8() != 0;
  r.Skip(1);
  for (std::string& dev : g.serial_devices) dev = r.ShortString(kDeviceCapacity);
  g.backend = r.ShortString(kBackendCapacity);
  g.audio_device = r.ShortString(kAudioDeviceCapacity);
  g.mic_power = r.U8() != 0;
  r.Bytes(g.reserved);
  return g;
}

void ApplyMissingFileDefaults(SetupRecord& setup) {
  setup.colour_sets = InitialColourSets();
  setup.general.data_folder = (InstallDir() / "data").string();
}

}  // namespace

std::vector<std::uint8_t> EncodeSetup(const SetupRecord& s) {
  RecordWriter w(kSetupFileSize);
  w.I32(s.input_range);
  w.F32(s.output_level);
  w.F32(s.signal_scale);
  w.U32(s.box_output_active ? 1 : 0);
  EncodeGeneral(w, s.general);
  for (const ColourSet& set : s.colour_sets) {
    for (std::uint32_t c : set) w.U32(c);
  }
  w.PadTo(kSetupFileSize);
  return w.Take();
}

SetupRecord DecodeSetup(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kSetupFileSize) {
    throw FileError("a setup image is " + std::to_string(kSetupFileSize) + " bytes, not " +
                    std::to_string(bytes.size()));
  }
  const SetupRecord d;
  SetupRecord s;
  RecordReader r(bytes);
  s.input_range = InRange(r.I32(), kMinRange, kMaxRange, d.input_range);
  const float level = r.F32();
  s.output_level =
      std::isfinite(level) ? std::clamp(level, kMinOutputLevel, kMaxOutputLevel) : d.output_level;
  s.signal_scale = r.F32();
  s.box_output_active = r.U32() != 0;
  s.general = DecodeGeneral(r);
  for (ColourSet& set : s.colour_sets) {
    for (std::uint32_t& c : set) c = r.U32();
  }
  return s;
}

bool LoadSetup(SetupRecord& setup, const std::filesystem::path& file) {
  bool used = false;
  try {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file, kSetupFileSize);
    if (bytes.size() == kSetupFileSize) {
      setup = DecodeSetup(bytes);
      used = true;
    }
  } catch (const FileError&) {
    // Missing, unreadable or too large: the defaults below apply, silently.
  }
  if (!used) ApplyMissingFileDefaults(setup);
  // A file that never had a data folder stored would leave every dialog without a start.
  if (setup.general.data_folder.empty()) {
    setup.general.data_folder = (InstallDir() / "data").string();
  }
  setup.signal_scale = kStartSignalScale;
  return used;
}

void SaveSetup(const SetupRecord& setup, const std::filesystem::path& file) {
  WriteFileAtomic(file, EncodeSetup(setup));
}

SetupRecord& GeneralSetup() {
  static SetupRecord setup;
  return setup;
}

std::filesystem::path SetupPath() {
  return DataPath("vornpci.stp");
}

bool LoadSetup() {
  return LoadSetup(GeneralSetup(), SetupPath());
}

void SaveSetup() {
  SaveSetup(GeneralSetup(), SetupPath());
}

}  // namespace vorn
