/*
 * Builds the analyser's text exports as a TextTable: a row of column names, then one row per
 * display point, band, bin or sample. Each channel the running channel setting selects gets one
 * value column, or two for the complex spectrum. FftExportTable picks the rows by kind. A curve
 * export on a linear axis falls back to one row per bin; other axes sample the 2048-point display
 * curves through CurveLines. ExportFftText renders the same table as padded text or CSV and writes
 * it in one atomic step.
 */
#include "fft/fft_export.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <utility>
#include "fft/fft_analyser.h"
#include "files/record_io.h"

namespace vorn {
namespace {

// Added to each power before log10 so that a zero bin gives a finite, very low level instead of
// minus infinity: 10·log10(1e-18) = -180 dB before the unit offset.
constexpr double kEps = 1.0e-18;

// Two decimals, used for the frequencies and levels of the curve export.
std::string Fixed(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Scientific notation with six decimals, used for bin rows, complex values and time rows.
std::string Exponent(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.6E", v);
  return b;
}

struct Column {
  int channel;        // 0 A, 1 B
  int graph;          // the graph whose curve shows it
  std::string label;  // "CH A", "CH B", "CH A-B"
};

// A-B has one column and reads index 0, the channel its combined data is stored under; only A & B
// gives two columns, with B taken from graph 2's curve.
std::vector<Column> Columns(const TFFTSettings& s) {
  switch (s.Channel) {
    case kFftChB:
      return {{1, 1, "CH B"}};
    case kFftChAminusB:
      return {{0, 1, "CH A-B"}};
    case kFftChAB:
      return {{0, 1, "CH A"}, {1, 2, "CH B"}};
    default:
      return {{0, 1, "CH A"}};
  }
}

// Nominal band centres: 1/3 octave 10 per decade, 1/6 octave 20 per decade.
double NominalCentre(int k, bool sixth) {
  // Preferred values for one decade: k / per picks the decade and k % per the entry. For example,
  // k = 13 in thirds gives decade 1, entry 3, so 2 · 10 = 20 Hz.
  static const double third[] = {1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8};
  static const double six[] = {1,    1.12, 1.25, 1.4, 1.6, 1.75, 2,   2.24, 2.5, 2.8,
                               3.15, 3.55, 4,    4.5, 5,   5.6,  6.3, 7.1,  8,   9};
  const int per = sixth ? 20 : 10;
  const int dec = k / per, i = k % per;
  return (sixth ? six[i] : third[i]) * std::pow(10.0, dec);
}

void CurveLines(TextTable& out, const FftAnalyser& a, const std::vector<Column>& cols) {
  const TFFTSettings& s = a.Running();
  const double fmin = s.StartFreq, fmax = s.StopFreq;
  if (s.Axis == kFftAxisThird || s.Axis == kFftAxisSixth) {
    const bool sixth = s.Axis == kFftAxisSixth;
    const int per = sixth ? 20 : 10;
    // Half-band factor, so a band spans centre / h to centre · h: 10^0.05 for tenth-decade bands
    // and 10^0.025 for twentieth-decade bands.
    const double h = std::pow(10.0, sixth ? 0.025 : 0.05);
    // Bands 1 Hz ... 50000 Hz; exact centres 10^(k/per).
    for (int k = 0; k <= std::lround(std::log10(50000.0) * per); ++k) {
      const double centre = std::pow(10.0, static_cast<double>(k) / per);
      if (centre * h <= fmin) continue;
      if (centre / h > fmax) break;
      const double nominal = NominalCentre(k, sixth);
      // Position of the nominal centre on the log axis. With 20 to 20000 Hz, 1000 Hz gives 2048 ·
      // ln 50 / ln 1000 ≈ 1159.8, so point 1160. The clamp catches bands that lie partly outside
      // the span.
      long p = std::lround(2048.0 * std::log(nominal / fmin) / std::log(fmax / fmin));
      p = std::clamp(p, 0L, 2047L);
      std::vector<std::string> f{Fixed(nominal)};
      for (const Column& c : cols) f.push_back(Fixed(a.Curve(c.graph).Points[p]));
      out.Add(std::move(f));
    }
    return;
  }
  // Ratio between neighbouring points, so point i lies at fmin · q^i and point 2047 stays one step
  // below fmax. For 20 to 20000 Hz, q ≈ 1.003379.
  const double q = std::pow(fmax / fmin, 1.0 / 2048.0);
  for (int i = 0; i < 2048; ++i) {
    std::vector<std::string> f{Fixed(fmin * std::pow(q, i))};
    for (const Column& c : cols) f.push_back(Fixed(a.Curve(c.graph).Points[i]));
    out.Add(std::move(f));
  }
}

// One row for every bin 0 to N-1, including those above Rate / 2. Bin i lies at i · Rate / N; at
// 48000 Hz and N 16384 that is 2.9297 Hz per bin. The level is the stored power in dB plus the
// unit's offset for the channel's sensitivity and relative reference.
void BinLines(TextTable& out, const FftAnalyser& a, const std::vector<Column>& cols) {
  const TFFTSettings& s = a.Running();
  const std::size_t n = s.Size;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::string> f{Exponent(static_cast<double>(i) * s.Rate / n)};
    for (const Column& c : cols) {
      const float sens = c.channel == 1 ? s.MicSensB : s.MicSensA;
      const double v =
          10.0 * std::log10(a.Shown(c.channel)[i] + kEps) + UnitOffset(s.Unit, sens, s.RelRef);
      f.push_back(Exponent(v));
    }
    out.Add(std::move(f));
  }
}

// Volts (or pascals for dBSPL) per sample count of channel `ch`.
double CountScale(const TFFTSettings& s, int ch) {
  // SampleVolts is sqrt 2 / (32767 G), so this leaves 1 / (32767 G) per count. For dBSPL, a
  // positive sensitivity turns volts into pascals through 1000 / sens; a zero sensitivity leaves
  // volts.
  double k = FftAnalyser::SampleVolts() / std::sqrt(2.0);
  const float sens = ch == 1 ? s.MicSensB : s.MicSensA;
  if (s.Unit == kFftDbspl && sens > 0.0f) k *= 1000.0 / sens;
  return k;
}

}  // namespace

// The header row is built before the kind is checked, so an unknown kind throws without returning
// anything.
TextTable FftExportTable(const FftAnalyser& a, int kind) {
  const TFFTSettings& s = a.Running();
  const std::vector<Column> cols = Columns(s);
  const bool spl = s.Unit == kFftDbspl;
  const std::string physical = spl ? "[Pa]" : "[V]";
  TextTable out;
  std::vector<std::string> head;
  if (kind == kFftExportLastSpectrum) {
    head.push_back("FREQ[Hz]");
    for (const Column& c : cols) {
      head.push_back(c.label + " Real" + physical);
      head.push_back(c.label + " Imag" + physical);
    }
  } else if (kind == kFftExportLastTime) {
    head.push_back("TIME[s]");
    for (const Column& c : cols) head.push_back(c.label + physical);
  } else {
    head.push_back("FREQ[Hz]");
    for (const Column& c : cols) head.push_back(c.label + "[" + UnitName(s.Unit) + "]");
  }
  out.Add(std::move(head));

  const std::size_t n = s.Size;
  switch (kind) {
    case kFftExportCurves:
      if (s.Axis == kFftAxisLinear)
        BinLines(out, a, cols);
      else
        CurveLines(out, a, cols);
      break;
    case kFftExportAllBins:
      BinLines(out, a, cols);
      break;
    case kFftExportLastSpectrum:
      for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::string> f{Exponent(static_cast<double>(i) * s.Rate / n)};
        for (const Column& c : cols) {
          // X is twice the Fourier sum, so 1 / (32767 G N) per count gives a sine on a bin
          // its rms voltage there: |X|^2 in these units is the power the curves show.
          const double k = CountScale(s, c.channel) / static_cast<double>(n);
          f.push_back(Exponent(a.SpectrumRe(c.channel)[i] * k));
          f.push_back(Exponent(a.SpectrumIm(c.channel)[i] * k));
        }
        out.Add(std::move(f));
      }
      break;
    case kFftExportLastTime:
      // Volts as in the time view (sqrt 2 / (32767 G) per count), so a sine's peak reads
      // its peak voltage.
      for (std::size_t i = 0; i < n; ++i) {
        // Time of sample i in seconds; at 48000 Hz the rows are about 20.83 µs apart.
        std::vector<std::string> f{Exponent(static_cast<double>(i) / s.Rate)};
        for (const Column& c : cols)
          f.push_back(
              Exponent(a.TimeBlock(c.channel)[i] * std::sqrt(2.0) * CountScale(s, c.channel)));
        out.Add(std::move(f));
      }
      break;
    default:
      throw FileError("unknown FFT export kind " + std::to_string(kind) + " (use 0 ... 3)");
  }
  return out;
}

std::string FftExportText(const FftAnalyser& a, int kind) {
  return PaddedText(FftExportTable(a, kind));
}

void ExportFftText(const FftAnalyser& a, int kind, const std::filesystem::path& path, bool csv) {
  // The whole table is built before anything is written, so a FileError from an unknown kind
  // leaves the file untouched.
  const std::string text = csv ? CsvText(FftExportTable(a, kind)) : FftExportText(a, kind);
  WriteFileAtomic(path, std::span<const std::uint8_t>(
                            reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace vorn
