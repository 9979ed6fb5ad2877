/*
 * Converts between the multi-meter and its fixed-size .met file. EncodeMetFile writes the header,
 * name and notes, settings, readings and generator blocks in that order. DecodeMetFile reads them
 * back in the same order and checks the data as it goes. The Save, Open and Load functions join
 * these steps to the live MultiMeter through a MeterDocument.
 */
#include "meters/meter_file.h"

#include <cmath>

#include "files/record_io.h"
#include "meters/multi_meter.h"

namespace vorn {

std::vector<std::uint8_t> EncodeMetFile(const MeterDocument& d) {
  RecordWriter w(kMetFileSize);
  WriteFileHeader(w);
  WriteNameNotes(w, d.name, d.notes);
  WriteMeterSettings(w, d.settings);
  for (float r : d.readings) w.F32(r);
  WriteGeneratorState(w, d.generator);
  // Guards against the blocks adding up to something other than the 1600 bytes that readers
  // expect.
  if (w.Size() != kMetFileSize) throw FileError("meter file layout error");
  return w.Take();
}

MeterDocument DecodeMetFile(const std::vector<std::uint8_t>& bytes) {
  RecordReader r(bytes);
  const FileHeader h = ReadFileHeader(r);
  MeterDocument d;
  d.version = HeaderVersion(h);
  d.version_text = h.VersionText;
  // The version check comes before the size check, so an old or newer file is reported as such
  // even when its length also differs.
  RequireMeasurementVersion(h);
  if (bytes.size() != kMetFileSize)
    throw FileError("Damaged meter file: " + std::to_string(bytes.size()) +
                    " bytes where it holds " + std::to_string(kMetFileSize));
  const NameNotes nn = ReadNameNotes(r);
  d.name = nn.Name;
  d.notes = nn.Notes;
  d.settings = ReadMeterSettings(r);
  const std::uint32_t n = d.settings.Size;
  // The FFT size must be a power of two from 256 to 65536: 16384 passes, while 3000 fails because
  // 3000 & 2999 is not 0.
  if (n < 256 || n > 65536 || (n & (n - 1)) != 0)
    throw FileError("Damaged meter file: FFT size " + std::to_string(n) + " out of range");
  for (float& v : d.readings) {
    v = r.F32();
    // A NaN or infinite stored reading is shown as 0 rather than carried into the display.
    if (!std::isfinite(v)) v = 0.0f;
  }
  d.generator = ReadGeneratorState(r);
  SanitiseMeterSettings(d.settings);
  return d;
}

MeterDocument ReadMetFile(const std::filesystem::path& path) {
  return DecodeMetFile(ReadFileBytes(path, kMetFileSize + 1));
}

MeterDocument MeterToDocument(const MultiMeter& m, const std::string& notes) {
  MeterDocument d;
  d.name = m.file_name;
  d.notes = notes;
  d.settings = m.settings;
  d.readings = m.Readings;
  d.generator = m.generator;
  return d;
}

void SaveMetFile(MultiMeter& m, const std::filesystem::path& path, const std::string& notes) {
  MeterDocument d = MeterToDocument(m, notes);
  // The stored name is the file name without its folder.
  d.name = path.filename().string();
  WriteFileAtomic(path, EncodeMetFile(d));
  // The meter's name changes only after the write succeeded; if WriteFileAtomic throws, it keeps
  // its old name.
  m.file_name = d.name;
}

void LoadMeterDocument(MultiMeter& m, const MeterDocument& d) {
  // Stop comes first because it stamps settings.Date and replaces generator. The assignments below
  // then overwrite both with the file's values.
  m.Stop();
  m.settings = d.settings;
  m.TakeStoredReadings(d.readings);
  m.generator = d.generator;
  m.file_name = d.name;
}

void OpenMetFile(MultiMeter& m, const std::filesystem::path& path, std::string* notes) {
  const MeterDocument d = ReadMetFile(path);
  LoadMeterDocument(m, d);
  // The notes are optional output; pass null to drop them.
  if (notes) *notes = d.notes;
}

}  // namespace vorn
