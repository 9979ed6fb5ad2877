// make_seeds OUT: writes a starting corpus for every harness into OUT/<harness>/, each
// input made by the program's own writers (the version-4 FFT files, which this program
// only reads, are laid out field by field; the box script is recorded from the virtual
// lab's box firmware). Measurement files from real runs are added by scripts/fuzz.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "box_link.h"
#include "core/fft.h"
#include "fft/fft_analyser.h"
#include "fft/fft_file.h"
#include "files/autosave.h"
#include "files/data_root.h"
#include "files/file_header.h"
#include "files/help_table.h"
#include "files/record_io.h"
#include "files/setup_file.h"
#include "fuzz_support.h"
#include "graph/model/graph_state.h"
#include "hardware/backends/backends.h"
#include "hardware/level_calibration_file.h"
#include "hardware/signal_file.h"
#include "hardware/virtual_lab.h"
#include "interchange/frd.h"
#include "interchange/wav.h"
#include "meters/meter_file.h"
#include "meters/multi_meter.h"
#include "mls/mls_calibration_file.h"
#include "mls/mls_dump.h"
#include "mls/mls_file.h"
#include "mls/mls_settings.h"
#include "processing/process_record.h"
#include "processing/saved_unprocessed.h"
#include "processing/sin_points.h"
#include "sine/sine_calibration.h"
#include "sine/sine_file.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_views.h"
#include "thiele_small/ts_file.h"
#include "waterfall/wtf_file.h"
#include "waterfall/wtf_settings.h"

using namespace vorn;
namespace fs = std::filesystem;

