#pragma once
// The generator's settings as one 544-byte block: the signal kind last chosen and the
// parameters of every kind. The measurement files that record what was playing (".met",
// the analyser's files) store the block as it stands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/record_layout.h"

namespace vorn {

enum class SignalKind : std::uint8_t { File = 1, Sine = 2, TwoTone = 3, Mls = 4 };

inline constexpr std::size_t kGeneratorStateSize = 544;

struct GeneratorState {
  SignalKind Kind = SignalKind::Sine;
  float Frequency = 1031.25f;  // the sine's frequency, or the first of two tones, Hz
  float Frequency2 = 2062.5f;  // second tone, Hz
  float TimeOn = 0.0f;         // burst on time, ms (0 and 0: continuous)
  float TimeOff = 0.0f;        // burst off time, ms
  float Level1 = 50.0f;        // first tone, % of full scale
  float Level2 = 50.0f;        // second tone, %
  std::int32_t MlsSize = 16384;
  std::string FilePath;                      // signal file, at most 255 characters are kept
  std::array<std::uint8_t, 256> Reserved{};  // carried through unchanged

  bool operator==(const GeneratorState&) const = default;
};

// clang-format off
inline constexpr auto kGeneratorStateLayout = RecordLayout<GeneratorState, kGeneratorStateSize>(
    Row(0, &GeneratorState::Kind),
    Row(4, &GeneratorState::Frequency),
    Row(8, &GeneratorState::Frequency2),
    Row(12, &GeneratorState::TimeOn),
    Row(16, &GeneratorState::TimeOff),
    Row(20, &GeneratorState::Level1),
    Row(24, &GeneratorState::Level2),
    Row(28, &GeneratorState::MlsSize),
    Text<255>(32, &GeneratorState::FilePath),
    Row(288, &GeneratorState::Reserved));
// clang-format on

// Appends the 544-byte block.
void WriteGeneratorState(RecordWriter& w, const GeneratorState& s);
// Reads a 544-byte block as it stands (FileError only when fewer bytes remain). Files
// written while no signal played hold a zero block; the generator refuses to play a kind
// outside 1 ... 4 or an MLS size it does not know, so nothing here is rejected.
GeneratorState ReadGeneratorState(RecordReader& r);

// True for the four kinds above.
bool IsSignalKind(SignalKind k);
// True for the MLS sizes the generator plays: 4096, 8192, 16384, 32768.
bool IsGeneratorMlsSize(std::int32_t n);

}  // namespace vorn
