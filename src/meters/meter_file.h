#pragma once
// The multi-meter's .met file (1600 bytes): the common header, the name-and-notes block,
// the meter settings block, the nine readings and the generator block as it was at the
// last stop. No Qt.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_header.h"
#include "hardware/generator_state.h"
#include "meters/meter_settings.h"

namespace vorn {

class MultiMeter;

inline constexpr std::size_t kMetFileSize =
    kHeaderSize + kNameNotesSize + kMeterSettingsSize + 4 * kMeterParameters + kGeneratorStateSize;
static_assert(kMetFileSize == 1600);
inline constexpr std::size_t kMetSettingsAt = kHeaderSize + kNameNotesSize;  // 772

struct MeterDocument {
  std::string name;  // file name without folder
  std::string notes;
  TMeterSettings settings;
  std::array<float, kMeterParameters> readings{};
  GeneratorState generator;
  // Set by the reader.
  int version = kProgramVersion;
  std::string version_text;
};

std::vector<std::uint8_t> EncodeMetFile(const MeterDocument& d);
// Throws FileError: "File not compatible!" for files before version 6, and for damaged
// files (another size, FFT size field out of range, a newer version).
MeterDocument DecodeMetFile(const std::vector<std::uint8_t>& bytes);
MeterDocument ReadMetFile(const std::filesystem::path& path);

// The meter's state as a document and back. Opening stops the meter first; the readings
// are shown as stored; a parameter 6 ... 8 puts the meter into LCR mode. Saving records
// the file's name.
MeterDocument MeterToDocument(const MultiMeter& m, const std::string& notes);
void SaveMetFile(MultiMeter& m, const std::filesystem::path& path, const std::string& notes);
void OpenMetFile(MultiMeter& m, const std::filesystem::path& path, std::string* notes = nullptr);
void LoadMeterDocument(MultiMeter& m, const MeterDocument& d);

}  // namespace vorn
