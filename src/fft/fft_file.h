#pragma once
// The analyser's files: the setup file "fftpci.stp", the .fft measurement file (with the
// readers of the older version-4 ".FFT" narrow-band and ".rta" 1/3-octave files) and the
// temporary dump that carries the data from one analyser window to the next.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fft/fft_settings.h"
#include "files/file_header.h"
#include "graph/model/curve_record.h"
#include "hardware/generator_state.h"

namespace vorn {

class FftAnalyser;

inline constexpr const char* kFftSetupFile = "fftpci.stp";
inline constexpr const char* kFftDumpFile = "TEMP/fftdump.dat";
inline constexpr std::size_t kFftSetupSize = kHeaderSize + kFftSettingsSize;

// Everything a .fft file holds.
struct FftMeasurement {
  std::string name;   // file name without folder
  std::string notes;  // the comment
  TFFTSettings settings;
  std::vector<float> shown_a, shown_b;  // displayed power spectra, V^2 per bin
  std::vector<float> time_a, time_b;    // last time blocks, sample units
  GeneratorState generator;
  TCurveRecord curve1, curve2;
  // Set by the readers.
  int version = kProgramVersion;
  std::string version_text;   // as the header holds it
  std::string hardware;       // the header's board text
  bool isa_board = false;     // header hardware text "ISA"
  bool short_record = false;  // version 600 ... 605: only 72 bytes of settings
  bool version4 = false;      // converted from a version-4 file
  bool band_curve = false;    // curve 1 drawn directly from a version-4 band file
};

// The size of a .fft file of FFT size n.
std::size_t FftFileSize(std::uint32_t n);

// The bytes of a .fft file (the program's header first).
std::vector<std::uint8_t> EncodeFftFile(const FftMeasurement& m);

enum class FftFileKind { Current, Version4, TooOld };
// The kind of a file by its header's version text: below 400 too old, below 600 version 4.
// Throws FileError for a file shorter than the header.
FftFileKind ClassifyFftFile(const std::vector<std::uint8_t>& bytes);

// Decodes a current .fft file, or a version-4 file (".FFT" narrow band, any other
// extension the 1/3-octave band file) chosen by `extension` (with the dot, any case).
// Throws FileError for truncated files, sizes and counts outside their ranges, and files
// older than version 4.
FftMeasurement DecodeFftFile(const std::vector<std::uint8_t>& bytes, const std::string& extension);

// Reads and decodes a measurement file with the checks OpenFftFile makes, for tools that
// only inspect it (no messages, no analyser). Throws FileError, "File not compatible!" for
// files older than version 4.
FftMeasurement ReadFftFile(const std::filesystem::path& path);

// The top of the vertical range for a band file whose largest level is `lmax` dB.
float BandFileTop(float lmax);

// ---- Analyser glue -------------------------------------------------------------------

// Saves the running measurement: the graphs' current ranges (held in the edited settings)
// go into the record first, the name field takes the file's name. Throws FileError.
void SaveFftFile(FftAnalyser& a, const std::filesystem::path& path, const std::string& notes);
// Opens a measurement file into the analyser (stopping it first). Shows "File not
// compatible!" for files older than version 4 and "VORN Version 4 File!" before converting
// one; false when nothing was loaded. Throws FileError for unreadable or damaged files;
// the analyser's data then stay as they were.
bool OpenFftFile(FftAnalyser& a, const std::filesystem::path& path, std::string* notes = nullptr);

// The setup file: read at program start (defaults stay when it is missing or of another
// version), written by the settings dialog's OK with "Save Settings".
bool LoadFftSetup(FftAnalyser& a);
void SaveFftSetup(const FftAnalyser& a);

// The temporary dump of the window's data.
void WriteFftDump(const FftAnalyser& a, const std::string& notes);
// Reads the dump back; false (and nothing changed) when it is missing or damaged.
bool ReadFftDump(FftAnalyser& a, std::string* notes = nullptr);

}  // namespace vorn
