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
  SignalKind kind = SignalKind::Sine;
  float frequency = 1031.25f;  // the sine's frequency, or the first of two tones, Hz
  float frequency2 = 2062.5f;  // second tone, Hz
  float time_on = 0.0f;        // burst on time, ms (0 and 0: continuous)
  float time_off = 0.0f;       // burst off time, ms
  float level1 = 50.0f;        // first tone, % of full scale
  float level2 = 50.0f;        // second tone, %
  std::int32_t mls_size = 16384;
  std::string file_path;                     // signal file, at most 255 characters are kept
  std::array<std::uint8_t, 256> reserved{};  // carried through unchanged

  bool operator==(const GeneratorState&) const = default;
};

// clang-format off
inline constexpr auto kGeneratorStateLayout = RecordLayout<GeneratorState, kGeneratorStateSize>(
    Row(0, &GeneratorState::kind),
    Row(4, &GeneratorState::frequency),
    Row(8, &GeneratorState::frequency2),
    Row(12, &GeneratorState::time_on),
    Row(16, &GeneratorState::time_off),
    Row(20, &GeneratorState::level1),
    Row(24, &GeneratorState::level2),
    Row(28, &GeneratorState::mls_size),
    Text<255>(32, &GeneratorState::file_path),
    Row(288, &GeneratorState::reserved));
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
