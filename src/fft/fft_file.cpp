/*
 * Reads and writes the analyser's measurement files and its setup and dump files. A current file
 * has a fixed layout: header, name and notes, settings record, four arrays of N floats (shown A
 * and B, time A and B), generator state and two curve records. Its length therefore follows from N
 * alone, and DecodeFftFile rejects any other length. Version-4 files are read at fixed byte
 * offsets into the same FftMeasurement, either as a narrow-band spectrum or as 31 band levels
 * drawn as steps on curve 1. The glue functions move a measurement into the analyser in a fixed
 * order: Stop, SetRunning, Adopt to size the arrays, copy the data, then FinishLoad.
 */
#include "fft/fft_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/measurement_date.h"
#include "core/sample_rates.h"
#include "fft/fft_analyser.h"
#include "files/data_root.h"
#include "files/user_dialogs.h"
#include "graph/model/scaling.h"

namespace vorn {
namespace {

constexpr std::size_t kRecordAt = kHeaderSize + kNameNotesSize;  // 772
constexpr std::size_t kArraysAt = kRecordAt + kFftSettingsSize;  // 1028
// What follows the four arrays: the generator state and both curve records.
constexpr std::size_t kTailSize = kGeneratorStateSize + 2 * kCurveRecordSize;
// Version-4 files: old header, text block, acquisition block, settings block.
constexpr std::size_t kV4Head = 256 + 60 + 18;
constexpr std::size_t kV4Settings = 60;
constexpr int kRtaBands = 31;
// Band levels of a version-4 band file lie far inside this, in dB.
constexpr float kBandLevelLimit = 1000.0f;

// A power of two from 256 to 65536. n & (n - 1) clears the lowest set bit, so it is zero only for
// a power of two: 4096 & 4095 = 0, but 3000 & 2999 ≠ 0.
bool ValidN(std::uint32_t n) {
  return n >= 256 && n <= 65536 && (n & (n - 1)) == 0;
}

std::vector<float> ReadFloats(RecordReader& r, std::size_t n) {
  std::vector<float> v(n);
  r.F32Array(v);
  return v;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Unaligned little-endian fields of the old blocks.
template <typename T>
T Field(const std::uint8_t* p, std::size_t off) {
  T v;
  // memcpy rather than a pointer cast, because fields such as those at offsets 3 and 7 are not
  // aligned.
  std::memcpy(&v, p + off, sizeof v);
  return v;
}

struct V4Acquisition {
  std::uint16_t rate;
  bool acoustic;
  float sens_a, sens_b;
  bool channel_b;
};

V4Acquisition ReadV4Acquisition(const std::vector<std::uint8_t>& b) {
  // The acquisition block follows the 256-byte header and the 60-byte text block. It holds the
  // rate at 0, the acoustic flag at 2, the sensitivities at 3 and 7, and the channel flag at 17.
  const std::uint8_t* p = b.data() + 256 + 60;
  V4Acquisition a;
  a.rate = Field<std::uint16_t>(p, 0);
  a.acoustic = p[2] == 1;
  a.sens_a = Field<float>(p, 3);
  a.sens_b = Field<float>(p, 7);
  a.channel_b = p[17] != 0;
  if (a.rate < 1000 || a.rate > 65000)
    throw FileError("version-4 file: sampling rate out of range");
  // The old program wrote its flags as 0 or 1; anything else is not one of its files.
  if (p[2] > 1 || p[17] > 1) throw FileError("version-4 file: flag bytes are not 0 or 1");
  // A non-finite sensitivity becomes 0, so later unit conversions see no sensitivity rather than
  // NaN.
  if (!std::isfinite(a.sens_a)) a.sens_a = 0.0f;
  if (!std::isfinite(a.sens_b)) a.sens_b = 0.0f;
  return a;
}

FftMeasurement DecodeV4Narrow(const std::vector<std::uint8_t>& b) {
  if (b.size() < kV4Head + kV4Settings) throw FileError("version-4 FFT file truncated");
  const V4Acquisition acq = ReadV4Acquisition(b);
  const std::uint8_t* st = b.data() + kV4Head;
  const std::uint32_t n = Field<std::uint32_t>(st, 0);
  if (!ValidN(n)) throw FileError("version-4 FFT file: FFT size out of range");
  // The last two bytes of the settings block hold the highest stored bin index. Bins 0 to count
  // are stored as re, im float pairs, so count + 1 pairs are read.
  const std::uint16_t count = Field<std::uint16_t>(st, kV4Settings - 2);
  if (count > n / 2) throw FileError("version-4 FFT file: spectrum length out of range");
  const std::size_t pairs = std::size_t{count} + 1;
  if (b.size() < kV4Head + kV4Settings + 2 * pairs * 8)
    throw FileError("version-4 FFT file truncated");

  FftMeasurement m;
  m.version4 = true;
  TFFTSettings& s = m.settings;
  s.Size = n;
  s.Rate = acq.rate;
  const float top = Field<float>(st, 26), range = Field<float>(st, 38);
  s.Graph1Top = s.Graph2Top = std::isfinite(top) ? top : 0.0f;
  s.Graph1Bottom = s.Graph2Bottom = std::isfinite(range) ? s.Graph1Top - range : s.Graph1Top - 100;
  // Scales with the rate: 20000 Hz at 51200 Hz, and 18750 Hz at 48000 Hz.
  s.StopFreq = acq.rate / 51200.0f * 20000.0f;
  if (st[21] == 0) {
    s.Axis = kFftAxisLinear;
    s.StartFreq = 0.0f;
  } else {
    s.Axis = kFftAxisLog;
    s.StartFreq = acq.rate / 51200.0f * 20.0f;
  }
  // When byte 12 is zero the window is rectangular; otherwise it is byte 11 + 1, capped at flat
  // top.
  s.Window = st[12] ? static_cast<std::uint8_t>(std::min(st[11] + 1, int{kFftFlatTop}))
                    : std::uint8_t{kFftRectangular};
  s.TargetAverages = std::max<std::int32_t>(1, Field<std::uint16_t>(st, 7));
  s.AverageCount = Field<std::uint16_t>(st, 9);
  s.Unit = acq.acoustic ? kFftDbspl : kFftDbv;
  // Byte 18 selects the channel: 1 is B, 3 is A-B, and any other value is A.
  s.Channel = st[18] == 1 ? kFftChB : st[18] == 3 ? kFftChAminusB : kFftChA;
  s.MicSensA = acq.sens_a;
  s.MicSensB = acq.sens_b;
  s.Date = MeasurementDateNow();
  s.Graph1XStart = s.Graph2XStart = s.StartFreq;
  s.Graph1XStop = s.Graph2XStop = s.StopFreq;

  RecordReader r(b, kV4Head + kV4Settings);
  m.shown_a.assign(n, 0.0f);
  m.shown_b.assign(n, 0.0f);
  m.time_a.assign(n, 0.0f);
  m.time_b.assign(n, 0.0f);
  float last = 0.0f;
  for (std::size_t i = 0; i < pairs; ++i) {
    const float re = r.F32(), im = r.F32();
    // Stored as power re² + im², the quantity the shown arrays hold; a non-finite result becomes
    // 0.
    last = re * re + im * im;
    if (!std::isfinite(last)) last = 0.0f;
    m.shown_a[i] = last;
  }
  // Bins from count + 1 up to N / 2 repeat the last power; bins above N / 2 stay zero.
  for (std::size_t i = pairs; i <= n / 2; ++i) m.shown_a[i] = last;
  return m;
}

FftMeasurement DecodeV4Bands(const std::vector<std::uint8_t>& b) {
  if (b.size() < kV4Head + 2 + kRtaBands * 4) throw FileError("version-4 band file truncated");
  const V4Acquisition acq = ReadV4Acquisition(b);
  RecordReader r(b, kV4Head);
  // Each stored band value is divided by this divisor; zero is rejected before the division.
  const std::int16_t d = r.I16();
  if (d == 0) throw FileError("version-4 band file: divisor is zero");
  float levels[kRtaBands];
  float lmax = -1e30f;
  for (float& l : levels) {
    const float v = r.F32();
    l = v / d - 84.2875f;
    // A level the analyser could never have measured is damage, not data.
    if (!(std::abs(l) <= kBandLevelLimit))
      throw FileError("version-4 band file: band level out of range");
    lmax = std::max(lmax, l);
  }

  FftMeasurement m;
  m.version4 = true;
  m.band_curve = true;
  TFFTSettings& s = m.settings;
  // The spectra stay zero; the only data of a band file is the stepped curve 1, and its Size only
  // sets the array length.
  s.Size = 16384;
  s.Rate = acq.rate;
  s.Axis = kFftAxisThird;
  s.Window = kFftRectangular;
  s.StartFreq = LogSpanStart(acq.rate);
  s.StopFreq = LogSpanStop(acq.rate);
  s.Unit = acq.acoustic ? kFftDbspl : kFftDbv;
  s.Channel = acq.channel_b ? kFftChB : kFftChA;
  s.MicSensA = acq.sens_a;
  s.MicSensB = acq.sens_b;
  s.Date = MeasurementDateNow();
  s.Graph1Top = s.Graph2Top = BandFileTop(lmax);
  s.Graph1Bottom = s.Graph2Bottom = s.Graph1Top - 100.0f;
  s.Graph1XStart = s.Graph2XStart = s.StartFreq;
  s.Graph1XStop = s.Graph2XStop = s.StopFreq;
  m.shown_a.assign(s.Size, 0.0f);
  m.shown_b.assign(s.Size, 0.0f);
  m.time_a.assign(s.Size, 0.0f);
  m.time_b.assign(s.Size, 0.0f);

  // The levels as steps over the logarithmic points: the first up to the upper edge of
  // the band that holds the start frequency (the 20 Hz band for a start of fs/2400 at
  // 48 kHz, whose exact centre 19.95 Hz lies just below it), then one band each.
  const double f1 = s.StartFreq, f2 = s.StopFreq;
  const double q = std::pow(f2 / f1, 1.0 / kCurvePoints);
  const double u = std::pow(10.0, 0.1), h = std::pow(10.0, 0.05);
  double centre = 1.0;
  while (centre * h <= f1) centre *= u;
  double edge = centre * h;
  int band = 0;
  double f = f1;
  for (int j = 0; j < kCurvePoints; ++j, f *= q) {
    // The band advances each time the point passes the current upper edge. It stops at the 31st
    // band, so points beyond that band's edge repeat its level.
    while (f > edge && band < kRtaBands - 1) {
      ++band;
      edge *= u;
    }
    m.curve1.Points[j] = levels[band];
  }
  m.curve1.UnitCode = s.Unit;
  m.curve1.XKind = kXLog;
  m.curve1.FirstX = s.StartFreq;
  m.curve1.LastX = s.StopFreq;
  m.curve1.Shown = 1;
  return m;
}

}  // namespace

std::size_t FftFileSize(std::uint32_t n) {
  // 16 bytes per bin are the four float arrays.
  return kArraysAt + 16u * std::size_t{n} + kTailSize;
}

// For lmax ≥ 10 this gives the next multiple of 10 above the rounded level: 43.6 gives 50, and
// exactly 40 also gives 50. For (0, 10) it gives 10, and for (-10, 0] it gives 0. Below that the
// division truncates towards zero: -23.4 gives -20, and -30 gives -30.
float BandFileTop(float lmax) {
  const float r = std::nearbyint(lmax);
  if (lmax >= 10.0f) return 10.0f * (std::trunc(r / 10.0f) + 1.0f);
  if (lmax > 0.0f) return 10.0f;
  if (lmax > -10.0f) return 0.0f;
  return 10.0f * std::trunc(r / 10.0f);
}

std::vector<std::uint8_t> EncodeFftFile(const FftMeasurement& m) {
  const std::uint32_t n = m.settings.Size;
  RecordWriter w(FftFileSize(n));
  WriteFileHeader(w);
  WriteNameNotes(w, m.name, m.notes);
  WriteFftSettings(w, m.settings);
  for (const auto* v : {&m.shown_a, &m.shown_b, &m.time_a, &m.time_b}) {
    // Each array must hold exactly N values, or FileError is thrown and nothing is returned.
    if (v->size() != n) throw FileError("measurement arrays do not match the FFT size");
    w.F32Array(*v);
  }
  WriteGeneratorState(w, m.generator);
  WriteCurveRecord(w, m.curve1);
  WriteCurveRecord(w, m.curve2);
  return w.Take();
}

FftFileKind ClassifyFftFile(const std::vector<std::uint8_t>& bytes) {
  RecordReader r(bytes);
  const int v = HeaderVersion(ReadFileHeader(r));
  // Header version below 400 is too old, 400 to 599 is version 4, and 600 or higher is current.
  if (v < 400) return FftFileKind::TooOld;
  if (v < 600) return FftFileKind::Version4;
  return FftFileKind::Current;
}

FftMeasurement DecodeFftFile(const std::vector<std::uint8_t>& bytes, const std::string& ext) {
  RecordReader r(bytes);
  const FileHeader header = ReadFileHeader(r);
  const int v = HeaderVersion(header);
  if (v < 400) throw FileError("File not compatible!");
  if (v < 600) {
    // A ".fft" extension, in any letter case, selects the narrow-band decoder; any other extension
    // selects the band decoder.
    FftMeasurement m = Lower(ext) == ".fft" ? DecodeV4Narrow(bytes) : DecodeV4Bands(bytes);
    m.version = v;
    m.version_text = header.VersionText;
    m.hardware = header.Hardware;
    return m;
  }
  FftMeasurement m;
  m.version = v;
  m.version_text = header.VersionText;
  m.hardware = header.Hardware;
  m.isa_board = header.Hardware == "ISA";
  const NameNotes nn = ReadNameNotes(r);
  m.name = nn.Name;
  m.notes = nn.Notes;
  m.short_record = v <= 605;
  // Versions up to 605 carry the shorter settings record. Seek then goes to kArraysAt whichever
  // length was read.
  m.settings = ReadFftSettings(r, m.short_record ? kFftSettingsOldSize : kFftSettingsSize);
  const std::uint32_t n = m.settings.Size;
  if (!ValidN(n)) throw FileError("FFT file: FFT size " + std::to_string(n) + " out of range");
  if (bytes.size() != FftFileSize(n))
    throw FileError("FFT file: " + std::to_string(bytes.size()) + " bytes where size " +
                    std::to_string(n) + " needs " + std::to_string(FftFileSize(n)));
  r.Seek(kArraysAt);
  m.shown_a = ReadFloats(r, n);
  m.shown_b = ReadFloats(r, n);
  m.time_a = ReadFloats(r, n);
  m.time_b = ReadFloats(r, n);
  m.generator = ReadGeneratorState(r);
  m.curve1 = ReadCurveRecord(r);
  m.curve2 = ReadCurveRecord(r);
  return m;
}

// ---- Analyser glue -----------------------------------------------------------------------

void SaveFftFile(FftAnalyser& a, const std::filesystem::path& path, const std::string& notes) {
  TFFTSettings s = a.Running();
  // The edited graph ranges go into the file and become the running ones too, so the running
  // settings match what was saved.
  CopyGraphRanges(a.Edited(), s);
  FftMeasurement m;
  m.name = path.filename().string();
  m.notes = notes;
  m.settings = s;
  const auto copy = [](std::span<const float> v) { return std::vector<float>(v.begin(), v.end()); };
  m.shown_a = copy(a.Shown(0));
  m.shown_b = copy(a.Shown(1));
  m.time_a = copy(a.TimeBlock(0));
  m.time_b = copy(a.TimeBlock(1));
  m.generator = a.GeneratorAtStop();
  m.curve1 = a.Curve(1);
  m.curve2 = a.Curve(2);
  WriteFileAtomic(path, EncodeFftFile(m));
  a.SetRunning(s);
  a.file_name = m.name;
}

FftMeasurement ReadFftFile(const std::filesystem::path& path) {
  return DecodeFftFile(ReadFileBytes(path, FftFileSize(65536)), path.extension().string());
}

bool OpenFftFile(FftAnalyser& a, const std::filesystem::path& path, std::string* notes) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path, FftFileSize(65536));
  const FftFileKind kind = ClassifyFftFile(bytes);
  if (kind == FftFileKind::TooOld) {
    ShowMessage("File not compatible!", "INFO");
    return false;
  }
  if (kind == FftFileKind::Version4) ShowMessage("VORN Version 4 File!", "INFO");
  // Decoding comes before Stop, so a file that throws leaves a running measurement untouched.
  FftMeasurement m = DecodeFftFile(bytes, path.extension().string());

