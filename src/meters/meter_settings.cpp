/*
 * Supplies the meter's fixed tables (default unit records, box texts, offered units, FFT sizes,
 * ticks, starting limits and decimals) and the checks that repair settings read from a file. The
 * tables are indexed by the MeterParameter codes, so their order must follow that enum.
 * SanitiseMeterSettings depends on the lookups above it and repairs fields in an order where later
 * steps use earlier results. The last two functions pass the 248-byte block through
 * kMeterSettingsLayout.
 */
#include "meters/meter_settings.h"

#include <algorithm>
#include <cmath>

namespace vorn {

std::array<TMeterUnit, kMeterParameters> DefaultMeterUnits() {
  // Listed in parameter order; the empty fifth record belongs to the separator.
  return {{{"dBSPL", 2, 120.0f, 70.0f},
           {"Vrms", 3, 2.0f, 0.0f},
           {"Hz", 0, 20000.0f, 20.0f},
           {"%", 3, 1.0f, 0.001f},
           {"%", 3, 1.0f, 0.001f},
           {"", 0, 0.0f, 0.0f},
           {"Ohm", 2, 100.0f, 0.0f},
           {"uF", 4, 50.0f, 0.0f},
           {"mH", 4, 10.0f, 0.0f}}};
}

bool IsMeterParameter(int p) {
  // Accepts 0 through 8 except the separator 5.
  return p >= 0 && p < kMeterParameters && p != kMeterSeparator;
}

bool IsLcrParameter(int p) {
  return p >= kMeterResistance && p <= kMeterInductance;
}

const std::vector<std::string>& MeterParameterTexts() {
  // The index is the parameter code, which is why the separator line keeps its place.
  static const std::vector<std::string> t = {"Pressure",   "Voltage",     "Frequency",
                                             "THD",        "IMD",         "--------------------",
                                             "Resistance", "Capacitance", "Inductance"};
  return t;
}

std::vector<std::string> MeterUnitsOffered(int parameter) {
  switch (parameter) {
    case kMeterPressure:
      return {"dBSPL", "dBA", "dBC"};
    case kMeterVoltage:
      return {"Vrms", "dBV", "dBu", "dBRel", "dBR(A)"};
    case kMeterFrequency:
      return {"Hz"};
    case kMeterThd:
    case kMeterImd:
      return {"%", "dB"};
    case kMeterResistance:
      return {"Ohm"};
    case kMeterCapacitance:
      return {"uF"};
    case kMeterInductance:
      return {"H"};
    default:
      // The separator and unknown codes get an empty list, so SetUnit accepts nothing for them.
      return {};
  }
}

const std::vector<std::string>& MeterChannelTexts() {
  static const std::vector<std::string> t = {"CH A", "CH B", "CH BAL"};
  return t;
}

const std::vector<std::string>& MeterIntegrationTexts() {
  static const std::vector<std::string> t = {"Slow", "Fast"};
  return t;
}

std::uint32_t MeterFftSize(std::uint8_t integration) {
  // Any code other than Fast counts as Slow.
  return integration == kMeterFast ? 4096u : 16384u;
}

int MeterTickMs(std::uint8_t integration) {
  return integration == kMeterFast ? 125 : 500;
}

bool IsDbUnit(std::string_view u) {
  return u == "dBSPL" || u == "dBA" || u == "dBC" || u == "dBV" || u == "dBu" || u == "dBRel" ||
         u == "dBR(A)" || u == "dB";
}

bool IsDecadeUnit(std::string_view u) {
  return u == "%" || u == "Hz";
}

BarLimits UnitBarLimits(std::string_view u) {
  if (u == "dBSPL" || u == "dBA" || u == "dBC") return {120.0f, 70.0f};
  if (u == "Vrms") return {1.0f, 0.0f};
  if (u == "mVrms") return {50.0f, 0.0f};
  if (u == "dBV" || u == "dBu" || u == "dBRel" || u == "dBR(A)") return {0.0f, -50.0f};
  if (u == "Hz") return {20000.0f, 20.0f};
  if (u == "%") return {1.0f, 0.001f};
  if (u == "dB") return {0.0f, -100.0f};
  if (u == "Ohm") return {1000.0f, 0.0f};
  if (u == "kOhm") return {100.0f, 0.0f};
  if (u == "uF") return {50.0f, 0.0f};
  if (u == "H") return {10.0f, 0.0f};
  if (u == "mH") return {100.0f, 0.0f};
  // An unknown unit gets a bar from 0 to 1.
  return {1.0f, 0.0f};
}

int UnitDecimals(std::string_view u) {
  if (IsDbUnit(u) || u == "Ohm") return 2;
  if (u == "Hz") return 0;
  if (u == "uF" || u == "H" || u == "mH") return 4;
  // This covers "Vrms", "mVrms", "%", "kOhm" and any unknown unit.
  return 3;
}

namespace {

// The units a parameter's record may hold: those offered and those reached by switching.
bool UnitBelongs(int parameter, const std::string& unit) {
  const auto offered = MeterUnitsOffered(parameter);
  if (std::find(offered.begin(), offered.end(), unit) != offered.end()) return true;
  // These units are reached only by SwitchUnit, so a file saved after switching keeps its record.
  return (parameter == kMeterVoltage && unit == "mVrms") ||
         (parameter == kMeterResistance && unit == "kOhm") ||
         (parameter == kMeterInductance && unit == "mH");
}

bool Finite(float v) {
  return std::isfinite(v);
}

}  // namespace

void SanitiseMeterSettings(TMeterSettings& s) {
  const TMeterSettings d;
  // Each unknown code falls back to the value in a default-built TMeterSettings.
  if (s.Channel > kMeterChBal) s.Channel = d.Channel;
  if (s.Integration > kMeterFast) s.Integration = d.Integration;
  if (!IsMeterParameter(s.Parameter)) s.Parameter = d.Parameter;
  // Runs after Integration is repaired, so the size it falls back to matches a valid integration
  // code.
  if (s.Size < 256 || s.Size > 65536 || (s.Size & (s.Size - 1)) != 0)
    s.Size = MeterFftSize(s.Integration);
  for (int p = 0; p < kMeterParameters; ++p) {
    TMeterUnit& u = s.Units[p];
    if (p == kMeterSeparator) {
      // The separator's record is always reset to the empty default, whatever the file held.
      u = d.Units[p];
      continue;
    }
    // A foreign unit text replaces the whole record, its decimals and limits included, not just
    // the text.
    if (!UnitBelongs(p, u.Unit)) u = d.Units[p];
    u.Decimals = std::clamp(u.Decimals, 0, 6);
    // The limits must be finite with the top above the bottom; otherwise the unit's starting
    // limits are used.
    if (!Finite(u.BarTop) || !Finite(u.BarBottom) || !(u.BarTop > u.BarBottom)) {
      const BarLimits l = UnitBarLimits(u.Unit);
      u.BarTop = l.top;
      u.BarBottom = l.bottom;
    }
  }
  if (!Finite(s.BarTop) || !Finite(s.BarBottom) || !(s.BarTop > s.BarBottom)) {
    // This needs Parameter to be valid already, since it indexes Units; the check above makes sure
    // of that.
    s.BarTop = s.Units[s.Parameter].BarTop;
    s.BarBottom = s.Units[s.Parameter].BarBottom;
  }
  if (!std::isfinite(s.Date)) s.Date = 0.0;
}

void WriteMeterSettings(RecordWriter& w, const TMeterSettings& s) {
  kMeterSettingsLayout.Write(w, s);
}

TMeterSettings ReadMeterSettings(RecordReader& r) {
  return kMeterSettingsLayout.Read(r);
}

}  // namespace vorn