namespace {

// The output folder, set once in main. Every Put joins a harness folder and an input name onto it.
fs::path g_out;

// Used only for the folder it returns. Seeds are written there first and then copied into the
// corpus.
fs::path Root() {
  return fuzz::Root();
}

// bytes is taken by value, so inserting the prefix byte leaves the caller's vector untouched. A
// prefix of -1 adds nothing, and any value from 0 to 255 becomes the input's first byte, which
// harnesses such as set_curve, sine_file and twiddles read as their selector.
void Put(const std::string& harness, const std::string& name, std::vector<std::uint8_t> bytes,
         int prefix = -1) {
  if (prefix >= 0) bytes.insert(bytes.begin(), static_cast<std::uint8_t>(prefix));
  fs::create_directories(g_out / harness);
  WriteFileAtomic(g_out / harness / name, bytes);
}

// Copies a file that a program writer has just produced. The read must follow that write at once,
// because several writers reuse one path.
void PutFile(const std::string& harness, const std::string& name, const fs::path& file,
             int prefix = -1) {
  Put(harness, name, ReadFileBytes(file), prefix);
}

// Copies v's bytes in host byte order to b[at]. memcpy allows unaligned offsets such as 319. The
// caller must keep at + sizeof(T) within b, since indexing does not grow the vector.
template <typename T>
void Poke(std::vector<std::uint8_t>& b, std::size_t at, T v) {
  std::memcpy(&b[at], &v, sizeof v);
}

// A version-4 file: the header with version text "4.00", then the old blocks.
std::vector<std::uint8_t> Version4(std::size_t total) {
  // Starts from the current header as the writer lays it out. It then zero-pads to total, so every
  // later Poke lands inside the buffer, and swaps in a four-character version text.
  RecordWriter w;
  WriteFileHeader(w);
  auto b = w.Take();
  b.resize(total, 0);
  b[21] = 4;  // the version text's length byte follows maker and product
  std::memcpy(&b[22], "4.00", 4);
  Poke<std::uint16_t>(b, 316, 48000);
  Poke<float>(b, 319, 20.0f);
  Poke<float>(b, 323, 30.0f);
  return b;
}

// Saves a freshly adopted analyser three ways: as a file with prefix 0, as the setup and as the
// dump. It then adds two hand-laid version-4 files with prefixes 1 and 2.
void FftSeeds() {
  FftAnalyser a;
  a.Adopt();
  SaveFftFile(a, Root() / "zero.fft", "notes");
  PutFile("fft_file", "zero", Root() / "zero.fft", 0);
  SaveFftSetup(a);
  PutFile("fft_setup", "default", DataPath(kFftSetupFile));
  WriteFftDump(a, "notes");
  PutFile("fft_dump", "default", DataPath(kFftDumpFile));

  const std::uint16_t n = 100;
  // Size 334 + 60 + 2·101·8 = 2010 bytes. The loop below writes i = 0..100 at 394 + 8·i, so the
  // last float ends at byte 1198.
  auto narrow = Version4(334 + 60 + 2 * (n + 1) * 8);
  Poke<std::uint32_t>(narrow, 334, 1024);
  Poke<std::uint16_t>(narrow, 334 + 7, 8);
  Poke<std::uint16_t>(narrow, 334 + 9, 3);
  narrow[334 + 12] = 1;
  narrow[334 + 21] = 1;
  Poke<float>(narrow, 334 + 26, 10.0f);
  Poke<float>(narrow, 334 + 38, 80.0f);
  Poke<std::uint16_t>(narrow, 334 + 58, n);
  for (int i = 0; i <= n; ++i) Poke<float>(narrow, 394 + 8 * i, static_cast<float>(i));
  Put("fft_file", "v4narrow", narrow, 1);
  // Size 334 + 2 + 31·4 = 460 bytes. The 31 floats start at 336 and end exactly at 460. The first
  // one is (84.2875 + 0)·10 = 842.875.
  auto bands = Version4(334 + 2 + 31 * 4);
  bands[316 + 2] = 1;
  Poke<std::int16_t>(bands, 334, 10);
  for (int i = 0; i < 31; ++i)
    Poke<float>(bands, 336 + 4 * i, static_cast<float>((84.2875 + i) * 10));
  Put("fft_file", "v4bands", bands, 2);
}

// Twenty steps at 100, 200, … 2000 Hz, with one fundamental and one first-harmonic value each. The
// same measurement is saved as a response and then as an impedance by switching Unit.
void SineSeeds() {
  SinMeasurement m;
  std::vector<float> plan;
  for (int i = 0; i < 20; ++i) plan.push_back(100.0f * static_cast<float>(i + 1));
  m.steps = SinStepTableFor(plan);
  for (int i = 0; i < 20; ++i) {
    m.results.Fundamental[i] = {plan[i], 0.5f, -0.1f};
    m.results.Harmonics[0][i] = {plan[i], 0.005f, 0.0f};
  }
  m.notes = "notes";
  // Prefix 0 selects ".sin" in the sine_file harness. The same file with prefix 1 is odd, so
  // set_curve names it "set 100.sin".
  PutFile("sine_file", "response", SaveSinFile(Root() / "r.sin", m), 0);
  PutFile("set_curve", "sin", Root() / "r.sin", 1);
  m.settings.Unit = kSinOhm;
  // Prefix 1 makes sine_file open this as ".sini".
  PutFile("sine_file", "impedance", SaveSinFile(Root() / "z.sin", m), 1);
  // Version-4 files, field by field: old header, text block, (response) acquisition block,
  // settings block with the sweep's limits, tables of 536 entries (real, imaginary, Hz).
  for (const bool imp : {false, true}) {
    // Without impedance: 256 + 60 + 52 + 19296 = 19664 bytes, with st = 334 and tables = 368. With
    // impedance: 19638 bytes, with st = 316 and tables = 342. In both cases the three 536-entry
    // tables end exactly at the file's end.
    auto b = Version4(256 + 60 + (imp ? 26 : 18 + 34) + 3 * 536 * 12);
    const std::size_t st = 256 + 60 + (imp ? 0 : 18);
    Poke<float>(b, st + 4, 20000.0f);
    Poke<float>(b, st + 8, 20.0f);
    if (!imp) b[st + 16] = 1;  // with distortion data
    const std::size_t tables = st + (imp ? 26 : 34);
    for (int t = 0; t < 3; ++t)
      for (int i = 0; i < 30; ++i) {
        // Only the first 30 entries of each table are set. Each gets a real part of 0.1 and a
        // frequency of 20·(i+1) Hz, so 20 to 600 Hz, and the imaginary part stays zero.
        const std::size_t at = tables + (t * 536 + i) * 12;
        Poke<float>(b, at, 0.1f);
        Poke<float>(b, at + 8, 20.0f * static_cast<float>(i + 1));
      }
    // Prefix 2 maps to ".FRS" and prefix 3 to ".IMP" in the sine_file harness's extension table.
    Put("sine_file", imp ? "v4imp" : "v4frs", b, imp ? 3 : 2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is required. Anything else prints the usage and
  // returns 2.
  if (argc != 2) {
    std::cerr << "usage: make_seeds OUT\n";
    return 2;
  }
  g_out = fs::absolute(argv[1]);
  // Called only for its effect, before any writer below runs.
  Root();

  SetupRecord setup;
  Put("setup_file", "default", EncodeSetup(setup));
  setup.General.CompanyName = "Company";
  setup.General.SerialDevices[1] = "/dev/ttyUSB0";
  // -2 is inside the -4..4 range that the setup_file harness accepts.
  setup.InputRange = -2;
  Put("setup_file", "edited", EncodeSetup(setup));

  TMlsSettings mls = DefaultMlsSettings();
  SaveMlsSetup(mls);
  // MlsSetupPath is shared by both saves, so each copy is taken right after its own save.
  PutFile("mls_setup", "default", MlsSetupPath());
  // From here on, mls holds size 4096. The document, the dump and the unprocessed state below rely
  // on this to match their 4096-point arrays.
  SetMlsSize(mls, 4096);
  SetMlsRate(mls, 24000);
  SaveMlsSetup(mls);
  PutFile("mls_setup", "small", MlsSetupPath());

  for (int order : {12, 13}) {
    // Order 12 gives 4096 points and order 13 gives 8192, each a flat response (real 1, imaginary
    // 0) at 48000 Hz.
    const std::size_t n = std::size_t{1} << order;
    std::vector<float> re(n, 1.0f), im(n, 0.0f);
    WriteMlsCalibration(48000, order, re, im);
    auto bytes = ReadFileBytes(MlsCalibrationPath(48000, order));
    // Two leading bytes, the order and a zero, go before the calibration file's own bytes.
    bytes.insert(bytes.begin(), {static_cast<std::uint8_t>(order), 0});
    Put("mls_calibration", "order" + std::to_string(order), bytes);
  }

  // The lambda writes the calibration of a default board and returns its path, which PutFile then
  // copies.
  PutFile("level_calibration", "default", [] {
    WriteLevelCalibration(LevelTablesOf(BoardState{}));
    return LevelCalibrationPath();
  }());

  MlsDocument doc;
  doc.settings = mls;
  // A single impulse at index 10 and a flat spectrum, sized to match mls.settings.
  doc.arrays.Resize(4096);
  doc.arrays.impulse_re[10] = 1.0f;
  for (int k = 0; k < 4096; ++k) doc.arrays.spectrum_re[k] = 1.0f;
  doc.name_notes.Notes = "notes";
  PutFile("mls_file", "impulse", SaveMlsFile(Root() / "impulse.mls", doc));
  // Prefix 0 is even, so set_curve stores this as "set 100.mls".
  PutFile("set_curve", "mls", Root() / "impulse.mls", 0);
  WriteMlsDump(mls, doc.arrays);
  PutFile("mls_dump", "impulse", MlsDumpPath());

  FftSeeds();
  SineSeeds();

  TWtfSettings wtf = DefaultWtfSettings();
  SaveWtfSetup(wtf);
  PutFile("wtf_setup", "default", WtfSetupPath());
  WtfDocument waterfall;
  waterfall.settings = wtf;
  // Spectra = 3 needs four curves (slices 0 to 3). The wtf_file harness walks a = 0..Spectra over
  // doc.curves.
  waterfall.settings.Spectra = 3;
  waterfall.name_notes.Notes = "notes";
  for (int n = 0; n <= 3; ++n) {
    TCurveRecord c;
    c.FirstX = 20.0f;
    c.LastX = 22339.2f;
    // The slices lie flat at 0, -3, -6 and -9.
    c.Points.fill(-3.0f * n);
    waterfall.curves.push_back(c);
  }
  SaveWtfFile(Root() / "slices.wtf", waterfall);
  PutFile("wtf_file", "slices", Root() / "slices.wtf");

  // A T&S file with both blocks and the fit figures, and a version-4 one.
  TSDocument ts;
  ts.Comment = "woofer";
  // Main and Second get the same figures. Second's Fs is then lowered so the two blocks differ.
  for (TTSParams* p : {&ts.Main, &ts.Second}) {
    p->Manufacturer = "Acme";
    p->Model = "W130";
    p->Fs = 50.0f;
    p->ZMax = 60.0f;
    p->Re = 6.0f;
    p->Qms = 8.6f;
    p->Qes = 0.96f;
    p->Qts = 0.86f;
    p->VAS = 20.0f;
    p->Fit = {true, true, 0.1f, 0.5f, 14.0f, 180.0f};
  }
  ts.Second.Fs = 40.0f;
  SaveSmlFile(Root() / "seed.sml", ts);
  PutFile("sml_file", "both", Root() / "seed.sml");
  std::vector<std::uint8_t> v4 = Version4(kSmlVersion4Size);
  // A length byte of 4 followed by the four characters, the same length-prefixed text form as the
  // header's version text.
  v4[kSmlVersion4RecordOffset] = 4;
  std::memcpy(&v4[kSmlVersion4RecordOffset + 1], "Acme", 4);
  Poke<float>(v4, kSmlVersion4RecordOffset + 54, 50.0f);   // Fs
  Poke<float>(v4, kSmlVersion4RecordOffset + 78, 60.0f);   // ZMax
  Poke<float>(v4, kSmlVersion4RecordOffset + 102, 6.0f);   // Re
  Poke<float>(v4, kSmlVersion4RecordOffset + 110, 8.6f);   // Qms
  Poke<float>(v4, kSmlVersion4RecordOffset + 114, 0.96f);  // Qes
  Put("sml_file", "version4", v4);
  MultiMeter meter;
  // SetParameter picks the reading that the file records. The value is set under that same index
  // before saving.
  meter.SetParameter(kMeterVoltage);
  meter.Readings[kMeterVoltage] = 0.775f;
  SaveMetFile(meter, Root() / "voltage.met", "notes");
  PutFile("met_file", "voltage", Root() / "voltage.met");
  meter.SetParameter(kMeterInductance);
  meter.Readings[kMeterInductance] = 2000.0f;
  // The second file has empty notes, so the empty-text case is covered too.
  SaveMetFile(meter, Root() / "lcr.met", "");
  PutFile("met_file", "lcr", Root() / "lcr.met");

  // A log sweep: a pulse as its linear response and a little of each harmonic.
  {
    SweepDocument sweep;
    sweep.name_notes.Notes = "notes";
    sweep.settings.TailSeconds = 0.1f;
    // Size, N and the vector lengths are kept equal: 4096 linear samples and 512 per harmonic.
    sweep.settings.Size = 4096;
    sweep.view = SweepViewSettings(sweep.settings);
    sweep.result.N = 4096;
    sweep.result.harmonic_size = 512;
    sweep.result.linear.assign(4096, 0.0f);
    sweep.result.linear[10] = 1.0f;
    for (std::size_t k = 0; k < sweep.result.harmonics.size(); ++k) {
      sweep.result.harmonics[k].assign(512, 0.0f);
      // Harmonic k starts with 0.01/(k+1): 0.01 for the first, 0.005 for the second, and so on.
      sweep.result.harmonics[k][0] = 0.01f / static_cast<float>(k + 1);
    }
    SaveSweepFile(Root() / "seed.lsw", sweep);
    PutFile("sweep_file", "pulse", Root() / "seed.lsw");
  }

  // Autosave definitions: the default, and a long series with text exports of 2048 points.
  {
    TAutoSaveDefinition a;
    a.Path = (Root() / "data").string();
    a.RootName = "spk";
    SaveAutoSaveDefinition(a, Root() / "default.asd");
    PutFile("autosave_definition", "default", Root() / "default.asd");
    // The same definition is reused. Only the fields set below differ from the default one: a long
    // path, a name with spaces and digits, and TotalNumber -1.
    a.Path = "/home/lab/measurements/loudspeakers/series";
    a.RootName = "woofer 8 ohm";
    a.Start = 250.0f;
    a.Increment = 0.5f;
    a.TotalNumber = -1;
    a.SaveBinary = false;
    a.ExportAscii = true;
    a.MlsExportPoints = 3;
    SaveAutoSaveDefinition(a, Root() / "series.asd");
    PutFile("autosave_definition", "series", Root() / "series.asd");
  }

  // Process files of every operation, and the unprocessed states.
  for (int code = 1; code <= 13; ++code) {
    TProcessRecord rec;
    rec.Code = static_cast<std::uint8_t>(code);
    rec.Source = code <= 4 ? kSourceValue : kSourceFile;
    rec.Value1 = code == 9 ? 1000.0f : 2.0f;
    rec.Value2 = code == 9 ? 1.0f : 0.5f;
    rec.Value3 = 150.0f;
    rec.FileName = "ref.mls";
    Put("process_file", "code" + std::to_string(code), kProcessRecordLayout.Encode(rec));
  }
  // mls and doc.arrays are both sized 4096, so this seed meets the size check in the
  // saved_unprocessed harness.
  SaveMlsUnprocessed(mls, doc.arrays);
  PutFile("saved_unprocessed", "mls", MlsSavedUnprocessedPath());
  {
    std::vector<SinPoint> points;
    // Thirty points at 10, 20, … 300 Hz, each with values 1 and 0.25.
    for (int i = 0; i < 30; ++i) points.push_back({10.0f * (i + 1), 1.0f, 0.25f});
    RecordWriter w;
    WriteFileHeader(w);
    WriteNameNotes(w, "ref.sin", "");
    // A 184-byte settings block of zeros, except the two floats at offsets 8 and 12 and the byte
    // at 19.
    std::vector<std::uint8_t> settings(184, 0);
    const float fmax = 22388.0f, fmin = 10.0f;
    std::memcpy(&settings[8], &fmax, 4);
    std::memcpy(&settings[12], &fmin, 4);
    settings[19] = 1;
    w.Bytes(settings);
    // Zero padding before the table and after it surrounds the 30-point table with the block sizes
    // written here.
    w.Zeros(12028);
    w.Bytes(SinTableFromPoints(points));
    w.Zeros(8212 + 4 * 7212);
    Put("sin_reference", "table", w.Take());
  }

  // A header line, then frequency, dB and phase per line, including a non-zero phase.
  const std::string mic =
      "Frequency Response dB Phase\n20 -1.5 0\n100 -0.2 0\n1000 0 0\n"
      "10000 1.25 -3\n20000 -2 0\n";
  Put("mic_table", "table", std::vector<std::uint8_t>(mic.begin(), mic.end()));

  // Interchange files: an FRD of the program's own writer, a maker's microphone file with
  // its sensitivity line, a text reference curve, a float WAV impulse.
  const std::vector<FrdPoint> frd = {
      {20, -1.5, 10, true}, {1000, 0, 0, true}, {20000, -3, -45, true}};
  Put("frd_text", "frd", [&] {
    const std::string t = FormatFrd(frd, "notes");
    return std::vector<std::uint8_t>(t.begin(), t.end());
  }());
  const std::string maker =
      "\"Sens Factor =-1.378dB, SERNO: 1\"\r\n20\t-0.5\r\n1000,0\r\n20000\t1.2\r\n";
  Put("frd_text", "maker", std::vector<std::uint8_t>(maker.begin(), maker.end()));
  const std::string curve = "Hz dBSPL\n20 80\n100 85.5\n1000 90\n10000 88\n20000 70\n";
  Put("text_curve", "dbspl", std::vector<std::uint8_t>(curve.begin(), curve.end()));
  // 256 float samples at 44100 Hz, with only indices 10 (0.5) and 11 (-0.25) non-zero.
  std::vector<float> impulse(256, 0.0f);
  impulse[10] = 0.5f;
  impulse[11] = -0.25f;
  WriteWavFloat(Root() / "impulse.wav", impulse, 44100);
  PutFile("wav_file", "float44k", Root() / "impulse.wav");
  const HelpEntry help[] = {{1, 3}, {2, 7}, {1000, 12}};
  Put("help_table", "three", EncodeHelpTable(help));

  // 4800 samples are 0.1 s at 48000 Hz. At 1000 Hz that is 48 samples per cycle, 100 cycles in
  // all, with a peak of 16000, inside the int16 range.
  std::vector<std::int16_t> sine(4800);
  for (std::size_t i = 0; i < sine.size(); ++i)
    sine[i] =
        static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * M_PI * 1000 * i / 48000.0)));
  WriteSignalFile(Root() / "sine.sig", sine);
  PutFile("signal_file", "sine", Root() / "sine.sig");

