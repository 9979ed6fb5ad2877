#pragma once
// The free-running generator: the board plays one signal in an endless loop (a sine or
// tone burst, two tones, an MLS period or a signal file) while a window measures. Every
// signal is built once into the play buffer at the current fine output scale
// (`SignalScale`); SetOutputLevel rescales the loaded buffer in place, so a level change
// takes effect without restarting the loop.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "hardware/generator_state.h"

namespace vorn {

// The process-wide generator block: the last kind chosen and every kind's parameters.
GeneratorState& GeneratorSettings();

// True while a generator signal is loaded in the play buffer and looping.
bool GeneratorPlaying();

// Builds the sine (a burst when on or off is non-zero) and loops it; kind = sine and the
// parameters are stored. On plus off above 682 ms does not fit the play buffer: a
// continuous sine is played (and stored). A frequency that is not positive, or whose
// period does not fit the play buffer (below 1.47 Hz), plays nothing.
void PlaySine(float frequency, float time_on_ms, float time_off_ms);
// Builds and loops the two tones, each moved up onto the rate/16384 grid; kind = two tones.
void PlayTwoTone(float f1, float f2, float level1_percent, float level2_percent);
// Loops one period (n - 1 chips) of the measurement's maximum-length sequence of size n
// (4096 ... 32768); kind = MLS. Other sizes play nothing.
void PlayMls(std::int32_t n);
// Loops the first 32767 samples of a signal file; kind = file, path stored. A file that
// cannot be read is not reported: nothing plays.
void PlayFile(const std::string& path);
// Plays the stored kind again with the stored parameters.
void RestartGenerator();
// If a signal plays: stops the playback, clears the loaded flag and tells the listener.
void StopGenerator();

// Opens the "Generator Input Form" for `kind` through the installed form; true when the
// user pressed OK (the settings are then stored). Without a form nothing happens.
bool EditGeneratorSettings(SignalKind kind);

// Hooks for the layers above.
// Called after every play and stop with the new playing state (the main window updates
// its generator button, the meters their tool bar).
void SetGeneratorListener(std::function<void(bool playing)> listener);
// The window that edits the settings: shows the form for a kind, returns true on OK.
void SetGeneratorForm(std::function<bool(SignalKind kind, GeneratorState& settings)> form);

}  // namespace vorn