  a.Stop();
  const TFFTSettings before = a.Edited();
  TFFTSettings& s = m.settings;
  SanitiseFftSettings(s);
  if (!m.version4) {
    // A range whose start equals its stop is replaced by the full frequency span. Graph 2's
    // vertical range falls back to graph 1's in the same way.
    if (!(s.Graph1XStop != s.Graph1XStart)) {
      s.Graph1XStart = s.StartFreq;
      s.Graph1XStop = s.StopFreq;
    }
    if (!(s.Graph2XStop != s.Graph2XStart)) {
      s.Graph2XStart = s.StartFreq;
      s.Graph2XStop = s.StopFreq;
    }
    if (!(s.Graph2Top != s.Graph2Bottom)) {
      s.Graph2Top = s.Graph1Top;
      s.Graph2Bottom = s.Graph1Bottom;
    }
    // When axis, rate and unit match the current settings and auto-scale is off, the user's
    // present graph ranges are kept instead of the file's.
    if (s.Axis == before.Axis && s.Rate == before.Rate && s.Unit == before.Unit && !a.auto_scale) {
      CopyGraphRanges(before, s);
    }
    if (m.isa_board) {
      // Files from ISA hardware keep the current rate, trigger and free-run settings; the
      // frequency range is recomputed for that rate.
      s.Rate = before.Rate;
      ApplyFrequencyRange(s);
      s.IntTrigger = before.IntTrigger;
      s.FreeRun = before.FreeRun;
    }
  }
  a.SetRunning(s);
  a.Adopt();
  // Adopt sized the arrays to s.Size. Current files hold exactly that many values, by the size
  // check, and version-4 decoders assign that many, so each copy fits.
  std::copy(m.shown_a.begin(), m.shown_a.end(), a.MutableShown(0).begin());
  std::copy(m.shown_b.begin(), m.shown_b.end(), a.MutableShown(1).begin());
  std::copy(m.time_a.begin(), m.time_a.end(), a.MutableTimeBlock(0).begin());
  std::copy(m.time_b.begin(), m.time_b.end(), a.MutableTimeBlock(1).begin());
  a.MutableCurve(1) = m.curve1;
  a.MutableCurve(2) = m.curve2;
  a.SetGeneratorAtStop(m.generator);
  a.FinishLoad();
  if (s.TimeData) {
    // With time data on, graph 2's vertical range becomes ± the curve's largest absolute value
    // rounded up by RoundUpStep. A peak of zero keeps the stored range.
    float peak = 0.0f;
    for (float v : m.curve2.Points) peak = std::max(peak, std::abs(v));
    const float top = RoundUpStep(peak);
    if (top > 0.0f) {
      s.Graph2Top = top;
      s.Graph2Bottom = -top;
    }
    s.Graph2XStop = 20.0f;
    a.SetRunning(s);
  }
  a.Edited() = s;
  a.SetFrozenOctaveCurve(m.band_curve);
  // Narrow-band curves are a function of the stored spectra; octave curves carry their
  // band hold and the time curve its trigger, so those stay as stored.
  if (!m.band_curve && (s.Axis == kFftAxisLog || s.Axis == kFftAxisLinear))
    a.RebuildSpectrumCurves();
  // Version-4 files carry no name, so the name comes from the path.
  a.file_name = m.version4 ? path.filename().string() : m.name;
  if (notes) *notes = m.notes;
  return true;
}

