#pragma once
// The level calibration of an ordinary audio interface, which has no box: no loop switches,
// no voltage reference. The user connects a cable from the output to the inputs; the
// program checks that the loop is there (the test signal comes back, with a steady delay),
// measures the round trip, then plays a 1 kHz tone whose voltage the user reads with a
// voltmeter and types in. That reading gives the output's full scale, and the same tone
// through the cable gives the input's. The result goes into cal/levpci.cal with the
// board's meaning (the input's one range in every range entry, exact digital attenuator
// steps, no pad), and the interface's name and converter latency into the general setup,
// so that the calibration is loaded again only for this interface.
//
// Like the board's calibration, a cancelled or failed one puts the previous tables and
// latency back and leaves the previous files as they were.

#include <string>

#include "hardware/level_calibration.h"

namespace vorn {

inline constexpr const char* kCablePromptText =
    "Connect a cable from the output of the audio interface to input A, and a second one "
    "(or a Y cable) to input B, with nothing else connected. Turn the interface's input "
    "gain to where it will stay. Press OK when the cables are in place.";
inline constexpr const char* kVoltmeterPromptText =
    "A 1 kHz tone is playing at the output. Measure it at the output with a voltmeter "
    "(AC, volts rms) and type the reading in volts:";
inline constexpr const char* kBadReadingText =
    "Type the voltmeter reading as a number of volts rms between 0.001 and 100 (e.g. "
    "0.775).";
inline constexpr const char* kLoopCheckText =
    "Proceeding with Level Calibration .....\n\rChecking the loop cable";
inline constexpr const char* kOutputToneText =
    "Proceeding with Level Calibration .....\n\rMeasuring the output with the voltmeter";
inline constexpr const char* kLoopUnsteadyText =
    "The delay through the loop cable changed from one measurement to the next, so the "
    "round trip cannot be measured. Close other programs that use the audio interface and "
    "calibrate again; the previous calibration stays in force.";

// "No test signal came back on input A. ..." for channel 'A' or 'B'.
std::string NoLoopText(char channel);

// What the loop check found on one channel.
struct LoopCheck {
  double gain = 0;     // loop gain, counts in per count out
  double clarity = 0;  // the correlation peak over the largest one elsewhere
  int stream_lag = 0;  // the lag the stream positions show
  int converter = 0;   // frames of the round trip beyond that
  int RoundTrip() const { return stream_lag + converter; }
};

// Plays a known noise through the loop and finds it in channel `channel_mode` (0 A, 1 B).
// Uses the streams as they are; the converter latency in force is not applied.
LoopCheck MeasureLoop(int channel_mode);

// The amplitude (peak counts) of the 1 kHz component of `n` samples taken every `stride`
// samples from `samples`, at 48000 Hz; n a multiple of 48.
double ToneAmplitude(const std::int16_t* samples, std::size_t n, int stride);

// The calibration of the generic interface in force (see above). Throws
// LevelCalibrationError (cancelled, no loop, unsteady delay, a file not written) or
// AudioError after putting the previous state back.
TLevelCalibration RunInterfaceLevelCalibration(const LevelCalibrationCallbacks& callbacks);

}  // namespace vorn
