/*
 * Serialises the waterfall settings record through its fixed layout, checks it, and loads or saves
 * the setup file. LoadWtfSetup starts from defaults and takes the file's record only when it is
 * opened, read and usable.
 */
#include "waterfall/wtf_settings.h"

#include <cmath>

#include "files/data_root.h"
#include "files/file_header.h"

namespace vorn {

void WriteWtfSettings(RecordWriter& out, const TWtfSettings& s) {
  kWtfSettingsLayout.Write(out, s);
}

TWtfSettings ReadWtfSettings(RecordReader& in) {
  // Checked first, so the layout never reads past the end.
  if (!in.Has(kWtfSettingsSize)) throw FileError("waterfall settings truncated: 1352 bytes needed");
  return kWtfSettingsLayout.Read(in);
}

const char* WtfModeName(std::uint8_t mode) {
  switch (mode) {
    case kWtfCsd:
      return "CSD";
    case kWtfEtf:
      return "ETF";
    case kWtfFile:
      return "File";
    default:
      return "?";
  }
}

bool WtfSettingsUsable(const TWtfSettings& s) {
  const auto finite = [](double v) { return std::isfinite(v); };
  // ZSpan must be exactly 20, 40 or 80, and StopFreq below 1e7 Hz; the finite checks reject NaN
  // and infinity in each float and in Date.
  return s.Spectra >= 1 && s.Spectra <= kWtfMaxSpectra && s.Mode <= kWtfFile &&
         (s.ZSpan == 20 || s.ZSpan == 40 || s.ZSpan == 80) && s.StartFreq > 0.0f &&
         s.StopFreq > s.StartFreq && s.StopFreq < 1.0e7f && finite(s.ZStart) && finite(s.ZStep) &&
         finite(s.ZStop) && finite(s.Rise) && finite(s.ZTop) && finite(s.Date);
}

std::filesystem::path WtfSetupPath() {
  return DataPath("wtfpci.stp");
}

WtfSettingsCopies LoadWtfSetup() {
  WtfSettingsCopies c{DefaultWtfSettings(), DefaultWtfSettings()};
  if (auto file = OpenSetupFile(WtfSetupPath(), kHeaderSize + kWtfSettingsSize)) {
    RecordReader body = file->Body();
    const TWtfSettings s = ReadWtfSettings(body);
    // An unusable record leaves the defaults; edited is copied from working below, so both copies
    // match.
    if (WtfSettingsUsable(s)) c.working = s;
  }
  c.edited = c.working;
  return c;
}

void SaveWtfSetup(const TWtfSettings& edited) {
  RecordWriter w(kHeaderSize + kWtfSettingsSize);
  WriteFileHeader(w);
  // Only the edited record is stored; the working record is not written here.
  WriteWtfSettings(w, edited);
  WriteFileAtomic(WtfSetupPath(), w.Data());
}

}  // namespace vorn
