// The MLS window's exports (text, CSV, other tools' formats), pictures, pages and imported
// reference curves.
#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "files/text_table.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "graph/overlay_box.h"
#include "interchange/frd_curve.h"
#include "interchange/mls_export_files.h"
#include "interchange/mls_import.h"
#include "mls/ui/mls_main_form.h"
#include "ui/file_errors.h"
#include "ui/graph_output.h"

namespace vorn {

// Returns at once while the engine holds no data. Otherwise it builds the document from the
// process-wide name and notes, the running settings and the engine's arrays, so an export writes
// what the last measurement or process left, not the edited settings.
void TMlsMainForm::ExportText(const TextExport& e) {
  TMlsProcess& p = MlsProcess();
  if (!p.engine.data_present) return;
  MlsDocument doc;
  doc.name_notes = p.name_notes;
  doc.settings = p.settings.running;
  doc.arrays = p.engine.arrays;
  // The time view on show and the relative flag go to every writer, so each one can follow what
  // the window displays.
  const MlsExportView view{TimeView(), processed_relative_};
  ShowingFileErrors([&] {
    // After the three text items: FRD, ZMA, the whole impulse and the gated one as WAV.
    constexpr int kFileItems = 3;
    MlsFileExportOptions o;
    o.per_octave = e.per_octave;
    o.as_displayed = e.as_displayed;
    o.view = view;
    // Items from three upwards pick a file format. k is clamped to 3, so item 3 writes FRD, 4 ZMA,
    // 5 the whole impulse as WAV, and 6 or any higher item the gated WAV.
    if (e.item >= kFileItems) {
      constexpr MlsFileFormat kFormats[] = {MlsFileFormat::Frd, MlsFileFormat::Zma,
                                            MlsFileFormat::Wav, MlsFileFormat::Wav};
      const int k = std::min(e.item - kFileItems, 3);
      o.gated = k == 3;
      WriteMlsFile(doc, kFormats[k], e.path, o);
    } else if (IsCsvPath(e.path)) {
      o.csv_mode = e.item;
      o.csv_step = e.points;
      WriteMlsFile(doc, MlsFileFormat::Csv, e.path, o);
    } else {
      ExportMlsText(doc, e.item, e.points, e.path, view);
    }
  });
}

TPageTexts TMlsMainForm::PageTexts() const {
  const TMlsProcess& p = MlsProcess();
  return WindowPageTexts(*this, StatusSettingsText().toStdString(), p.name_notes.Notes,
                         p.name_notes.Name, p.settings.running.Date);
}

void TMlsMainForm::ExportPicture(const PictureExport& e) {
  // Pictures and prints take only the graph on view; the second graph slot is always null, so
  // Print's second flag has no effect.
  ExportGraphPictures(e, views_->GraphInView(), nullptr, PageTexts());
}

void TMlsMainForm::Print(bool graph1, bool) {
  PrintGraphs(graph1, false, views_->GraphInView(), nullptr, PageTexts());
}

void TMlsMainForm::ImportCurve(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The extension is lowercased, so ".FRD" or ".Wav" match too. Any other extension goes to the
  // main-curve import on the frequency graph.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".frd" || ext == ".zma") return ImportFrequencyFile(path);
  if (ext == ".wav") return ImportImpulseFile(path);
  ImportMainCurve(*freq_, path);
}

void TMlsMainForm::ImportFrequencyFile(const std::string& path) {
  if (Display() == kDisplayGroupDelay) {
    ShowMessage(
        "An FRD or ZMA file holds magnitude and phase, not group delay: show the "
        "magnitude or the phase to import it.",
        "WARNING");
    return;
  }
  const bool impedance = IsImpedanceFile(path);
  const bool measured = HoldsMeasurement();
  // Beside a measurement the file is compared with it, so it must hold the same quantity.
  if (measured && Display() == kDisplayMagnitude && impedance != ImpedanceMode()) {
    ShowMessage(impedance ? "A ZMA file holds an impedance: the graph shows a response. "
                            "Import an FRD file, or measure in Ohm."
                          : "An FRD file holds a response: the graph shows an impedance. "
                            "Import a ZMA file, or measure in dBV.",
                "WARNING");
    return;
  }
  TCurveRecord curve;
  // The last argument tells the conversion whether the phase display is on. When reading fails,
  // the error is shown and nothing is placed.
  if (!ShowingFileErrors(
          [&] { curve = CurveFromFrd(ReadFrdFile(path), impedance, Display() == kDisplayPhase); }))
    return;
  PlaceImportedCurve(*freq_, curve, measured);
}

void TMlsMainForm::ImportImpulseFile(const std::string& path) {
  // IsMeasuring also covers calibration, so no file replaces the data during either one.
  if (IsMeasuring()) return;
  const std::string name = std::filesystem::path(path).filename().string();
  std::optional<WavAudio> wav;
  if (!ShowingFileErrors([&] { wav = ReadWav(path); })) return;
  // A single-channel file uses channel 0 without asking. The answer typed is one-based, so typing
  // 2 selects index 1, and a cancelled prompt imports nothing.
  int channel = 0;
  if (wav->channels > 1) {
    const std::string count = std::to_string(wav->channels);
    const auto answer =
        AskText(name + " holds " + count + " channels.\r\nThe impulse response of channel (1 ... " +
                    count + "):",
                "Import");
    if (!answer) return;
    bool ok = false;
    const int typed = QString::fromStdString(*answer).trimmed().toInt(&ok);
    channel = ok ? typed - 1 : -1;  // a channel the file lacks is refused with the count
  }
  std::optional<ImpulseImport> imp;
  if (!ShowingFileErrors([&] { imp = MlsFromImpulse(*wav, channel, name); })) return;
  ShowDocument(std::move(imp->doc), name);
}

}  // namespace vorn
