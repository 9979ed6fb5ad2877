// vorn-cli port: the accessories' parallel port. Writes the data register, sets or clears
// one bit or steps the turntable when asked, then prints the output byte and the four
// inputs (as JSON with --json).

#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/hardware_session.h"
#include "hardware/parallel_port.h"
#include "hardware/switch_box.h"

namespace vorn::cli {
namespace {

// Drives the accessory parallel port in a fixed order: write the whole byte, set a bit, clear a
// bit, step the turntable, then read the inputs and print. The byte options are parsed by
// ByteOption, which returns -1 when an option is absent, and each later step tests for that value.
// Because the write comes first, --set-bit and --clear-bit change the byte just written, and if
// both name the same bit the clear wins. The turntable rpm and step are stored in the shared
// external-hardware settings before the session opens.
long ByteOption(const CommandArgs& a, const std::string& key, long lo, long hi) {
  const auto text = a.Get(key);
  if (!text) return -1;
  char* end = nullptr;
  // Base 0 lets strtol take decimal, 0x hex and leading-zero octal, so 0x80 and 128 give the same
  // byte.
  const long v = std::strtol(text->c_str(), &end, 0);
  // Three cases are usage errors: empty text, trailing characters, or a value outside lo ... hi.
  // For example, "12x" stops parsing at 'x' and is rejected.
  if (text->empty() || *end != '\0' || v < lo || v > hi)
    throw UsageError{"--" + key + " wants a number " + std::to_string(lo) + " ... " +
                     std::to_string(hi) + ", not '" + *text + "'"};
  return v;
}

int RunPort(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(args, {"lpt", "write", "set-bit", "clear-bit", "rpm", "resolution"},
                      {"step", "json"});
  const long lpt = ByteOption(a, "lpt", 1, 2);
  const long write = ByteOption(a, "write", 0, 255);
  const long set_bit = ByteOption(a, "set-bit", 0, 7);
  const long clear_bit = ByteOption(a, "clear-bit", 0, 7);
  ExternalHardwareSettings& s = ExternalHardware();
  if (auto rpm = a.Get("rpm")) {
    const auto v = RpmValue(*rpm);
    if (!v) throw UsageError{kInvalidRpm};
    s.TurntableRpm = *v;
  }
  if (auto res = a.Get("resolution")) {
    const auto v = ResolutionValue(*res);
    if (!v) throw UsageError{kInvalidResolution};
    s.TurntableStep = *v;
  }
  auto session = OpenCliHardware(global);
  // Without --lpt the port is LPT1. It is stored before LptActive is asked about it.
  s.port = lpt < 0 ? 1 : static_cast<int>(lpt);
  // A port that cannot be used ends with exit code 1 before anything is written.
  if (!LptActive()) {
    std::fprintf(stderr, "port: LPT%d cannot be used (no hardware, or the port does not open)\n",
                 s.port);
    return 1;
  }
  if (write >= 0) LptWrite(static_cast<std::uint8_t>(write));
  if (set_bit >= 0) LptSetBit(static_cast<int>(set_bit), true);
  if (clear_bit >= 0) LptSetBit(static_cast<int>(clear_bit), false);
  if (a.Flag("step")) TurntableStep();
  const auto in = LptReadInputs();
  if (a.Flag("json")) {
    std::printf("{\"port\": \"LPT%d\", \"output\": %d, \"inputs\": [%d, %d, %d, %d]}\n", s.port,
                LptOutput(), in[0], in[1], in[2], in[3]);
  } else {
    // The output byte is printed in decimal and as two hex digits, e.g. 165 (0xA5).
    std::printf("LPT%d output: %d (0x%02X)\ninputs: %d %d %d %d\n", s.port, LptOutput(),
                LptOutput(), in[0], in[1], in[2], in[3]);
  }
  return 0;
}

const CommandRegistration reg(
    {"port",
     "port [--lpt 1|2] [--write BYTE] [--set-bit N] [--clear-bit N] [--step [--rpm R] "
     "[--resolution DEG]] [--json]  the accessories' parallel port: output byte and inputs",
     RunPort});

}  // namespace
}  // namespace vorn::cli
