#pragma once
// Microphone calibration files as microphone makers ship them (frequency, dB, optional
// phase; often a "Sens Factor" on the first line) taken into the correction table of an
// input ("micA.cal" / "micB.cal").

#include <filesystem>
#include <string>

#include "hardware/mic_tables.h"
#include "interchange/frd.h"

namespace vorn {

// The text of a correction table for `cal`: one "frequency dB phase" line per point. A
// sensitivity factor, when the file has one, is added to every dB value, so the table
// corrects the microphone's level as well as its response. Files of more points than a
// table holds are interpolated (linearly over log frequency) onto 96 log-spaced points over
// their span, cut at the table's top frequency.
std::string MicTableTextFromCalibration(const FrdTable& cal);

// Reads `file`, writes the input's table file atomically and loads the tables. Throws
// InterchangeError for a file that cannot be used (nothing is written then), FileError when
// the table cannot be written.
void ImportMicCalibration(const std::filesystem::path& file, MicInput input);

}  // namespace vorn
