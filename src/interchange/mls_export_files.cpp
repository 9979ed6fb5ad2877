/*
 * Sends an MLS document to one of four file writers, chosen by format. FRD and ZMA go through the
 * shared export checks, grid points and comment. WAV writes the impulse as float samples at the
 * measurement's rate, and CSV builds the text export table.
 */
#include "interchange/mls_export_files.h"

#include <cstdint>

#include "files/record_io.h"
#include "interchange/frd.h"
#include "interchange/grid_points.h"
#include "interchange/mls_interchange.h"
#include "interchange/wav.h"

namespace vorn {

std::optional<MlsFileFormat> MlsFileFormatNamed(const std::string& name) {
  if (name == "frd") return MlsFileFormat::Frd;
  if (name == "zma") return MlsFileFormat::Zma;
  if (name == "wav") return MlsFileFormat::Wav;
  if (name == "csv") return MlsFileFormat::Csv;
  return std::nullopt;
}

void WriteMlsFile(const MlsDocument& doc, MlsFileFormat format, const std::filesystem::path& out,
                  const MlsFileExportOptions& o) {
  // Whether the measurement is an impedance is taken only from its unit setting.
  const bool ohm = doc.settings.Unit == kMlsOhm;
  switch (format) {
    case MlsFileFormat::Frd:
    case MlsFileFormat::Zma: {
      // The check runs before any writing, so a mismatched format or density leaves `out`
      // untouched.
      CheckFrequencyFileExport(format == MlsFileFormat::Zma, ohm, o.per_octave);
      WriteFrdFile(out, MlsResponsePoints(doc, o.per_octave, o.as_displayed),
                   MlsExportComment(doc, ohm));
      return;
    }
    case MlsFileFormat::Wav:
      WriteWavFloat(out, MlsImpulseSamples(doc, o.gated), doc.settings.Rate);
      return;
    case MlsFileFormat::Csv: {
      // The mode is checked before the table is built, so nothing is written for a bad mode.
      if (o.csv_mode < 0 || o.csv_mode > 2)
        throw InterchangeError("CSV mode 0 (frequency response), 1 (spectrum) or 2 (time data)");
      const std::string text = CsvText(MlsExportTable(doc, o.csv_mode, o.csv_step, o.view));
      WriteFileAtomic(out, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
      return;
    }
  }
}

}  // namespace vorn
