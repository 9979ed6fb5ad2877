#pragma once
// The multi-meter's settings block: the bar limits in force, input channel, FFT size,
// integration, the chosen parameter and one unit record per parameter (unit text,
// decimals, bar limits), 248 bytes as stored in .met files. Also the parameter and unit
// lists of the meter's boxes. No Qt, no hardware.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/record_layout.h"

namespace vorn {

inline constexpr std::size_t kMeterSettingsSize = 248;
inline constexpr std::size_t kMeterUnitSize = 24;
inline constexpr int kMeterParameters = 9;

// The positions of the parameter box; 5 is the separator line.
enum MeterParameter : int {
  kMeterPressure = 0,
  kMeterVoltage = 1,
  kMeterFrequency = 2,
  kMeterThd = 3,
  kMeterImd = 4,
  kMeterSeparator = 5,
  kMeterResistance = 6,
  kMeterCapacitance = 7,
  kMeterInductance = 8,
};

// Input channel codes.
enum : std::uint8_t { kMeterChA = 0, kMeterChB = 1, kMeterChBal = 2 };
// Integration codes.
enum : std::uint8_t { kMeterSlow = 0, kMeterFast = 1 };

// One parameter's unit record.
struct TMeterUnit {
  std::string Unit;           // up to 11 characters
  std::int32_t Decimals = 0;  // digits after the point
  float BarTop = 0.0f;
  float BarBottom = 0.0f;

  friend bool operator==(const TMeterUnit&, const TMeterUnit&) = default;
};

// clang-format off
inline constexpr auto kMeterUnitLayout = RecordLayout<TMeterUnit, kMeterUnitSize>(
    Text<11>(0, &TMeterUnit::Unit),
    Row(12, &TMeterUnit::Decimals),
    Row(16, &TMeterUnit::BarTop),
    Row(20, &TMeterUnit::BarBottom));
// clang-format on

// The unit records as the meter starts.
std::array<TMeterUnit, kMeterParameters> DefaultMeterUnits();

struct TMeterSettings {
  float BarTop = 120.0f;
  float BarBottom = 70.0f;
  std::uint8_t Channel = kMeterChA;
  std::uint32_t Size = 16384;  // FFT size N
  std::uint8_t Integration = kMeterSlow;
  std::uint8_t Parameter = kMeterPressure;
  std::array<TMeterUnit, kMeterParameters> Units = DefaultMeterUnits();
  double Date = 0.0;  // last stop, days since 1899-12-30
  // Bytes no field covers (8, 10, 11, 16, 17, the reserved four): kept as read.
  std::array<std::uint8_t, kMeterSettingsSize> Gaps{};

  friend bool operator==(const TMeterSettings&, const TMeterSettings&) = default;
};

// clang-format off
inline constexpr auto kMeterSettingsLayout = RecordLayoutKeepingGaps(
    &TMeterSettings::Gaps,
    Row(0, &TMeterSettings::BarTop),
    Row(4, &TMeterSettings::BarBottom),
    Row(9, &TMeterSettings::Channel),
    Row(12, &TMeterSettings::Size),
    Row(18, &TMeterSettings::Integration),
    Row(19, &TMeterSettings::Parameter),
    Row<record_coding::ArrayOf<record_coding::Nested<kMeterUnitLayout>, kMeterParameters>>(
        20, &TMeterSettings::Units),
    Row(240, &TMeterSettings::Date));
// clang-format on

// True for a parameter that gives a reading (not the separator, not out of range).
bool IsMeterParameter(int p);
// True for resistance, capacitance and inductance.
bool IsLcrParameter(int p);

// Texts of the parameter box, in order (the separator included).
const std::vector<std::string>& MeterParameterTexts();
// The unit box's entries for a parameter ("mVrms", "kOhm" and "mH" come only by switching).
std::vector<std::string> MeterUnitsOffered(int parameter);
// The channel box texts "CH A", "CH B", "CH BAL" and the integration box texts.
const std::vector<std::string>& MeterChannelTexts();
const std::vector<std::string>& MeterIntegrationTexts();

// The FFT size and tick of an integration: "Fast" 4096 and 125 ms, "Slow" 16384 and 500 ms.
std::uint32_t MeterFftSize(std::uint8_t integration);
int MeterTickMs(std::uint8_t integration);

// The bar limits a unit starts with when it is chosen (top, bottom).
struct BarLimits {
  float top = 0.0f;
  float bottom = 0.0f;
};
BarLimits UnitBarLimits(std::string_view unit);
// The decimals a unit is shown with when it is chosen: 2 for the dB units and "Ohm", 3 for
// "Vrms", "mVrms", "%" and "kOhm", 0 for "Hz", 4 for "uF", "H" and "mH".
int UnitDecimals(std::string_view unit);
// True for the units shown on a dB scale.
bool IsDbUnit(std::string_view unit);
// True for the units whose bar runs in decades ("%", "Hz").
bool IsDecadeUnit(std::string_view unit);

// Brings codes and texts of a record read from outside into their sets: unknown channel,
// integration or parameter codes take the defaults, unit texts no parameter offers take
// the parameter's default record, non-finite limits the unit's limits.
void SanitiseMeterSettings(TMeterSettings& s);

// Appends the 248 bytes; reads them at the reader's position (FileError when missing).
void WriteMeterSettings(RecordWriter& w, const TMeterSettings& s);
TMeterSettings ReadMeterSettings(RecordReader& r);

}  // namespace vorn
