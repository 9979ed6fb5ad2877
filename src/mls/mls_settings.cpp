/*
 * Reads, writes and adjusts the MLS settings record and the setup file. The record goes through
 * kMlsSettingsLayout in both directions. The setters keep the frequency and time display ranges in
 * step with the rate and size. LoadMlsSetup starts from defaults and takes the stored setup only
 * if it is usable; the running and edited copies always start equal.
 */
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
  // Checking the 184 bytes first makes a truncated record throw FileError instead of reading past
  // the data.
  if (!in.Has(kMlsSettingsSize)) throw FileError("MLS settings truncated: 184 bytes needed");
  return kMlsSettingsLayout.Read(in);
}

// Board samples per sequence chip: 24000 gives 2 and 8000 gives 6. Any other rate, 48000 included,
// gives 1.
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
  return MlsOrder(s.Size) != 0 && IsSampleRate(s.Rate);
}

bool RepairFrequencySpan(TMlsSettings& s) {
  // A valid span is kept and false returned. A NaN start fails the first test, so the span is
  // reset.
  if (s.StartFreq > 0.0f && s.StopFreq > s.StartFreq && std::isfinite(s.StopFreq)) return false;
  const float fs = IsSampleRate(s.Rate) ? s.Rate : 48000.0f;
  s.StartFreq = LogSpanStart(fs);
  s.StopFreq = LogSpanStop(fs);
  return true;
}

void SetMlsRate(TMlsSettings& s, std::uint16_t fs) {
  s.Rate = fs;
  s.StartFreq = LogSpanStart(fs);
  s.StopFreq = LogSpanStop(fs);
  s.FreqXStart = s.StartFreq;
  s.FreqXStop = s.StopFreq;
  s.TimeXStart = 0.0f;
  s.TimeXStop = static_cast<float>(s.Size) / fs * 1000.0f;
}

void SetMlsSize(TMlsSettings& s, std::int32_t n) {
  // The window is reset to the whole sequence only when N actually changes.
  if (n != s.Size) {
    s.WindowStart = 0;
    s.WindowStop = n - 1;
  }
  s.Size = n;
  s.TimeXStart = 0.0f;
  s.TimeXStop = static_cast<float>(n) / s.Rate * 1000.0f;
}

std::filesystem::path MlsSetupPath() {
  return DataPath("mlspci.stp");
}

MlsSettingsCopies LoadMlsSetup() {
  MlsSettingsCopies c{DefaultMlsSettings(), DefaultMlsSettings()};
  // If the file is missing, short or unusable, both copies keep the defaults.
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
