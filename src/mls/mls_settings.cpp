#include "mls/mls_settings.h"

#include <cmath>

#include "core/mls_sequence.h"
#include "files/data_root.h"
#include "files/file_header.h"

namespace vorn {
namespace {

// Offset of each field, for filling gaps and keeping them.
struct Span {
  std::size_t at, len;
};
constexpr Span kFields[] = {{0, 18}, {20, 6}, {28, 16}, {48, 10}, {60, 9}, {72, 40}, {113, 1}};

bool InField(std::size_t i) {
  for (const Span& s : kFields)
    if (i >= s.at && i < s.at + s.len) return true;
  return false;
}

}  // namespace

void WriteMlsSettings(RecordWriter& out, const TMlsSettings& s) {
  RecordWriter w(kMlsSettingsSize);
  w.F32(s.mag_top);
  w.F32(s.mag_bottom);
  w.F32(s.f_start);
  w.F32(s.f_stop);
  w.U8(s.smoothing);
  w.U8(s.phase_mode);
  w.U8(s.gaps[18]);
  w.U8(s.gaps[19]);
  w.I32(s.averages);
  w.U8(s.averaging_mode);
  w.U8(s.window);
  w.U8(s.gaps[26]);
  w.U8(s.gaps[27]);
  w.I32(s.window_start);
  w.I32(s.window_stop);
  w.I32(s.size);
  w.U16(s.fs);
  w.U8(s.channel);
  w.U8(s.unit);
  for (std::size_t i = 44; i < 48; ++i) w.U8(s.gaps[i]);
  w.F64(s.date);
  w.U8(s.impedance_mode);
  w.U8(s.wrapped);
  w.U8(s.gaps[58]);
  w.U8(s.gaps[59]);
  w.F32(s.time_top);
  w.F32(s.time_bottom);
  w.U8(s.stimulus);
  for (std::size_t i = 69; i < 72; ++i) w.U8(s.gaps[i]);
  w.F32(s.dbrel_ref);
  w.F32(s.phase_top);
  w.F32(s.phase_bottom);
  w.F32(s.gd_top);
  w.F32(s.gd_bottom);
  w.F32(s.range_f_start);
  w.F32(s.range_f_stop);
  w.F32(s.range_t_start);
  w.F32(s.range_t_stop);
  w.I32(s.process_count);
  w.U8(s.gaps[112]);
  w.U8(s.processed_relative);
  for (std::size_t i = 114; i < kMlsSettingsSize; ++i) w.U8(s.gaps[i]);
  out.Bytes(w.Data());
}

TMlsSettings ReadMlsSettings(RecordReader& in) {
  if (!in.Has(kMlsSettingsSize)) throw FileError("MLS settings truncated: 184 bytes needed");
  std::array<std::uint8_t, kMlsSettingsSize> raw{};
  in.Bytes(raw);
  RecordReader r(raw);
  TMlsSettings s;
  s.mag_top = r.F32();
  s.mag_bottom = r.F32();
  s.f_start = r.F32();
  s.f_stop = r.F32();
  s.smoothing = r.U8();
  s.phase_mode = r.U8();
  r.Seek(20);
  s.averages = r.I32();
  s.averaging_mode = r.U8();
  s.window = r.U8();
  r.Seek(28);
  s.window_start = r.I32();
  s.window_stop = r.I32();
  s.size = r.I32();
  s.fs = r.U16();
  s.channel = r.U8();
  s.unit = r.U8();
  r.Seek(48);
  s.date = r.F64();
  s.impedance_mode = r.U8();
  s.wrapped = r.U8();
  r.Seek(60);
  s.time_top = r.F32();
  s.time_bottom = r.F32();
  s.stimulus = r.U8();
  r.Seek(72);
  s.dbrel_ref = r.F32();
  s.phase_top = r.F32();
  s.phase_bottom = r.F32();
  s.gd_top = r.F32();
  s.gd_bottom = r.F32();
  s.range_f_start = r.F32();
  s.range_f_stop = r.F32();
  s.range_t_start = r.F32();
  s.range_t_stop = r.F32();
  s.process_count = r.I32();
  r.Seek(113);
  s.processed_relative = r.U8();
  for (std::size_t i = 0; i < kMlsSettingsSize; ++i)
    if (!InField(i)) s.gaps[i] = raw[i];
  return s;
}

int HoldFactor(std::uint16_t fs) {
  switch (fs) {
    case 24000:
      return 2;
    case 12000:
      return 4;
    case 8000:
      return 6;
    default:
      return 1;
  }
}

bool IsMlsRate(long fs) {
  return fs == 48000 || fs == 24000 || fs == 12000 || fs == 8000;
}

bool MlsSettingsUsable(const TMlsSettings& s) {
  return MlsOrder(s.size) != 0 && IsMlsRate(s.fs);
}

bool RepairFrequencySpan(TMlsSettings& s) {
  if (s.f_start > 0.0f && s.f_stop > s.f_start && std::isfinite(s.f_stop)) return false;
  const float fs = IsMlsRate(s.fs) ? s.fs : 48000.0f;
  s.f_start = fs / 2400.0f;
  s.f_stop = fs * 0.4654f;
  return true;
}

void SetMlsRate(TMlsSettings& s, std::uint16_t fs) {
  s.fs = fs;
  s.f_start = fs / 2400.0f;
  s.f_stop = fs * 0.4654f;
  s.range_f_start = s.f_start;
  s.range_f_stop = s.f_stop;
  s.range_t_start = 0.0f;
  s.range_t_stop = static_cast<float>(s.size) / fs * 1000.0f;
}

void SetMlsSize(TMlsSettings& s, std::int32_t n) {
  if (n != s.size) {
    s.window_start = 0;
    s.window_stop = n - 1;
  }
  s.size = n;
  s.range_t_start = 0.0f;
  s.range_t_stop = static_cast<float>(n) / s.fs * 1000.0f;
}

std::filesystem::path MlsSetupPath() {
  return DataPath("mlspci.stp");
}

MlsSettingsCopies LoadMlsSetup() {
  MlsSettingsCopies c{DefaultMlsSettings(), DefaultMlsSettings()};
  if (auto file = OpenSetupFile(MlsSetupPath(), kAnySize)) {
    RecordReader body = file->Body();
    if (body.Has(kMlsSettingsSize)) {
      TMlsSettings s = ReadMlsSettings(body);
      if (MlsSettingsUsable(s)) {
        RepairFrequencySpan(s);
        c.running = s;
      }
    }
  }
  c.edited = c.running;
  return c;
}

void SaveMlsSetup(const TMlsSettings& edited) {
  RecordWriter w(kHeaderSize + kMlsSettingsSize);
  WriteFileHeader(w);
  WriteMlsSettings(w, edited);
  WriteFileAtomic(MlsSetupPath(), w.Data());
}

}  // namespace vorn
