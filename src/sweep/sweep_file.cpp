/*
 * Encodes and decodes the .lsw measurement file with the record reader and writer. Encoding checks
 * that the response sizes agree, writes the fields in the layout's order, then checks that the
 * writer ended at the size SweepFileSize predicts. Decoding reads the header, settings, view
 * settings and result facts in that same order, refusing out-of-range fields, and compares the
 * byte count with the size its N and H imply before reading the float arrays. ReadSweepFile and
 * SaveSweepFile add file access around these.
 */
#include "sweep/sweep_file.h"

#include <cmath>

#include "core/mls_sequence.h"
#include "files/record_io.h"
#include "sweep/sweep_settings_edit.h"

namespace vorn {
namespace {

[[noreturn]] void Damaged(const std::string& why) {
  throw FileError("Damaged sweep file: " + why);
}

// Resizing first makes F32Array read exactly n values; one NaN or infinity rejects the whole file.
void ReadFinite(RecordReader& r, std::vector<float>& out, std::size_t n, const char* what) {
  out.resize(n);
  r.F32Array(out);
  for (float v : out)
    if (!std::isfinite(v)) Damaged(std::string(what) + " holds a value that is not a number");
}

}  // namespace

std::size_t SweepFileSize(int n, int harmonic_size) {
  // With N = 16384 and H = 4096: 1032 + 65536 + 16 · 4096 = 132104 bytes.
  return kSweepDataOffset + 4 * static_cast<std::size_t>(n) +
         4 * kSweepHarmonics * static_cast<std::size_t>(harmonic_size);
}

std::vector<std::uint8_t> EncodeSweepFile(const SweepDocument& d) {
  const TSweepResult& r = d.result;
  if (static_cast<int>(r.linear.size()) != r.N || r.N != d.settings.Size || d.view.Size != r.N)
    throw FileError("sweep file: the response is not the settings' size");
  for (const auto& h : r.harmonics)
    if (static_cast<int>(h.size()) != r.harmonic_size)
      throw FileError("sweep file: harmonic responses of unequal size");
  RecordWriter w(SweepFileSize(r.N, r.harmonic_size));
  WriteFileHeader(w);
  WriteNameNotes(w, d.name_notes.Name, d.name_notes.Notes);
  WriteSweepSettings(w, d.settings);
  WriteMlsSettings(w, d.view);
  w.I32(r.harmonic_size);
  w.U8(r.overload ? 1 : 0);
  w.Zeros(3);
  w.I32(r.latency);
  w.F32Array(r.linear);
  for (const auto& h : r.harmonics) w.F32Array(h);
  // Catches any field whose written width disagrees with the fixed layout.
  if (w.Size() != SweepFileSize(r.N, r.harmonic_size)) throw FileError("sweep file layout error");
  return w.Take();
}

SweepDocument DecodeSweepFile(std::span<const std::uint8_t> bytes) {
  RecordReader r(bytes);
  const FileHeader h = ReadFileHeader(r);
  SweepDocument d;
  d.version = HeaderVersion(h);
  d.version_text = h.VersionText;
  // Versions are in hundredths, so 600 is version 6.
  if (d.version < 600) throw FileError("File not compatible!");
  if (d.version > kProgramVersion)
    throw FileError("This file was written by a newer VORN version (" + h.VersionText + ")");
  // Once the file holds the whole fixed part, a short file is reported with its length rather than
  // failing inside a field read.
  if (bytes.size() < kSweepDataOffset)
    Damaged(std::to_string(bytes.size()) + " bytes, shorter than its fixed part");
  d.name_notes = ReadNameNotes(r);
  d.settings = ReadSweepSettings(r);
  if (auto problem = SweepSettingsProblem(d.settings)) Damaged(*problem);
  d.view = ReadMlsSettings(r);
  const int n = d.settings.Size;
  if (d.view.Size != n || !MlsSettingsUsable(d.view))
    Damaged("the view settings do not fit the response");
  if (d.view.Unit == kMlsOhm) Damaged("the view settings ask for an impedance");
  RepairFrequencySpan(d.view);
  const std::int32_t hs = r.I32();
  // H must be a power of two from 2 kSweepLead up to N; with N = 16384, 4096 passes and 3000
  // fails.
  if (hs < 2 * kSweepLead || hs > n || (hs & (hs - 1)) != 0)
    Damaged("harmonic response size " + std::to_string(hs) + " out of range");
  d.result.N = n;
  d.result.harmonic_size = hs;
  d.result.overload = r.U8() != 0;
  r.Skip(3);
  d.result.latency = r.I32();
  // Checked only once H is read, since the expected size depends on both N and H; trailing bytes
  // count as damage too.
  if (bytes.size() != SweepFileSize(n, hs))
    Damaged(std::to_string(bytes.size()) + " bytes where it holds " +
            std::to_string(SweepFileSize(n, hs)));
  ReadFinite(r, d.result.linear, static_cast<std::size_t>(n), "the linear response");
  for (auto& harmonic : d.result.harmonics)
    ReadFinite(r, harmonic, static_cast<std::size_t>(hs), "a harmonic response");
  return d;
}

SweepDocument ReadSweepFile(const std::filesystem::path& path) {
  // The limit is one byte above the largest size any valid file can have, with N and H both at
  // kSweepMaxSize.
  return DecodeSweepFile(ReadFileBytes(path, SweepFileSize(kSweepMaxSize, kSweepMaxSize) + 1));
}

void SaveSweepFile(const std::filesystem::path& path, SweepDocument doc) {
  // doc is taken by value, so renaming it here leaves the caller's document unchanged.
  doc.name_notes.Name = path.filename().string();
  WriteFileAtomic(path, EncodeSweepFile(doc));
}

}  // namespace vorn
