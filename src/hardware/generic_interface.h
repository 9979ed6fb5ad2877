#pragma once
// An ordinary audio interface standing in for the board: no box, no board registers, a
// digital output attenuator, one fixed input range. Until its level calibration (made
// with a loop cable and a voltmeter) is loaded, absolute levels are guesses, and every
// window and vorn-cli says so. The calibration also measures the part of the round trip
// that the stream positions do not show (converters, transport), which play-and-capture
// adds to the latency it measures.

#include <string>

#include "files/setup_file.h"
#include "hardware/backend.h"
#include "hardware/board.h"

namespace vorn {

inline constexpr const char* kNotCalibratedText =
    "Absolute levels are not calibrated: this audio interface has not been calibrated yet "
    "(Calibration command), so volts and dB values are only relative.";

// True while an ordinary audio interface stands in for the board (a backend without the
// box that is not the no-hardware one).
bool GenericInterfaceActive();
// True while a generic interface runs without its level calibration.
bool LevelsUncalibrated();
void SetLevelsCalibrated(bool calibrated);

// Frames of the round trip beyond what the stream positions show (0 until calibrated).
int ConverterLatency();
void SetConverterLatency(int frames);

// The gain tables of an interface nobody has measured: 1 V rms fills the input on every
// range (the range stays fixed), a full-scale sine is 1 V rms at the output, no pad, the
// attenuator's steps exact (they are digital).
void GenericDefaultTables(BoardState& board);

// Loads the level calibration that belongs to the interface in force: the board's when
// the board runs and `calibrated_device` is empty (a file made on a generic interface
// never describes the board), a generic interface's when `calibrated_device` names it,
// with its converter latency. True when tables were loaded.
// The channels the general setup keeps for the device (0 stands for the default).
ChannelMap ChannelMapOf(const GeneralSettings& settings);
void StoreChannelMap(const ChannelMap& map, GeneralSettings& settings);

bool LoadInterfaceCalibration(const std::string& calibrated_device, int converter_latency);

}  // namespace vorn
