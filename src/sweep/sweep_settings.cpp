/*
 * Reads and writes the 64-byte sweep settings record through its fixed layout, and keeps the
 * sweep's setup file. Loading falls back to defaults when the file does not open or its record
 * fails SweepSettingsProblem; saving writes the header and then the record.
 */
#include "sweep/sweep_settings.h"

#include "files/data_root.h"
#include "files/file_header.h"
#include "sweep/sweep_settings_edit.h"

namespace vorn {

void WriteSweepSettings(RecordWriter& out, const TSweepSettings& s) {
  kSweepSettingsLayout.Write(out, s);
}

TSweepSettings ReadSweepSettings(RecordReader& in) {
  // Checking up front reports a short record as such instead of failing partway through a field.
  if (!in.Has(kSweepSettingsSize)) throw FileError("sweep settings truncated: 64 bytes needed");
  return kSweepSettingsLayout.Read(in);
}

std::filesystem::path SweepSetupPath() {
  return DataPath("swppci.stp");
}

TSweepSettings LoadSweepSetup() {
  if (auto file = OpenSetupFile(SweepSetupPath(), kHeaderSize + kSweepSettingsSize)) {
    RecordReader body = file->Body();
    const TSweepSettings s = ReadSweepSettings(body);
    if (!SweepSettingsProblem(s)) return s;
  }
  return DefaultSweepSettings();
}

void SaveSweepSetup(const TSweepSettings& s) {
  RecordWriter w(kHeaderSize + kSweepSettingsSize);
  WriteFileHeader(w);
  WriteSweepSettings(w, s);
  WriteFileAtomic(SweepSetupPath(), w.Data());
}

}  // namespace vorn
