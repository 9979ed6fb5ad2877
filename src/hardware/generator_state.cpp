/*
 * Writes and reads the generator's settings block through its record layout, and checks signal
 * kinds and MLS sizes; reading guards only the block's length and leaves the values to these
 * checks.
 */
#include "hardware/generator_state.h"

namespace vorn {

bool IsGeneratorMlsSize(std::int32_t n) {
  return n == 4096 || n == 8192 || n == 16384 || n == 32768;
}

bool IsSignalKind(SignalKind k) {
  // A zero block reads as kind 0, which falls outside 1 ... 4.
  const auto v = static_cast<std::uint8_t>(k);
  return v >= 1 && v <= 4;
}

void WriteGeneratorState(RecordWriter& w, const GeneratorState& s) {
  kGeneratorStateLayout.Write(w, s);
}

GeneratorState ReadGeneratorState(RecordReader& r) {
  if (!r.Has(kGeneratorStateSize)) {
    throw FileError("the generator block is cut short (" + std::to_string(r.Remaining()) +
                    " of 544 bytes)");
  }
  return kGeneratorStateLayout.Read(r);
}

}  // namespace vorn
