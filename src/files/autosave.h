#pragma once
// Autosave: the process-wide definition of how finished measurements are stored under
// numbered names (also the whole content of an .asd file), the naming rule, and the
// series that a measurement window keeps while its Autosave switch is on. No Qt: the MLS
// and stepped-sine windows share it.
//
// A numbered name that already holds a file is never overwritten silently: the earlier file
// is first moved aside to "<name>.~1~" (or the next free "~N~"), then the new file is
// written atomically under the generated name. A series killed at any moment therefore
// leaves every completed file whole and every earlier file under its kept name.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/record_layout.h"

namespace vorn {

inline constexpr std::size_t kAutoSaveDefinitionSize = 536;

struct TAutoSaveDefinition {
  std::int32_t Size = static_cast<std::int32_t>(kAutoSaveDefinitionSize);  // 0
  std::string Path;                  // 4: folder of the files, up to 255 characters
  std::string RootName;              // 260: the name before the number
  float Start = 1.0f;                // 516
  float Increment = 1.0f;            // 520
  std::int32_t TotalNumber = 10000;  // 524: negative: no limit
  bool SaveBinary = true;            // 528: measurement files
  bool ExportAscii = false;          // 529: text exports
  // 532: points of the MLS text export, 0 = 256, 1 = 512, 2 = 1024, 3 = 2048.
  std::int32_t MlsExportPoints = 0;
};

// clang-format off
inline constexpr auto kAutoSaveDefinitionLayout =
    RecordLayout<TAutoSaveDefinition, kAutoSaveDefinitionSize>(
        Row(0, &TAutoSaveDefinition::Size),
        Text<255>(4, &TAutoSaveDefinition::Path),
        Text<255>(260, &TAutoSaveDefinition::RootName),
        Row(516, &TAutoSaveDefinition::Start),
        Row(520, &TAutoSaveDefinition::Increment),
        Row(524, &TAutoSaveDefinition::TotalNumber),
        Row(528, &TAutoSaveDefinition::SaveBinary),
        Row(529, &TAutoSaveDefinition::ExportAscii),
        Row(532, &TAutoSaveDefinition::MlsExportPoints));
// clang-format on

// The definition in force for the run; its Path starts as <data root>/data.
TAutoSaveDefinition& AutoSaveDefinition();

// The 536 bytes of an .asd file (the size field always says 536).
std::vector<std::uint8_t> EncodeAutoSaveDefinition(const TAutoSaveDefinition& d);
// Applies the bytes of an .asd file to `d`: the size field n at the start says how many of
// the file's first bytes replace the record's; a larger n (or a file longer than the
// record) loads only the 536-byte record, a smaller one replaces only its first n bytes
// (as far as the file holds them) and the rest keeps its values. A file too short to hold
// its size field, or a size below 4, is refused (FileError, `d` unchanged). A point
// choice outside 0 ... 3 becomes 0 (256 points).
void ApplyAutoSaveBytes(TAutoSaveDefinition& d, std::span<const std::uint8_t> bytes);
// Reads an .asd file into `d` (FileError: `d` unchanged).
void LoadAutoSaveDefinition(TAutoSaveDefinition& d, const std::filesystem::path& file);
// Writes the record whole, atomically (FileError: the previous file stays).
void SaveAutoSaveDefinition(const TAutoSaveDefinition& d, const std::filesystem::path& file);

// The number of the k-th file of a series (k = 0, 1, ...): (Start + k x Increment) x 100
// to the nearest integer, ties to even. FileError when it is not a finite number of at
// most 15 digits (a damaged definition).
std::int64_t AutoSaveNumber(const TAutoSaveDefinition& d, int k);
// Path + "/" + RootName + " " + number, without extension.
std::filesystem::path AutoSaveBase(const TAutoSaveDefinition& d, int k);

// The path shown for Path in the dialog: whole below 25 characters, otherwise "..." and
// its last 25 characters.
std::string AutoSavePathDisplay(const std::string& path);

// When `target` exists, moves it to "<target>.~N~" with the smallest N not in use and
// returns that path; nothing when there was no file. FileError when it cannot be moved.
std::optional<std::filesystem::path> MoveAsideExisting(const std::filesystem::path& target);

// What a window stores of one measurement: the measurement file (extension chosen by the
// window: ".mls", ".mlsi", ".sin", ".sini") and the text export with its point choice.
struct AutoSaveWriters {
  std::string binary_extension;
  std::function<void(const std::filesystem::path&)> save_binary;
  std::function<void(const std::filesystem::path&, int points)> export_text;
};

struct AutoSaveStep {
  std::vector<std::filesystem::path> written;  // files written under generated names
  std::vector<std::filesystem::path> kept;     // earlier files moved aside
  bool series_complete = false;                // the total is reached: autosave goes off
};

// The files saved since a window's Autosave switch went on. A window calls SaveNext after
// each finished measurement while the switch is down, switches autosave (and a loop) off
// when the step says the series is complete, and calls Reset when the switch goes up.
class AutoSaveSeries {
 public:
  void Reset() { saved_ = 0; }
  int Saved() const { return saved_; }
  // True when a non-negative total is reached: nothing more is saved (a total of 0 saves
  // nothing at all).
  bool Complete(const TAutoSaveDefinition& d) const {
    return d.TotalNumber >= 0 && saved_ >= d.TotalNumber;
  }
  // Stores one finished measurement under the next numbered names. A failing writer
  // throws FileError: the counter stays, so the same number is tried again next time.
  // With the total already reached nothing is written and the step says so.
  AutoSaveStep SaveNext(const TAutoSaveDefinition& d, const AutoSaveWriters& w);

 private:
  int saved_ = 0;
};

}  // namespace vorn
