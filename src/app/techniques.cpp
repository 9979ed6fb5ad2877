/*
 * Builds the table of technique rows once, on first use, and answers lookups by a linear search
 * over it. RowOf finds a technique's row, and TechniqueForFile finds the row that lists a file's
 * upper-cased extension. TechniqueWindows registers the factory of each row that has one for as
 * long as it lives.
 */
#include "app/techniques.h"

#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/window_registry.h"
#include "fft/ui/fft_main_form.h"
#include "meters/ui/lev_met_form.h"
#include "mls/ui/mls_main_form.h"
#include "sine/ui/sin_main_form.h"
#include "sweep/sweep_file.h"
#include "sweep/ui/sweep_main_form.h"
#include "thiele_small/ui/ts_main_form.h"
#include "waterfall/ui/wtf_main_form.h"

namespace vorn {

const char* const kAllFilesFilter =
    "All VORN measurement files (*.mls *.mlsi *.fft *.met *.wtf *.sin *.sini *.sml *.lsw)";
const char* const kTextFilesFilter = "Text files (*.txt)";
// In a Qt file dialog filter, ";;" separates the entries, so this offers two choices.
const char* const kTextOrCsvFilter = "Text files (*.txt);;CSV files (*.csv)";

namespace {

// A function template gives each window class a plain function pointer, which fits the row's
// factory field without a capture.
template <typename Window>
MeasurementWindow* Make() {
  return new Window;
}

// A file kind's extension without its dot, in lower or upper case.
std::string ExtensionOf(const char* dotted, bool upper) {
  // Skips the first character, so `dotted` must be non-null and start with the dot; for example,
  // ".Mls" with `upper` set gives "MLS".
  std::string e = dotted + 1;
  for (char& c : e) c = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
  return e;
}

// The push order is the order of the Analysis menu and the toolbar.
std::vector<TechniqueRow> MakeRows() {
  std::vector<TechniqueRow> rows;
  // Export indices run on after the three text items: FRD is 3, ZMA 4, the WAV impulse response 5
  // and the gated WAV 6.
  rows.push_back({.technique = Technique::Mls,
                  .icon = "mls",
                  .menu_text = "MLS",
                  .hint = "MLS Analysis",
                  .key = QKeySequence(Qt::CTRL | Qt::Key_M),
                  .help_context = 10000,
                  .extensions = {"MLS", "MLSI"},
                  .open_filter = "MLS files (*.mls *.mlsi)",
                  .open_ext = "mls",
                  .save = {"MLS Response files (*.mls)", "mls"},
                  .save_impedance = SaveKind{"MLS Impedance files (*.mlsi)", "mlsi"},
                  .export_items = {"Display Frequency Data", "FFT Frequency Data", "Time Data"},
                  .export_point_counts = true,
                  .export_files = {{"FRD Response File", {"FRD files (*.frd)", "frd"}, true},
                                   {"ZMA Impedance File", {"ZMA files (*.zma)", "zma"}, true},
                                   {"WAV Impulse Response", {"WAV files (*.wav)", "wav"}},
                                   {"WAV Gated Impulse Response", {"WAV files (*.wav)", "wav"}}},
                  .imports_text = true,
                  .import_filter = "Text files (*.txt);;FRD files (*.frd);;ZMA files (*.zma);;"
                                   "WAV impulse responses (*.wav)",
                  .exports_pictures = true,
                  .factory = &Make<TMlsMainForm>});
  // Waterfall has neither text import nor export files, so its Export Data dialog offers only its
  // one text item.
  rows.push_back({.technique = Technique::Waterfall,
                  .icon = "waterfall",
                  .menu_text = "Waterfall",
                  .hint = "Waterfall",
                  .key = QKeySequence(Qt::CTRL | Qt::Key_W),
                  .help_context = 12000,
                  .extensions = {"WTF"},
                  .open_filter = "Waterfall files (*.wtf)",
                  .open_ext = "wtf",
                  .save = {"Waterfall files (*.wtf)", "wtf"},
                  .export_items = {"Waterfall Data"},
                  .exports_pictures = true,
                  .factory = &Make<TWtfMainForm>});
  // Listing RTA sends old RTA files to the FFT window, but saving always uses the .fft kind.
  rows.push_back({.technique = Technique::Fft,
                  .icon = "fft",
                  .menu_text = "FFT/RTA",
                  .hint = "FFT/RTA Analysis",
                  .key = QKeySequence(Qt::CTRL | Qt::Key_F),
                  .help_context = 9000,
                  .extensions = {"FFT", "RTA"},
                  .open_filter = "FFT files (*.fft);;RTA files (VORN 4) (*.rta)",
                  .open_ext = "fft",
                  .save = {"FFT files (*.fft)", "fft"},
                  .export_items = {"Display Frequency Data", "FFT Frequency Data", "Last FFT Data",
                                   "Last Time Data"},
                  .imports_text = true,
                  .import_filter = "Text files (*.txt);;FRD files (*.frd)",
                  .exports_pictures = true,
                  .factory = &Make<TFFTMainForm>});
  // FRS and IMP are only opened; saving offers .sin or .sini. The export files follow the two text
  // items as indices 2 (FRD) and 3 (ZMA).
  rows.push_back(
      {.technique = Technique::Sinusoidal,
       .icon = "sine",
       .menu_text = "Sinusoidal",
       .hint = "Sinusoidal Analysis",
       .key = QKeySequence(Qt::CTRL | Qt::Key_S),
       .help_context = 11000,
       .extensions = {"SIN", "SINI", "FRS", "IMP"},
       .open_filter = "Sinusoidal files (*.sin *.sini);;Sinusoidal files (Vorn 4) (*.frs *.imp)",
       .open_ext = "sin",
       .save = {"Sinusoidal Response files (*.sin)", "sin"},
       .save_impedance = SaveKind{"Sinusoidal Impedance files (*.sini)", "sini"},
       .export_items = {"Frequency Data", "Frequency Data + Harmonics"},
       .export_files = {{"FRD Response File", {"FRD files (*.frd)", "frd"}, true},
                        {"ZMA Impedance File", {"ZMA files (*.zma)", "zma"}, true}},
       .imports_text = true,
       .exports_pictures = true,
       .factory = &Make<TSinMainForm>});
  // F4 opens the meter with no modifier key. This row sets no import, pictures or export files, so
  // those stay off.
  rows.push_back({.technique = Technique::MultiMeter,
                  .icon = "meter",
                  .menu_text = "Multi Meter",
                  .hint = "Multi-Meter",
                  .key = QKeySequence(Qt::Key_F4),
                  .help_context = 8000,
                  .extensions = {"MET"},
                  .open_filter = "Multi-meter files (*.met)",
                  .open_ext = "met",
                  .save = {"Multi-meter files (*.met)", "met"},
                  .export_items = {"Meter Data"},
                  .factory = &Make<TLevMetForm>});
  // In Qt menu text "&&" shows a single ampersand, while a single "&" would mark a mnemonic; the
  // hint is shown as written.
  rows.push_back({.technique = Technique::ThieleSmall,
                  .icon = "speaker",
                  .menu_text = "T&&S Parameters",
                  .hint = "Thiele&Small Parameters",
                  .key = QKeySequence(Qt::CTRL | Qt::Key_T),
                  .help_context = 13000,
                  .extensions = {"SML"},
                  .open_filter = "T&S parameters files (*.sml)",
                  .open_ext = "sml",
                  .save = {"T&S Parameters files (*.sml)", "sml"},
                  .export_items = {"T&S Parameters"},
                  .factory = &Make<TTSMainForm>});
  // The sweep extension comes from kSweepExtension, in lower case for the dialog filters and
  // default extension. The upper-case form goes in `extensions`, because TechniqueForFile compares
  // upper-cased suffixes.
  const std::string lsw = ExtensionOf(kSweepExtension, false);
  // Export indices: the four text items are 0 to 3, FRD is 4 and the WAV impulse response is 5.
  rows.push_back({.technique = Technique::Sweep,
                  .icon = "sweep",
                  .menu_text = "Log Sweep",
                  .hint = "Log Sweep Analysis",
                  .key = QKeySequence(Qt::CTRL | Qt::Key_L),
                  .help_context = 14000,
                  .extensions = {ExtensionOf(kSweepExtension, true)},
                  .open_filter = "Log Sweep files (*." + lsw + ")",
                  .open_ext = lsw,
                  .save = {"Log Sweep files (*." + lsw + ")", lsw},
                  .export_items = {"Display Frequency Data", "FFT Frequency Data", "Time Data",
                                   "Harmonic Distortion"},
                  .export_point_counts = true,
                  .export_files = {{"FRD Response File", {"FRD files (*.frd)", "frd"}, true},
                                   {"WAV Impulse Response", {"WAV files (*.wav)", "wav"}}},
                  .exports_pictures = true,
                  .factory = &Make<TSweepMainForm>});
  return rows;
}

}  // namespace

// A function-local static is built once, on the first call, with initialization the language makes
// thread-safe. The returned reference stays valid for the rest of the run.
const std::vector<TechniqueRow>& TechniqueRows() {
  static const std::vector<TechniqueRow> rows = MakeRows();
  return rows;
}

// A technique with no row is treated as a program error and throws, never returning a dummy row.
const TechniqueRow& RowOf(Technique t) {
  for (const TechniqueRow& r : TechniqueRows()) {
    if (r.technique == t) return r;
  }
  throw std::logic_error("a technique without its row");
}

std::optional<Technique> TechniqueForFile(const std::string& path) {
  // `suffix()` is the text after the last dot, so "a.b.Mls" gives "MLS". A name without a dot
  // gives an empty suffix, which no row lists, so the result is nullopt. The first row that lists
  // the extension wins.
  const std::string ext = QFileInfo(QString::fromStdString(path)).suffix().toUpper().toStdString();
  for (const TechniqueRow& r : TechniqueRows()) {
    if (std::find(r.extensions.begin(), r.extensions.end(), ext) != r.extensions.end()) {
      return r.technique;
    }
  }
  return std::nullopt;
}

// Rows with a null factory are skipped. Registering replaces any factory already stored for that
// technique.
TechniqueWindows::TechniqueWindows() {
  for (const TechniqueRow& r : TechniqueRows()) {
    if (r.factory) RegisterMeasurementWindow(r.technique, r.factory);
  }
}

// Unregistering erases the technique's entry whatever factory it holds, including one registered
// after this object was built.
TechniqueWindows::~TechniqueWindows() {
  for (const TechniqueRow& r : TechniqueRows()) {
    if (r.factory) UnregisterMeasurementWindow(r.technique);
  }
}

}  // namespace vorn