bool LoadFftSetup(FftAnalyser& a) {
  // Returns false when there is no setup file. Otherwise the sanitised record becomes both the
  // running and the edited settings.
  const auto file = OpenSetupFile(DataPath(kFftSetupFile), kFftSetupSize);
  if (!file) return false;
  RecordReader r = file->Body();
  TFFTSettings s = ReadFftSettings(r);
  SanitiseFftSettings(s);
  a.SetRunning(s);
  a.Edited() = s;
  a.hold_max = HoldKindFromRecord(s, a.hold_max);
  return true;
}

void SaveFftSetup(const FftAnalyser& a) {
  RecordWriter w(kFftSetupSize);
  WriteFileHeader(w);
  WriteFftSettings(w, a.Edited());
  WriteFileAtomic(DataPath(kFftSetupFile), w.Data());
}

void WriteFftDump(const FftAnalyser& a, const std::string& notes) {
  const std::uint32_t n = a.Running().Size;
  // The dump has no header, generator state or curves: name and notes, settings, shown A and B,
  // then time A and B.
  RecordWriter w(kNameNotesSize + kFftSettingsSize + 16u * n);
  WriteNameNotes(w, a.file_name, notes);
  WriteFftSettings(w, a.Running());
  for (int ch : {0, 1}) {
    const auto v = a.Shown(ch);
    if (v.size() != n) throw FileError("analyser arrays do not match the FFT size");
    w.F32Array(v);
  }
  for (int ch : {0, 1}) w.F32Array(a.TimeBlock(ch));
  WriteFileAtomic(DataPath(kFftDumpFile), w.Data());
}

bool ReadFftDump(FftAnalyser& a, std::string* notes) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(DataPath(kFftDumpFile));
    RecordReader r(bytes);
    const NameNotes nn = ReadNameNotes(r);
    TFFTSettings s = ReadFftSettings(r);
    // The dump must hold 16 · N bytes after the settings before Stop is called, so a short dump
    // leaves the analyser as it was.
    if (!ValidN(s.Size) || !r.Has(16u * std::size_t{s.Size})) return false;
    SanitiseFftSettings(s);
    a.Stop();
    a.SetRunning(s);
    a.Edited() = s;
    a.Adopt();
    for (int ch : {0, 1}) r.F32Array(a.MutableShown(ch));
    for (int ch : {0, 1}) r.F32Array(a.MutableTimeBlock(ch));
    a.FinishLoad();
    // The dump stores no curves, so they are rebuilt from the loaded spectra.
    a.RebuildDisplays();
    a.file_name = nn.Name;
    if (notes) *notes = nn.Notes;
    return true;
  } catch (const FileError&) {
    return false;
  }
}

}  // namespace vorn
