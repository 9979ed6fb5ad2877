/*
 * Reads and writes sinusoidal measurement files, the sinusoidal setup file and the dump of the
 * engine's last result. A current file has a fixed size and holds these blocks in order: header,
 * name and notes, settings, step table, fundamental table, stored curve and four harmonic tables.
 * Encoding and decoding use that same order. Version-4 files are decoded from offsets into their
 * old blocks, with the other settings defaulted, and their step table is rebuilt from their
 * frequencies. ClassifySinFile's header version chooses the decoder. OpenSinFile applies the
 * decoded file to the engine.
 */
#include "sine/sine_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/measurement_date.h"
#include "files/data_root.h"
#include "files/user_dialogs.h"
#include "sine/sine_curves.h"

namespace vorn {
namespace {

constexpr std::size_t kSettingsAt = kHeaderSize + kNameNotesSize;       // 772
constexpr std::size_t kStepsAt = kSettingsAt + kSinSettingsSize;        // 956
constexpr std::size_t kFundamentalAt = kStepsAt + kSinStepTableSize;    // 12984
constexpr std::size_t kCurveAt = kFundamentalAt + kSinResultTableSize;  // 20196
constexpr std::size_t kHarmonicsAt = kCurveAt + kCurveRecordSize;       // 28408
// Ties the block offsets to the total size, so a layout change that misses one of them fails to
// compile.
static_assert(kHarmonicsAt + 4 * kSinResultTableSize == kSinFileSize);

// Version-4 files: old header, text block, then (response files) the acquisition block
// and a settings block; tables of 536 entries (real, imaginary, frequency).
constexpr std::size_t kV4Text = 256 + 60;
constexpr std::size_t kV4Acquisition = 18;
constexpr std::size_t kV4ImpSettings = 26;
constexpr std::size_t kV4FrsSettings = 34;
constexpr int kV4Entries = 536;
// Each version-4 entry is three 4-byte floats: real, imaginary and frequency.
constexpr std::size_t kV4Table = kV4Entries * 12;
// Where the old settings blocks keep the fields this reader takes: the sweep's maximum
// and minimum frequency at 4 and 8 in both; the impedance file's vertical top at 0; the
// response file's distortion rise at 12 and its distortion flag at 16.
constexpr std::size_t kV4FreqMax = 4, kV4FreqMin = 8, kV4Rise = 12, kV4DistFlag = 16;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

template <typename T>
T Field(const std::uint8_t* p, std::size_t off) {
  T v;
  std::memcpy(&v, p + off, sizeof v);
  return v;
}

float FiniteOr(float v, float def) {
  return std::isfinite(v) ? v : def;
}

// The step table a result table implies (a version-4 file stores none).
TSinStepTable StepsOf(const TSinTable& t) {
  std::vector<float> plan;
  // The table's frequencies, in their stored order, become the plan that the step table is rebuilt
  // from.
  for (int i = 0; i < SinTableCount(t); ++i) plan.push_back(t[i].Freq);
  return SinStepTableFor(plan);
}

TSinTable ReadV4Table(const std::vector<std::uint8_t>& b, std::size_t at) {
  TSinTable t{};
  RecordReader r(b, at);
  int n = 0;
  bool ended = false;
  for (int i = 0; i < kV4Entries; ++i) {
    const float re = r.F32(), im = r.F32(), f = r.F32();
    // The first zero, negative or non-finite frequency ends the table, and later entries are
    // ignored even if they look valid.
    ended = ended || !(f > 0.0f && std::isfinite(f));
    if (ended) continue;
    // Every step is played, so its frequency must be one the board can play: a damaged
    // table could otherwise ask for a period of billions of samples.
    if (f < 1.0f || f > 24000.0f)
      throw FileError("version-4 sinusoidal file: a frequency is out of range");
    // A non-finite real or imaginary part is stored as 0.
    t[n++] = {f, FiniteOr(re, 0.0f), FiniteOr(im, 0.0f)};
  }
  if (!SinTableValid(t)) throw FileError("version-4 sinusoidal file: frequencies do not ascend");
  return t;
}

SinMeasurement DecodeV4(const std::vector<std::uint8_t>& b, bool impedance) {
  // Impedance files lack the acquisition block. Settings start at 316 and the table at 342 for
  // them; a response file has settings at 334 and its table at 368.
  const std::size_t settings_at = kV4Text + (impedance ? 0 : kV4Acquisition);
  const std::size_t table_at = settings_at + (impedance ? kV4ImpSettings : kV4FrsSettings);
  if (b.size() < table_at + kV4Table) throw FileError("version-4 sinusoidal file truncated");
  const std::uint8_t* st = b.data() + settings_at;
  SinMeasurement m;
  m.version4 = true;
  TSinSettings& s = m.settings;
  s.Stepped = 1;
  s.Hann = 0;
  s.ImpedanceMode = 0;
  s.Gated = 0;
  s.AutoDelay = 0;
  s.Delay = 0.0f;
  s.AutoDelayFreq = 10000.0f;
  s.Date = MeasurementDateNow();
  const float fmax = Field<float>(st, kV4FreqMax), fmin = Field<float>(st, kV4FreqMin);
  // The negated test also rejects NaN bounds; both must lie within 1 ... 24000 Hz with the maximum
  // above the minimum.
  if (!(fmin >= 1.0f && fmax > fmin && fmax <= 24000.0f))
    throw FileError("version-4 sinusoidal file: sweep frequencies out of range");
  s.FreqMax = fmax;
  s.FreqMin = fmin;
  bool distortion = false;
  if (impedance) {
    s.MagTop = FiniteOr(Field<float>(st, 0), 100.0f);
    s.MagBottom = 0.0f;
    s.Unit = kSinOhm;
    s.DistRise = 30.0f;
  } else {
    const std::uint8_t* acq = b.data() + kV4Text;
    if (acq[2] > 1 || st[kV4DistFlag] > 1)
      throw FileError("version-4 sinusoidal file: flag bytes are not 0 or 1");
    // The magnitude top comes from the acquisition block's float at offset 13 (10 when not
    // finite), with the bottom 50 below it.
    s.MagTop = FiniteOr(Field<float>(acq, 13), 10.0f);
    s.MagBottom = s.MagTop - 50.0f;
    // The acquisition flag byte chooses dBSPL (1) or dBV (0).
    s.Unit = acq[2] == 1 ? kSinDbspl : kSinDbv;
    s.DistRise = FiniteOr(Field<float>(st, kV4Rise), 30.0f);
    distortion = st[kV4DistFlag] == 1;
  }
  m.results.Fundamental = ReadV4Table(b, table_at);
  if (distortion) {
    // Distortion data needs two more tables after the fundamental; they fill the 2nd and 3rd
    // harmonic slots.
    if (b.size() < table_at + 3 * kV4Table) throw FileError("version-4 sinusoidal file truncated");
    m.results.Harmonics[0] = ReadV4Table(b, table_at + kV4Table);
    m.results.Harmonics[1] = ReadV4Table(b, table_at + 2 * kV4Table);
  }
  m.distortion = distortion;
  m.steps = StepsOf(m.results.Fundamental);
  if (m.steps.Count == 0) throw FileError("version-4 sinusoidal file holds no result");
  return m;
}

SinMeasurement DecodeCurrent(const std::vector<std::uint8_t>& b) {
  // Only the exact size is accepted, so every fixed-offset read below stays inside the buffer.
  if (b.size() != kSinFileSize)
    throw FileError("not a sinusoidal file of this version: " + std::to_string(b.size()) +
                    " bytes instead of " + std::to_string(kSinFileSize));
  RecordReader r(b);
  SinMeasurement m;
  const FileHeader h = ReadFileHeader(r);
  m.version = HeaderVersion(h);
  m.version_text = h.VersionText;
  const NameNotes nn = ReadNameNotes(r);
  m.name = nn.Name;
  m.notes = nn.Notes;
  m.settings = ReadSinSettings(r);
  m.steps = kSinStepTableLayout.Read(r);
  m.results.Fundamental = ReadSinTable(r);
  m.curve = ReadCurveRecord(r);
  for (TSinTable& t : m.results.Harmonics) t = ReadSinTable(r);
  // Validation runs after every block is read; any failure throws FileError and returns no partial
  // measurement.
  if (!SinStepTableValid(m.steps)) throw FileError("sinusoidal file: damaged step table");
  const int n = SinTableCount(m.results.Fundamental);
  if (!SinTableValid(m.results.Fundamental) || n != m.steps.Count)
    throw FileError("sinusoidal file: the result table does not match its steps");
  for (const TSinTable& t : m.results.Harmonics) {
    for (int i = 0; i < kSinMaxSteps; ++i) {
      // A harmonic entry is empty or carries its fundamental's frequency.
      if (t[i].Freq != 0.0f && t[i].Freq != m.results.Fundamental[i].Freq)
        throw FileError("sinusoidal file: a harmonic table does not match the fundamental");
    }
  }
  return m;
}

}  // namespace

std::filesystem::path SinFileNameFor(const std::filesystem::path& path, std::uint8_t unit) {
  // The match is case-insensitive. For example, "meas.sin" saved in ohms becomes "meas.sini", and
  // "M.SIN" becomes "M.SINi"; other names are kept.
  if (unit == kSinOhm && Lower(path.extension().string()) == ".sin") {
    std::filesystem::path p = path;
    p += "i";
    return p;
  }
  return path;
}

std::vector<std::uint8_t> EncodeSinFile(const SinMeasurement& m) {
  RecordWriter w(kSinFileSize);
  WriteFileHeader(w);
  WriteNameNotes(w, m.name, m.notes);
  WriteSinSettings(w, m.settings);
  kSinStepTableLayout.Write(w, m.steps);
  WriteSinTable(w, m.results.Fundamental);
  WriteCurveRecord(w, m.curve);
  for (const TSinTable& t : m.results.Harmonics) WriteSinTable(w, t);
  return w.Take();
}

SinFileKind ClassifySinFile(const std::vector<std::uint8_t>& bytes) {
  RecordReader r(bytes);
  if (!r.Has(kHeaderSize)) throw FileError("file shorter than its header");
  const int v = HeaderVersion(ReadFileHeader(r));
  // Header versions below 400 are too old, 400 to 599 are version 4, and anything above
  // kProgramVersion is newer.
  if (v < 400) return SinFileKind::TooOld;
  if (v < 600) return SinFileKind::Version4;
  if (v > kProgramVersion) return SinFileKind::Newer;
  return SinFileKind::Current;
}

SinMeasurement DecodeSinFile(const std::vector<std::uint8_t>& bytes, const std::string& extension) {
  switch (ClassifySinFile(bytes)) {
    case SinFileKind::TooOld:
      throw FileError("File not compatible!");
    case SinFileKind::Newer:
      throw FileError("written by a newer VORN version");
    case SinFileKind::Version4: {
      // The ".imp" extension, in any case, chooses the impedance layout; the header is read again
      // for its version fields.
      SinMeasurement m = DecodeV4(bytes, Lower(extension) == ".imp");
      RecordReader r(bytes);
      const FileHeader h = ReadFileHeader(r);
      m.version = HeaderVersion(h);
      m.version_text = h.VersionText;
      return m;
    }
    case SinFileKind::Current:
      break;
  }
  return DecodeCurrent(bytes);
}

SinMeasurement ReadSinFile(const std::filesystem::path& path) {
  // A current file is 57256 bytes; a version-4 file with distortion data is smaller.
  SinMeasurement m = DecodeSinFile(ReadFileBytes(path, 1u << 20), path.extension().string());
  // A version-4 file's name is taken from its file name.
  if (m.version4) m.name = path.filename().string();
  return m;
}

SinMeasurement SinMeasurementOf(const TSinEngine& e, bool phase, const std::string& name,
                                const std::string& notes) {
  SinMeasurement m;
  m.name = name;
  m.notes = notes;
  m.settings = e.running;
  // The display range is taken from the edited copy, while the other settings are those the sweep
  // ran with.
  m.settings.MagTop = e.edited.MagTop;
  m.settings.MagBottom = e.edited.MagBottom;
  m.steps = e.steps;
  m.results = e.results;
  // The stored curve is neither smoothed nor wrapped, but it does include the microphone
  // correction.
  m.curve = SinStoredCurve(e.results.Fundamental, e.running, phase);
  return m;
}

TCurveRecord SinStoredCurve(const TSinTable& fundamental, const TSinSettings& s, bool phase) {
  SinCurveOptions o;
  o.phase = phase;
  o.smooth = false;
  o.wrap = false;
  o.mic = SinMicRecords(s);
  return BuildSinCurve(fundamental, s, o).curve;
}

std::filesystem::path SaveSinFile(const std::filesystem::path& path, SinMeasurement m) {
  const std::filesystem::path target = SinFileNameFor(path, m.settings.Unit);
  // The stored name is the final file name, including any added "i".
  m.name = target.filename().string();
  WriteFileAtomic(target, EncodeSinFile(m));
  return target;
}

SinOpenResult OpenSinFile(TSinEngine& e, const std::filesystem::path& path, bool keep_ranges) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path, 1u << 20);
  SinOpenResult out;
  switch (ClassifySinFile(bytes)) {
    case SinFileKind::TooOld:
      // Unlike DecodeSinFile, too-old and newer files return an unloaded result here instead of
      // throwing, and a newer file returns it without a message.
      ShowMessage("File not compatible!", "INFO");
      return out;
    case SinFileKind::Newer:
      return out;
    case SinFileKind::Version4:
      ShowMessage("VORN Version 4 File!", "INFO");
      break;
    case SinFileKind::Current:
      break;
  }
  // The bytes are classified again inside DecodeSinFile; decode errors still throw out of this
  // function.
  SinMeasurement m = DecodeSinFile(bytes, path.extension().string());
  TSinSettings s = m.settings;
  s.Relative = 0;
  // Equal phase bounds count as unset and are taken from the running settings; the horizontal
  // range is treated the same way below.
  if (s.PhaseTop == s.PhaseBottom) {
    s.PhaseTop = e.running.PhaseTop;
    s.PhaseBottom = e.running.PhaseBottom;
  }
  if (!(s.XStart < s.XStop)) {
    s.XStart = e.running.XStart;
    s.XStop = e.running.XStop;
  }
  if (keep_ranges) {
    s.MagTop = e.edited.MagTop;
    s.MagBottom = e.edited.MagBottom;
    s.PhaseTop = e.edited.PhaseTop;
    s.PhaseBottom = e.edited.PhaseBottom;
    s.XStart = e.edited.XStart;
    s.XStop = e.edited.XStop;
  }
  // Both settings copies become the file's settings, so the next sweep starts from them.
  e.running = e.edited = s;
  e.steps = m.steps;
  e.results = m.results;
  e.data_present = true;
  e.overload = false;
  out.loaded = true;
  out.notes = m.notes;
  out.version4 = m.version4;
  out.distortion = m.distortion;
  return out;
}

