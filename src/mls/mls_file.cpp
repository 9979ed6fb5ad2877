#include "mls/mls_file.h"

#include "files/user_dialogs.h"
#include "mls/mls_sequence.h"

namespace vorn {
namespace {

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
    bytes = ReadFileBytes(path, MlsFileSize(kMlsMaxSize));
  } catch (const FileError& e) {
    p.status = MlsOpenStatus::Unreadable;
    p.message = e.what();
    return p;
  }
  if (bytes.size() < kMlsDataOffset) {
    p.status = MlsOpenStatus::Damaged;
    p.message = "Not an MLS file (too short): " + path.filename().string();
    return p;
  }
  RecordReader r(bytes);
  const FileHeader h = ReadFileHeader(r);
  p.doc.version = HeaderVersion(h);
  p.doc.version_text = h.version_text;
  p.doc.hardware = h.hardware;
  if (p.doc.version < kOldestVersion) {
    p.status = MlsOpenStatus::NotCompatible;
    p.message = "File not compatible!";
    return p;
  }
  if (p.doc.version > kProgramVersion) {
    p.status = MlsOpenStatus::NewerVersion;
    p.message = "This file was written by a newer VORN version (" + h.version_text +
                ") and cannot be opened.";
    return p;
  }
  p.doc.name_notes = ReadNameNotes(r);
  p.doc.settings = ReadMlsSettings(r);
  const int n = p.doc.settings.size;
  if (!IsMlsSize(n)) {
    p.status = MlsOpenStatus::Damaged;
    p.message = "Damaged MLS file: size " + std::to_string(n) + " is not 4096 ... 131072.";
    return p;
  }
  if (bytes.size() != MlsFileSize(n)) {
    p.status = MlsOpenStatus::Damaged;
    p.message = "Damaged MLS file: " + std::to_string(bytes.size()) + " bytes where size " +
                std::to_string(n) + " needs " + std::to_string(MlsFileSize(n)) + ".";
    return p;
  }
  TMlsArrays& a = p.doc.arrays;
  a.Resize(n);
  r.F32Array(a.impulse_re);
  r.F32Array(a.impulse_im);
  r.F32Array(a.spectrum_re);
  r.F32Array(a.spectrum_im);
  p.doc.curve = ReadCurveRecord(r);
  a.RecomputePeak();
  return p;
}

// Fields that a zero span would make undrawable get their defaults back.
void RepairSpans(TMlsSettings& s) {
  if (s.time_top == s.time_bottom) s.time_top = 1.0f, s.time_bottom = -1.0f;
  if (s.phase_top == s.phase_bottom) s.phase_top = 180.0f, s.phase_bottom = -180.0f;
  if (s.gd_top == s.gd_bottom) s.gd_top = 10.0f, s.gd_bottom = -10.0f;
  if (s.range_f_start == s.range_f_stop) s.range_f_start = 20.0f, s.range_f_stop = 22339.2f;
  if (s.range_t_start == s.range_t_stop) {
    s.range_t_start = 0.0f;
    s.range_t_stop = static_cast<float>(s.size) / s.fs * 1000.0f;
  }
}

}  // namespace

std::size_t MlsFileSize(int n) {
  return kMlsDataOffset + 16 * static_cast<std::size_t>(n) + kCurveRecordSize;
}

std::filesystem::path MlsFileNameFor(const std::filesystem::path& path, std::uint8_t unit) {
  if (unit == kMlsOhm && path.extension() == ".mls") {
    std::filesystem::path p = path;
    p += "i";
    return p;
  }
  return path;
}

std::filesystem::path SaveMlsFile(const std::filesystem::path& path, const MlsDocument& doc) {
  const TMlsArrays& a = doc.arrays;
  const int n = doc.settings.size;
  if (!IsMlsSize(n) || a.N != n || static_cast<int>(a.impulse_re.size()) != n ||
      static_cast<int>(a.spectrum_im.size()) != n)
    throw FileError("MLS data do not match the size in the settings; nothing was saved");
  const std::filesystem::path target = MlsFileNameFor(path, doc.settings.unit);
  RecordWriter w(MlsFileSize(n));
  WriteFileHeader(w);
  WriteNameNotes(w, target.filename().string(), doc.name_notes.notes);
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
  if (p.status != MlsOpenStatus::Loaded) return;
  if (p.doc.hardware == "ISA") {
    if (!isa_rate) return;
    p.doc.settings.fs = *isa_rate;
  }
  if (!IsMlsRate(p.doc.settings.fs)) {
    p.status = MlsOpenStatus::Damaged;
    p.message = "Damaged MLS file: sampling rate " + std::to_string(p.doc.settings.fs) +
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
    ShowMessage(p.message, "ERROR");
    return {p.status, p.message};
  }
  TMlsSettings& s = p.doc.settings;
  RepairSpans(s);
  RepairFrequencySpan(s);
  if (ctx.keep_scales_of) {
    const TMlsSettings& cur = *ctx.keep_scales_of;
    if (cur.unit == s.unit && cur.fs == s.fs)
      s.mag_top = cur.mag_top, s.mag_bottom = cur.mag_bottom;
    s.time_top = cur.time_top;
    s.time_bottom = cur.time_bottom;
    s.range_f_start = cur.range_f_start;
    s.range_f_stop = cur.range_f_stop;
    if (cur.size == s.size) s.range_t_start = cur.range_t_start, s.range_t_stop = cur.range_t_stop;
  }
  doc = std::move(p.doc);
  return {MlsOpenStatus::Loaded, {}};
}

}  // namespace vorn
