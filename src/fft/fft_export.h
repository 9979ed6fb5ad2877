#pragma once
// Text export of the analyser's data, in four kinds: 0 the displayed curves ("FFT
// Processed Data"), 1 every bin of the displayed spectra ("All FFT Processed Data"), 2 the
// complex spectrum of the last block ("Last FFT Data"), 3 the last time block ("Last Time
// Data"). Every field but the last of a line is padded with blanks to 16 characters.

#include <filesystem>
#include <string>

#include "files/text_table.h"

namespace vorn {

class FftAnalyser;

enum FftExportKind : int {
  kFftExportCurves = 0,
  kFftExportAllBins = 1,
  kFftExportLastSpectrum = 2,
  kFftExportLastTime = 3,
};

// The export of the analyser's current data as a table (first row: column names), and as
// the program's padded text.
TextTable FftExportTable(const FftAnalyser& a, int kind);
std::string FftExportText(const FftAnalyser& a, int kind);
// Writes it to `path` (atomically), as CSV when `csv`. Throws FileError.
void ExportFftText(const FftAnalyser& a, int kind, const std::filesystem::path& path,
                   bool csv = false);

}  // namespace vorn