std::filesystem::path SinSetupPath() {
  return DataPath(kSinSetupFile);
}

std::vector<std::uint8_t> EncodeSinSetup(const TSinSettings& s) {
  RecordWriter w(kSinSetupSize);
  WriteFileHeader(w);
  WriteSinSettings(w, s);
  return w.Take();
}

bool LoadSinSetup(TSinEngine& e) {
  auto file = OpenSetupFile(SinSetupPath(), kSinSetupSize);
  if (!file) return false;
  RecordReader r = file->Body();
  e.running = e.edited = ReadSinSettings(r);
  return true;
}

void SaveSinSetup(const TSinEngine& e) {
  WriteFileAtomic(SinSetupPath(), EncodeSinSetup(e.edited));
}

std::filesystem::path SinDumpPath() {
  return DataPath(kSinDumpFile);
}

std::vector<std::uint8_t> EncodeSinDump(const TSinEngine& e) {
  RecordWriter w(kSinDumpSize);
  WriteSinSettings(w, e.running);
  kSinStepTableLayout.Write(w, e.steps);
  WriteSinTable(w, e.results.Fundamental);
  for (const TSinTable& t : e.results.Harmonics) WriteSinTable(w, t);
  return w.Take();
}

void WriteSinDump(const TSinEngine& e) {
  std::filesystem::create_directories(SinDumpPath().parent_path());
  WriteFileAtomic(SinDumpPath(), EncodeSinDump(e));
}

bool ReadSinDump(TSinEngine& e) {
  try {
    // Any size other than exactly kSinDumpSize is rejected.
    const auto bytes = ReadFileBytes(SinDumpPath(), kSinDumpSize + 1);
    if (bytes.size() != kSinDumpSize) return false;
    RecordReader r(bytes);
    const TSinSettings s = ReadSinSettings(r);
    const TSinStepTable steps = kSinStepTableLayout.Read(r);
    TSinResults res;
    res.Fundamental = ReadSinTable(r);
    for (TSinTable& t : res.Harmonics) t = ReadSinTable(r);
    // The engine is only changed once all blocks are read and valid; a FileError leaves it
    // untouched and yields false.
    if (!SinStepTableValid(steps) || !SinTableValid(res.Fundamental)) return false;
    // Only the running settings come from the dump; the edited copy keeps its current values.
    e.running = s;
    e.steps = steps;
    e.results = res;
    e.data_present = true;
    return true;
  } catch (const FileError&) {
    return false;
  }
}

}  // namespace vorn
