#pragma once
// The --generator option of the measuring commands: "off", "sine[:f=HZ,level=DBU]" or
// "2sin[:f1=HZ,f2=HZ,l1=PERCENT,l2=PERCENT,level=DBU]", and starting what it names.

#include <string>

namespace vorn::cli {

struct GeneratorChoice {
  enum class Kind { Off, Sine, TwoTone };
  Kind kind = Kind::Off;
  bool play = false;
  float frequency = 1031.25f;
  float frequency2 = 7000.0f;
  float level1 = 80.0f;  // two tones: % of full scale
  float level2 = 20.0f;
  bool has_level = false;
  float level = 0.0f;  // dBu
};

// Throws UsageError naming what is wrong.
GeneratorChoice ParseGenerator(const std::string& text);
// Opens the streams and loops the signal; throws std::runtime_error when nothing plays.
void StartGenerator(const GeneratorChoice& g);

}  // namespace vorn::cli