  TFreqGraphState freq;
  freq.XMin = 20;
  freq.XMax = 20000;
  freq.Records[0].Shown = 1;
  Put("graph_state", "freq", EncodeFreqGraphState(freq), 0);
  TLinGraphState lin;
  lin.SampleCount = 4096;
  // 4095 is the last index of the 4096 samples.
  lin.WindowStop = 4095;
  lin.TimeMax = 85.3f;
  Put("graph_state", "lin", EncodeLinGraphState(lin), 1);

  SetTableFolder(Root() / "TABLES");
  for (int order : {4, 8, 12}) {
    const int n = 1 << order;
    std::vector<float> s(n / 2), c(n / 2);
    LoadTwiddles(n, s.data(), c.data());  // writes the cache file
    // order - 4 is the selector the twiddles harness expects: for order 12 the prefix is 8, and 1
    // << (4 + 8) = 4096.
    PutFile("twiddles", "sc_" + std::to_string(order), TwiddleFilePath(Root() / "TABLES", n),
            order - 4);
  }

  // The box: a session against the lab's firmware, with and without a memory image.
  for (bool programmed : {false, true}) {
    BoxFirmware firmware;
    if (programmed) {
      // Twelve bytes: float 1.5 at offset 0, float 5.0 at offset 4, and zeros after.
      std::uint8_t memory[12] = {};
      const float vref = 1.5f, adc = 5.0f;
      std::memcpy(memory, &vref, 4);
      std::memcpy(memory + 4, &adc, 4);
      firmware.SetMemory(memory);
    }
    firmware.SetTemperatureReading(219);
    Backend b = MakeNoneBackend();
    // The link starts with an empty script. The replier answers each sent byte through the
    // firmware, and the link keeps what passes, which Recorded returns.
    auto link = std::make_unique<fuzz::ScriptedLink>(std::span<const std::uint8_t>());
    // The raw pointer is taken before ownership moves into b, because link is empty after the
    // move.
    fuzz::ScriptedLink* recorder = link.get();
    recorder->SetReplier([&](std::uint8_t sent) { return firmware.Receive(sent); });
    b.serial = std::move(link);
    b.clock = std::make_unique<fuzz::InstantClock>();
    b.serial_path = [](const std::string& name) { return "/dev/fuzz-" + name; };
    InstallBackend(std::move(b));
    fuzz::RunBoxSession();
    // A session in which the box never answered would record nothing useful, so seeding stops with
    // status 1.
    if (!BoxPresent()) {
      std::cerr << "make_seeds: the lab's box did not answer the session\n";
      return 1;
    }
    Put("box_stream", programmed ? "programmed" : "blank", recorder->Recorded());
  }
  // Installs a plain none backend once the box loop is over.
  InstallBackend(MakeNoneBackend());
  return 0;
}
