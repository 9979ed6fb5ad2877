/*
 * Reads and writes T&S files. Saving goes through EncodeSmlFile, which writes the header, name and
 * notes, 8 zero bytes and the two blocks, and then through an atomic write. Reading goes through
 * DecodeSmlFile, which sorts files by header version. Version-4 files are converted by
 * DecodeVersion4, which also derives the fields the old record lacks. Newer files must have the
 * exact full size. Each decoded block must pass TsParamsFault. OpenSmlFile adds the window's
 * messages around decoding, and ReadSmlFile decodes without them.
 */
#include "thiele_small/ts_file.h"

#include <cmath>
#include <numbers>

#include "files/file_header.h"
#include "files/user_dialogs.h"
#include "thiele_small/ts_compute.h"
#include "thiele_small/ts_derive.h"

namespace vorn {
namespace {

// Versions are counted in hundredths, so 400 is 4.00.
constexpr int kVersion4 = 400;
constexpr int kVersion6 = 600;
constexpr const char* kNotCompatible = "File not compatible!";

constexpr std::size_t kV4RecordOffset = 256 + 60;
constexpr std::size_t kV4ManufacturerCapacity = 20;
constexpr std::size_t kV4ModelCapacity = 32;

// The version-4 parameter record: two short texts, then 29 floats (one unused).
TTSParams DecodeVersion4(RecordReader& r, const std::string& date) {
  // The record starts after the old 256-byte header and the 60-byte text block.
  r.Seek(kV4RecordOffset);
  TTSParams p;
  p.Manufacturer = r.ShortString(kV4ManufacturerCapacity);
  p.Model = r.ShortString(kV4ModelCapacity);
  for (float* f : {&p.Fs,           &p.FsAddedMass, &p.FsKnownVol, &p.AddedMass,
                   &p.KnownVol,     &p.Diameter,    &p.ZMax,       &p.ZMaxAddedMass,
                   &p.ZMaxKnownVol, &p.ZF1F2,       &p.F1,         &p.F2,
                   &p.Re,           &p.Rms,         &p.Qms,        &p.Qes,
                   &p.Qts,          &p.Cms,         &p.Mms,        &p.BL,
                   &p.VAS})
    *f = r.F32();
  // This skips the 22nd float, which the record does not use.
  r.Skip(4);
  for (float* f : {&p.L1kHz, &p.L10kHz, &p.CAS, &p.RAS, &p.MAS, &p.RAT, &p.SD}) *f = r.F32();
  p.L1kHz *= 1000.0f;  // henries then, millihenries now
  p.L10kHz *= 1000.0f;
  p.Date = date;
  // What the old record did not hold follows from what it did; a block without a
  // resonance has no circuit.
  const double res = static_cast<double>(p.ZMax) - p.Re, w0 = 2.0 * std::numbers::pi * p.Fs;
  // Without a positive Fs and Qms and a ZMax above Re, RES, CMES and LCES keep their default
  // values.
  if (p.Fs > 0.0f && res > 0.0 && p.Qms > 0.0f) {
    const double cmes = p.Qms / (w0 * res);
    p.RES = static_cast<float>(res);
    p.CMES = static_cast<float>(cmes * 1e6);
    p.LCES = static_cast<float>(1.0 / (w0 * w0 * cmes) * 1e3);
  }
  p.MMD =
      static_cast<float>(p.Mms - kTsAirLoad * std::pow(static_cast<double>(p.SD), 1.5) * 1000.0);
  // DeriveCommon overwrites RAT, so the stored value is put back afterwards. RMT and, when the
  // efficiency is positive, dBSPL and Eta keep the values it recomputes.
  const float rat = p.RAT;  // stored in the record, not derived
  DeriveCommon(p);
  p.RAT = rat;
  return p;
}

void CheckBlock(const TTSParams& p, const char* which) {
  const std::string fault = TsParamsFault(p);
  if (!fault.empty()) throw FileError(std::string("Damaged T&S file: ") + which + ": " + fault);
}

}  // namespace

std::vector<std::uint8_t> EncodeSmlFile(const TSDocument& doc, const std::string& name) {
  RecordWriter w(kSmlFileSize);
  WriteFileHeader(w);
  WriteNameNotes(w, name, doc.comment);
  w.Zeros(8);
  WriteTsParams(w, doc.main);
  WriteTsParams(w, doc.second);
  // A layout that writes too few or too many bytes throws here, before anything reaches the disk.
  if (w.Size() != kSmlFileSize) throw FileError("T&S file layout error");
  return w.Take();
}

TSDocument DecodeSmlFile(const std::vector<std::uint8_t>& bytes, const std::string& file_name,
                         const std::string& date) {
  if (bytes.size() < kHeaderSize)
    throw FileError("Not a T&S file (too short): " + std::to_string(bytes.size()) + " bytes");
  RecordReader r(bytes);
  const FileHeader h = ReadFileHeader(r);
  TSDocument d;
  d.version = HeaderVersion(h);
  d.version_text = h.VersionText;
  // The version test comes before any size test. An old file therefore throws exactly
  // kNotCompatible, which OpenSmlFile matches by its text.
  if (d.version < kVersion4) throw FileError(kNotCompatible);
  if (d.version > kProgramVersion)
    throw FileError("This file was written by a newer VORN version (" + h.VersionText +
                    ") and cannot be opened.");
  // Versions 4.00 up to 5.99 take the old path. Bytes beyond the 530 a version-4 file needs are
  // ignored.
  if (d.version < kVersion6) {
    if (bytes.size() < kSmlVersion4Size)
      throw FileError("Damaged T&S file: " + std::to_string(bytes.size()) +
                      " bytes where a version-4 file holds at least 530.");
    d.version4 = true;
    d.name = file_name;
    d.main = DecodeVersion4(r, date);
    CheckBlock(d.main, "parameters");
    return d;
  }
  if (bytes.size() != kSmlFileSize)
    throw FileError("Damaged T&S file: " + std::to_string(bytes.size()) +
                    " bytes where 2700 are expected.");
  const NameNotes nn = ReadNameNotes(r);
  d.name = nn.Name;
  d.comment = nn.Notes;
  // The main block is read from its fixed offset, wherever the name and notes reading stopped.
  r.Seek(kSmlMainOffset);
  d.main = ReadTsParams(r);
  d.second = ReadTsParams(r);
  CheckBlock(d.main, "main block");
  CheckBlock(d.second, "second block");
  return d;
}

void SaveSmlFile(const std::filesystem::path& path, TSDocument& doc) {
  const std::string name = path.filename().string();
  WriteFileAtomic(path, EncodeSmlFile(doc, name));
  // The name is set only after the write succeeded, since a throw from WriteFileAtomic skips this
  // line.
  doc.name = name;
}

TSDocument ReadSmlFile(const std::filesystem::path& path) {
  // Nothing valid is larger than a full file; a cap keeps a foreign file from being read
  // whole.
  return DecodeSmlFile(ReadFileBytes(path, 1u << 20), path.filename().string(), TsDateText());
}

SmlOpenResult OpenSmlFile(const std::filesystem::path& path, TSDocument& doc) {
  std::vector<std::uint8_t> bytes;
  try {
    // The 1 MiB cap makes a large foreign file fail in ReadFileBytes instead of being read whole.
    bytes = ReadFileBytes(path, 1u << 20);
  } catch (const FileError& e) {
    ShowMessage(e.what(), "ERROR");
    return {SmlOpenStatus::Refused, e.what()};
  }
  // The old-file notice comes before the conversion, as the user expects to read it first.
  if (bytes.size() >= kHeaderSize) {
    RecordReader r(bytes);
    const int v = HeaderVersion(ReadFileHeader(r));
    if (v >= kVersion4 && v < kVersion6) ShowMessage("VORN Version 4 File!", "INFO");
  }
  try {
    // `doc` is assigned only when decoding returns, so a throw leaves the previous document in
    // place.
    doc = DecodeSmlFile(bytes, path.filename().string(), TsDateText());
  } catch (const FileError& e) {
    // Only the exact kNotCompatible text counts as an old file; every other error counts as
    // Refused.
    const bool old = std::string(e.what()) == kNotCompatible;
    ShowMessage(e.what(), "ERROR");
    return {old ? SmlOpenStatus::NotCompatible : SmlOpenStatus::Refused, e.what()};
  }
  return {SmlOpenStatus::Loaded, {}};
}

}  // namespace vorn
