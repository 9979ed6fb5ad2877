#include "mls/mls_settings.h"

#include <cmath>

#include "core/mls_sequence.h"
#include "core/sample_rates.h"
#include "files/data_root.h"
#include "files/file_header.h"

namespace vorn {

void WriteMlsSettings(RecordWriter& out, const TMlsSettings& s) {
  kMlsSettingsLayout.Write(out, s);
}

TMlsSettings ReadMlsSettings(RecordReader& in) {
  if (!in.Has(kMlsSettingsSize)) throw FileError("MLS settings truncated: 184 bytes needed");
  return kMlsSettingsLayout.Read(in);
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

bool MlsSettingsUsable(const TMlsSettings& s) {
  return MlsOrder(s.size) != 0 && IsSampleRate(s.fs);
}

bool RepairFrequencySpan(TMlsSettings& s) {
  if (s.f_start > 0.0f && s.f_stop > s.f_start && std::isfinite(s.f_stop)) return false;
  const float fs = IsSampleRate(s.fs) ? s.fs : 48000.0f;
  s.f_start = LogSpanStart(fs);
  s.f_stop = LogSpanStop(fs);
  return true;
}

void SetMlsRate(TMlsSettings& s, std::uint16_t fs) {
  s.fs = fs;
  s.f_start = LogSpanStart(fs);
  s.f_stop = LogSpanStop(fs);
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
