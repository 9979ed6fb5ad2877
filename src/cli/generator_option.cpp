/*
 * Parses the --generator option text into a GeneratorChoice and starts the named signal on the
 * audio hardware. ParseGenerator reads the kind before the colon, then the comma-separated
 * key=value items, checking each against its range. StartGenerator opens the streams and plays the
 * signal, but only when the parse chose something to play.
 */
#include "cli/generator_option.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "cli/commands.h"
#include "hardware/audio.h"
#include "hardware/board.h"
#include "hardware/generator.h"

namespace vorn::cli {

GeneratorChoice ParseGenerator(const std::string& text) {
  GeneratorChoice g;
  // Off and none return the defaults, with play false, so StartGenerator does nothing.
  if (text == "off" || text == "none") return g;
  const std::size_t colon = text.find(':');
  // Without a colon, npos makes substr take the whole text as the kind.
  const std::string kind = text.substr(0, colon);
  if (kind == "sine") {
    g.kind = GeneratorChoice::Kind::Sine;
  } else if (kind == "2sin") {
    g.kind = GeneratorChoice::Kind::TwoTone;
    // Two tones start at 60 Hz in place of the struct's single-tone default.
    g.frequency = 60.0f;
  } else {
    throw UsageError{
        "--generator wants sine[:f=HZ,level=DBU], 2sin[:f1=HZ,f2=HZ,l1=%,l2=%,"
        "level=DBU] or off, not '" +
        text + "'"};
  }
  g.play = true;
  const bool two = g.kind == GeneratorChoice::Kind::TwoTone;
  std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string item = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    const std::size_t eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    // The whole value must parse as a number. For example, "f=1k" stops strtod at 'k' and is
    // refused.
    if (value.empty() || *end != '\0' || !std::isfinite(v))
      throw UsageError{"--generator: '" + item + "' wants a number"};
    // f and freq set the first frequency for both kinds; f1, f2, l1 and l2 are known only to 2sin,
    // so a sine refuses them as unknown.
    const bool freq1 = key == "f" || key == "freq" || (two && key == "f1");
    if (freq1 || (two && key == "f2")) {
      // The range is 0 exclusive to 24000 inclusive.
      if (!(v > 0.0) || v > 24000.0)
        throw UsageError{"--generator: " + key + " wants 0 ... 24000 Hz"};
      (freq1 ? g.frequency : g.frequency2) = static_cast<float>(v);
    } else if (two && (key == "l1" || key == "l2")) {
      if (!(v >= 0.0) || v > 100.0) throw UsageError{"--generator: " + key + " wants 0 ... 100 %"};
      (key == "l1" ? g.level1 : g.level2) = static_cast<float>(v);
    } else if (key == "level") {
      if (v < -90.0 || v > 12.0) throw UsageError{"--generator: level wants -90 ... +12 dBu"};
      g.has_level = true;
      g.level = static_cast<float>(v);
    } else {
      throw UsageError{"--generator: unknown parameter '" + key + "' (use " +
                       (two ? "f1, f2, l1, l2" : "f") + " and level)"};
    }
  }
  // Checked after every item is read, so the order of items does not matter. The defaults give 80
  // + 20 = 100, which passes; l1=80,l2=30 gives 110 and is refused.
  if (two && g.level1 + g.level2 > 100.0f)
    throw UsageError{"--generator: l1 + l2 may not exceed 100 % of full scale"};
  return g;
}

void StartGenerator(const GeneratorChoice& g) {
  if (!g.play) return;
  // Output and stereo input are opened at the current rate before any signal is played.
  OpenOutput(CurrentRate());
  OpenInputStereo(CurrentRate());
  if (g.kind == GeneratorChoice::Kind::TwoTone) {
    PlayTwoTone(g.frequency, g.frequency2, g.level1, g.level2);
  } else {
    PlaySine(g.frequency, 0.0f, 0.0f);
  }
  // The playing state is checked after the play call, so a signal that fails to start is a failed
  // operation.
  if (!GeneratorPlaying()) throw std::runtime_error("the generator has nothing to play");
}

}  // namespace vorn::cli
