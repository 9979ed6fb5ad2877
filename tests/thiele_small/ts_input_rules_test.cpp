// The input dialog's checks and the data sources' messages.
#include <gtest/gtest.h>

#include "thiele_small/ts_compute.h"
#include "thiele_small/ts_input_rules.h"

namespace vorn {
namespace {

// A number must take up the whole text apart from surrounding spaces and use a point as decimal
// separator. Results that are NaN, infinite, or overflow, like 1e999, are refused just like text
// that does not parse.
TEST(TsInputRules, NumbersAreReadWholeWithAPoint) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {{"6", 6.0},   {" 6.25 ", 6.25}, {"+0.1", 0.1}, {"1e3", 1000.0},
                        {"-2", -2.0}, {"", {}},         {"  ", {}},    {"abc", {}},
                        {"6,25", {}}, {"6.2.5", {}},    {"6 ohm", {}}, {"nan", {}},
                        {"inf", {}},  {"1e999", {}}};
  for (const Case& c : cases) EXPECT_EQ(TsInputNumber(c.text), c.value) << '"' << c.text << '"';
}

// Re below 0.1 warns. The parsed value is still stored, and text that does not parse stores 0.
// Manufacturer and model are stored in every case.
TEST(TsInputRules, NewComputationWarnsBelowPointOneOhm) {
  struct Case {
    const char* re;
    bool warns;
    float stored;
  };
  const Case cases[] = {{"0.05", true, 0.05f}, {"0.1", false, 0.1f}, {"6", false, 6.0f},
                        {"0", true, 0.0f},     {"-3", true, -3.0f},  {"six", true, 0.0f},
                        {"", true, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.re);
    TTSParams m;
    const auto warn = ApplyNewComputationInput(m, "Acme", "W130", c.re);
    EXPECT_EQ(warn.has_value(), c.warns);
    if (warn) {
      EXPECT_EQ(*warn, "Invalid Input Values");
    }
    EXPECT_EQ(m.Re, c.stored);
    EXPECT_EQ(m.Manufacturer, "Acme");
    EXPECT_EQ(m.Model, "W130");
  }
  // A Re that did not convert stays 0, so the computation ends with status 1.
  TTSParams m;
  // "six" does not parse, so Re is left at 0.
  ApplyNewComputationInput(m, "", "", "six");
  TSImpedanceCurve c;
  // The curve is 2048 points from 20 Hz to 2067 Hz, a flat 6 Ω with a single 50 Ω peak at 120 Hz.
  // That is enough for a computation that fails only on the missing Re.
  for (int i = 0; i < 2048; ++i) c.f[i] = 20.0 + i, c.z[i] = i == 100 ? 50.0 : 6.0;
  EXPECT_EQ(ComputeTsFromCurve(m, c, false, "").status, kTsNoRe);
}

TEST(TsInputRules, TextsAreCutTo255BytesOnACharacterBoundary) {
  TTSParams m;
  const std::string ascii(300, 'a');
  std::string utf8(254, 'b');
  // 254 + 4 = 258 bytes. A cut at 255 would keep just the first byte of the first é, so the whole
  // character is dropped and 254 bytes remain.
  utf8 += "\xC3\xA9\xC3\xA9";  // two two-byte characters: the first would be split at 255
  ApplyNewComputationInput(m, ascii, utf8, "6");
  // Plain ASCII is cut at exactly 255 bytes.
  EXPECT_EQ(m.Manufacturer, std::string(255, 'a'));
  EXPECT_EQ(m.Model, std::string(254, 'b'));
}

TEST(TsInputRules, SecondMeasurementRangesAndTheValuesStoredSoFar) {
  struct Case {
    TSInputMode mode;
    const char* diameter;
    const char* amount;
    bool warns;
    // Every field starts at 99, so a value that was not stored shows up as 99.
    float diameter_stored, amount_stored;  // starting from 99 each
  };
  const Case cases[] = {
      {kTsInputMass, "130", "10", false, 130, 10},
      {kTsInputMass, "0.5", "10", true, 0.5f, 99},  // stored, then the check fails; mass untouched
      {kTsInputMass, "1", "0.1", false, 1, 0.1f},
      {kTsInputMass, "10000", "10000", false, 10000, 10000},
      {kTsInputMass, "130", "20000", true, 130, 20000},
      {kTsInputMass, "130", "0.05", true, 130, 0.05f},
      {kTsInputMass, "10001", "10", true, 10001, 99},
      {kTsInputMass, "wide", "10", true, 99, 99},
      {kTsInputMass, "130", "heavy", true, 130, 99},
      {kTsInputVolume, "130", "20", false, 130, 20},
      {kTsInputVolume, "0.5", "20", true, 0.5f, 99},
      {kTsInputVolume, "130", "20000", true, 130, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.diameter) + " / " + c.amount);
    TTSParams m;
    m.Diameter = m.AddedMass = m.KnownVol = 99.0f;
    const auto warn = ApplySecondInput(m, c.mode, c.diameter, c.amount);
    EXPECT_EQ(warn.has_value(), c.warns);
    if (warn) {
      EXPECT_EQ(*warn, "Invalid Input Values");
    }
    EXPECT_EQ(m.Diameter, c.diameter_stored);
    EXPECT_EQ(c.mode == kTsInputMass ? m.AddedMass : m.KnownVol, c.amount_stored);
    // The amount field that does not belong to the mode is never written.
    EXPECT_EQ(c.mode == kTsInputMass ? m.KnownVol : m.AddedMass, 99.0f);
  }
}

TEST(TsInputRules, DialogLabelsByMode) {
  EXPECT_STREQ(TsInputLabels(kTsInputNew).first, "Manufacturer");
  EXPECT_STREQ(TsInputLabels(kTsInputNew).second, "Model");
  EXPECT_STREQ(TsInputLabels(kTsInputNew).third, "Re [Ohm]");
  EXPECT_STREQ(TsInputLabels(kTsInputMass).first, "Diameter [mm]");
  EXPECT_STREQ(TsInputLabels(kTsInputMass).second, "Mass [g]");
  EXPECT_STREQ(TsInputLabels(kTsInputMass).third, "");
  EXPECT_STREQ(TsInputLabels(kTsInputVolume).second, "Volume [l]");
  // The wrong-side message differs by mode: with added mass Fs must not rise, and with a known
  // volume Fs must not fall.
  EXPECT_EQ(WrongSideMessage(kTsInputMass), "Fs with Delta Mass cannot be higher than without!");
  EXPECT_EQ(WrongSideMessage(kTsInputVolume),
            "Fs with Delta Compliance cannot be lower than without!");
}

// For sine and MLS data, a message is returned when any of the three displayed-curve flags is
// false. File data never gets one.
TEST(TsInputRules, WindowsWithoutAnImpedanceMagnitudeGiveTheirMessages) {
  const TSDisplayedCurve ok{true, true, true};
  const TSDisplayedCurve none{false, true, true}, dbspl{true, false, true},
      phase{true, true, false};
  EXPECT_EQ(MissingImpedanceMessage(kTsSinData, ok), std::nullopt);
  EXPECT_EQ(MissingImpedanceMessage(kTsMlsData, ok), std::nullopt);
  for (const TSDisplayedCurve& s : {none, dbspl, phase}) {
    EXPECT_EQ(MissingImpedanceMessage(kTsSinData, s), "No Impedance Sinusoidal data available");
    EXPECT_EQ(MissingImpedanceMessage(kTsMlsData, s), "No Impedance MLS data available");
    EXPECT_EQ(MissingImpedanceMessage(kTsFileData, s), std::nullopt);
  }
}

}  // namespace
}  // namespace vorn
