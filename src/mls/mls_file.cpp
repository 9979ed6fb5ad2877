/*
 * Reads and writes the MLS measurement file. Parse loads the whole file and checks the version,
 * the size field and the exact byte count before it reads the four float arrays and the curve
 * record. CheckRate then checks the sampling rate. ReadMlsFile throws on any failure. OpenMlsFile
 * shows the message, repairs zero display spans, may carry over the current scales, and only then
 * moves the result into the caller's document. SaveMlsFile writes the same fields in the same
 * order.
 */
#include "mls/mls_file.h"

#include "core/mls_sequence.h"
#include "files/user_dialogs.h"

namespace vorn {
namespace {

// Versions are in hundredths: 600 is 6.00.
constexpr int kOldestVersion = 600;

struct Parsed {
  MlsDocument doc;
  MlsOpenStatus status = MlsOpenStatus::Loaded;
  std::string message;
};

Parsed Parse(const std::filesystem::path& path) {
  Parsed p;
  std::vector<std::uint8_t> bytes;
  try {
    // The read is bounded by the byte count of the largest size.
    bytes = ReadFileBytes(path, MlsFileSize(kMlsMaxSize));
  } catch (const FileError& e) {
    p.status = MlsOpenStatus::Unreadable;
    p.message = e.what();
    return p;
  }
  // Anything shorter than the data offset cannot hold the header, name, notes and settings that
  // come before the arrays.
  if (bytes.size() < kMlsDataOffset) {
    p.status = MlsOpenStatus::Damaged;
    p.message = "Not an MLS file (too short): " + path.filename().string();
    return p;
  }
  RecordReader r(bytes);
  const FileHeader h = ReadFileHeader(r);
  p.doc.version = HeaderVersion(h);
  p.doc.version_text = h.VersionText;
  p.doc.hardware = h.Hardware;
  if (p.doc.version < kOldestVersion) {
    p.status = MlsOpenStatus::NotCompatible;
    p.message = "File not compatible!";
    return p;
  }
  if (p.doc.version > kProgramVersion) {
    p.status = MlsOpenStatus::NewerVersion;
    p.message = "This file was written by a newer VORN version (" + h.VersionText +
                ") and cannot be opened.";
    return p;
  }
  p.doc.name_notes = ReadNameNotes(r);
  p.doc.settings = ReadMlsSettings(r);
  const int n = p.doc.settings.Size;
  if (!IsMlsSize(n)) {
    p.status = MlsOpenStatus::Damaged;
    p.message = "Damaged MLS file: size " + std::to_string(n) + " is not 4096 ... 131072.";
    return p;
  }
  // The size must match exactly. For N = 4096 that is 956 + 16 x 4096 + 8212 = 74704 bytes.
  if (bytes.size() != MlsFileSize(n)) {
    p.status = MlsOpenStatus::Damaged;
    p.message = "Damaged MLS file: " + std::to_string(bytes.size()) + " bytes where size " +
                std::to_string(n) + " needs " + std::to_string(MlsFileSize(n)) + ".";
    return p;
  }
  TMlsArrays& a = p.doc.arrays;
  // Arrays are sized to N first; the reads then fill them in file order.
  a.Resize(n);
  r.F32Array(a.impulse_re);
  r.F32Array(a.impulse_im);
  r.F32Array(a.spectrum_re);
  r.F32Array(a.spectrum_im);
  p.doc.curve = ReadCurveRecord(r);
  // The peak is not stored in the file; it is derived from the loaded impulse.
  a.RecomputePeak();
  return p;
}

// Fields that a zero span would make undrawable get their defaults back.
void RepairSpans(TMlsSettings& s) {
  if (s.TimeTop == s.TimeBottom) s.TimeTop = 1.0f, s.TimeBottom = -1.0f;
  if (s.PhaseTop == s.PhaseBottom) s.PhaseTop = 180.0f, s.PhaseBottom = -180.0f;
  if (s.GdTop == s.GdBottom) s.GdTop = 10.0f, s.GdBottom = -10.0f;
  if (s.FreqXStart == s.FreqXStop) s.FreqXStart = kDefaultStartFreq, s.FreqXStop = kDefaultStopFreq;
  if (s.TimeXStart == s.TimeXStop) {
    s.TimeXStart = 0.0f;
    // Time range in milliseconds: 4096 samples at 48000 Hz gives 85.33 ms.
    s.TimeXStop = static_cast<float>(s.Size) / s.Rate * 1000.0f;
  }
}

}  // namespace

std::size_t MlsFileSize(int n) {
  // Sixteen bytes per index: four float32 arrays of N each.
  return kMlsDataOffset + 16 * static_cast<std::size_t>(n) + kCurveRecordSize;
}

std::filesystem::path MlsFileNameFor(const std::filesystem::path& path, std::uint8_t unit) {
  // Only the exact extension ".mls" changes. A name already ending in ".mlsi" or in ".MLS" stays
  // as it is.
  if (unit == kMlsOhm && path.extension() == ".mls") {
    std::filesystem::path p = path;
    p += "i";
    return p;
  }
  return path;
}

std::filesystem::path SaveMlsFile(const std::filesystem::path& path, const MlsDocument& doc) {
  const TMlsArrays& a = doc.arrays;
  const int n = doc.settings.Size;
  // A mismatch throws before any file is opened, so an existing file is left as it was.
  if (!IsMlsSize(n) || a.N != n || static_cast<int>(a.impulse_re.size()) != n ||
      static_cast<int>(a.spectrum_im.size()) != n)
    throw FileError("MLS data do not match the size in the settings; nothing was saved");
  const std::filesystem::path target = MlsFileNameFor(path, doc.settings.Unit);
  RecordWriter w(MlsFileSize(n));
  WriteFileHeader(w);
  // The stored name is the target's, so an Ohm save records the ".mlsi" name.
  WriteNameNotes(w, target.filename().string(), doc.name_notes.Notes);
  WriteMlsSettings(w, doc.settings);
  w.F32Array(a.impulse_re);
  w.F32Array(a.impulse_im);
  w.F32Array(a.spectrum_re);
  w.F32Array(a.spectrum_im);
  WriteCurveRecord(w, doc.curve);
  WriteFileAtomic(target, w.Data());
  return target;
}

namespace {

// Any file but one of the older "ISA" board must carry one of the four rates. An "ISA"
// file takes the rate in use (`isa_rate`) when it is loaded; inspected, it keeps its own.
void CheckRate(Parsed& p, std::optional<std::uint16_t> isa_rate) {
  // An earlier failure keeps its status and message.
  if (p.status != MlsOpenStatus::Loaded) return;
  if (p.doc.hardware == "ISA") {
    // When only inspecting, an "ISA" file skips the rate check altogether.
    if (!isa_rate) return;
    p.doc.settings.Rate = *isa_rate;
  }
  if (!IsSampleRate(p.doc.settings.Rate)) {
    p.status = MlsOpenStatus::Damaged;
    p.message = "Damaged MLS file: sampling rate " + std::to_string(p.doc.settings.Rate) +
                " Hz is not 48000, 24000, 12000 or 8000.";
  }
}

}  // namespace

MlsDocument ReadMlsFile(const std::filesystem::path& path) {
  Parsed p = Parse(path);
  CheckRate(p, std::nullopt);
  if (p.status != MlsOpenStatus::Loaded) throw FileError(p.message);
  return std::move(p.doc);
}

MlsOpenResult OpenMlsFile(const std::filesystem::path& path, MlsDocument& doc,
                          const MlsOpenContext& ctx) {
  Parsed p = Parse(path);
  CheckRate(p, ctx.current_fs);
  if (p.status != MlsOpenStatus::Loaded) {
    // p is local, so returning here leaves the caller's doc unchanged.
    ShowMessage(p.message, "ERROR");
    return {p.status, p.message};
  }
  TMlsSettings& s = p.doc.settings;
  RepairSpans(s);
  RepairFrequencySpan(s);
  // Time scale and frequency range are always carried over. Magnitude scale needs the same unit
  // and rate, and the time range needs the same N.
  if (ctx.keep_scales_of) {
    const TMlsSettings& cur = *ctx.keep_scales_of;
    if (cur.Unit == s.Unit && cur.Rate == s.Rate)
      s.MagTop = cur.MagTop, s.MagBottom = cur.MagBottom;
    s.TimeTop = cur.TimeTop;
    s.TimeBottom = cur.TimeBottom;
    s.FreqXStart = cur.FreqXStart;
    s.FreqXStop = cur.FreqXStop;
    if (cur.Size == s.Size) s.TimeXStart = cur.TimeXStart, s.TimeXStop = cur.TimeXStop;
  }
  // The only place doc changes, reached only after every check passed.
  doc = std::move(p.doc);
  return {MlsOpenStatus::Loaded, {}};
}

}  // namespace vorn
