#include "hardware/generator_state.h"

namespace vorn {

bool IsGeneratorMlsSize(std::int32_t n) {
  return n == 4096 || n == 8192 || n == 16384 || n == 32768;
}

bool IsSignalKind(SignalKind k) {
  const auto v = static_cast<std::uint8_t>(k);
  return v >= 1 && v <= 4;
}

void WriteGeneratorState(RecordWriter& w, const GeneratorState& s) {
  const std::size_t start = w.Size();
  w.U8(static_cast<std::uint8_t>(s.kind));
  w.Zeros(3);
  w.F32(s.frequency);
  w.F32(s.frequency2);
  w.F32(s.time_on);
  w.F32(s.time_off);
  w.F32(s.level1);
  w.F32(s.level2);
  w.I32(s.mls_size);
  w.ShortString(s.file_path, 255);
  w.Bytes(s.reserved);
  if (w.Size() - start != kGeneratorStateSize) throw FileError("generator block has a wrong size");
}

GeneratorState ReadGeneratorState(RecordReader& r) {
  if (!r.Has(kGeneratorStateSize)) {
    throw FileError("the generator block is cut short (" + std::to_string(r.Remaining()) +
                    " of 544 bytes)");
  }
  GeneratorState s;
  const std::uint8_t kind = r.U8();
  r.Skip(3);
  s.frequency = r.F32();
  s.frequency2 = r.F32();
  s.time_on = r.F32();
  s.time_off = r.F32();
  s.level1 = r.F32();
  s.level2 = r.F32();
  s.mls_size = r.I32();
  s.file_path = r.ShortString(255);
  r.Bytes(s.reserved);
  s.kind = static_cast<SignalKind>(kind);
  return s;
}

}  // namespace vorn
