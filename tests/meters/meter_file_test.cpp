/*
 * Tests the .met meter file: EncodeMetFile lays a MeterDocument out as a 1600-byte image,
 * DecodeMetFile reads one back, and SaveMetFile and OpenMetFile carry a MultiMeter through disk,
 * with LoadMeterDocument putting a document into the meter. Sample() supplies one document whose
 * fields are checked at their byte offsets, through round trips, through damaged copies and in the
 * text export. A decode must keep every byte, including bytes no field covers, so that saving
 * again gives the same file.
 */
#include "meters/meter_file.h"

#include <gtest/gtest.h>

#include "damaged_files.h"
#include "files/record_io.h"
#include "meters/meter_export.h"
#include "meters/multi_meter.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::At;

// Readings are 1.5 times their index plus one (1.5, 3.0, 4.5, ...), so each of the nine slots
// holds a different value and a reading written to the wrong slot fails the check.
MeterDocument Sample() {
  MeterDocument d;
  d.name = "bench.met";
  d.notes = "amplifier at 1 W";
  d.settings.BarTop = 3.5f;
  d.settings.BarBottom = -1.25f;
  d.settings.Channel = kMeterChBal;
  d.settings.Size = 4096;
  d.settings.Integration = kMeterFast;
  d.settings.Parameter = kMeterVoltage;
  d.settings.Units[kMeterVoltage].Unit = "mVrms";
  d.settings.Units[kMeterInductance] = {"H", 5, 7.0f, 1.0f};
  d.settings.Date = 46000.75;
  for (int i = 0; i < kMeterParameters; ++i) d.readings[i] = 1.5f * static_cast<float>(i + 1);
  d.generator.Kind = SignalKind::TwoTone;
  d.generator.Frequency = 60.0f;
  return d;
}

// Every field at its offset: the settings block at 772, the readings at 1020, the
// generator block at 1056, 1600 bytes in all.
TEST(MetFile, FieldsLieWhereTheLayoutPutsThem) {
  const std::vector<std::uint8_t> b = EncodeMetFile(Sample());
  ASSERT_EQ(b.size(), 1600u);
  const std::size_t s = kMetSettingsAt;
  EXPECT_EQ(At<float>(b, s + 0), 3.5f);
  EXPECT_EQ(At<float>(b, s + 4), -1.25f);
  // Offset 8 belongs to no field; a fresh encode writes it as zero.
  EXPECT_EQ(b[s + 8], 0);
  EXPECT_EQ(b[s + 9], kMeterChBal);
  EXPECT_EQ(At<std::uint32_t>(b, s + 12), 4096u);
  EXPECT_EQ(b[s + 18], kMeterFast);
  EXPECT_EQ(b[s + 19], kMeterVoltage);
  // Unit records of 24 bytes from 20: text (length byte + 11), decimals, top, bottom.
  const std::size_t pressure = s + 20, voltage = s + 44, inductance = s + 20 + 8 * 24;
  // Sample leaves pressure alone, so its record holds the built-in dBSPL unit: 2 decimals and a
  // bar from 120 to 70, the same limits UnitBarLimits gives.
  EXPECT_EQ(b[pressure], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[pressure + 1]), 5), "dBSPL");
  EXPECT_EQ(At<std::int32_t>(b, pressure + 12), 2);
  EXPECT_EQ(At<float>(b, pressure + 16), 120.0f);
  EXPECT_EQ(At<float>(b, pressure + 20), 70.0f);
  // The text is read for as many bytes as its length byte says. Its decimals stay at 3 because
  // Sample changed only the unit text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[voltage + 1]), b[voltage]), "mVrms");
  EXPECT_EQ(At<std::int32_t>(b, voltage + 12), 3);
  // Unit records are indexed by parameter, so inductance lies 8 × 24 = 192 bytes past the first
  // record.
  EXPECT_EQ(At<std::int32_t>(b, inductance + 12), 5);
  EXPECT_EQ(At<float>(b, inductance + 16), 7.0f);
  EXPECT_EQ(At<double>(b, s + 240), 46000.75);
  for (int i = 0; i < kMeterParameters; ++i)
    EXPECT_EQ(At<float>(b, 1020 + 4 * static_cast<std::size_t>(i)), 1.5f * (i + 1));
  EXPECT_EQ(b[1056], static_cast<std::uint8_t>(SignalKind::TwoTone));
  EXPECT_EQ(At<float>(b, 1060), 60.0f);
}

// Reopening and saving again must reproduce the first file byte for byte. file_name keeps only the
// leaf "x.met", not the directory.
TEST(MetFile, SavedAndReopenedIdentically) {
  test::TempDataRoot root;
  MultiMeter m;
  const MeterDocument d = Sample();
  LoadMeterDocument(m, d);
  SaveMetFile(m, root / "x.met", d.notes);
  const std::vector<std::uint8_t> first = ReadFileBytes(root / "x.met");
  EXPECT_EQ(m.file_name, "x.met");

  MultiMeter again;
  std::string notes;
  OpenMetFile(again, root / "x.met", &notes);
  EXPECT_EQ(notes, d.notes);
  EXPECT_EQ(again.settings, d.settings);
  EXPECT_EQ(again.Readings, d.readings);
  EXPECT_EQ(again.generator, d.generator);
  EXPECT_FALSE(again.LcrMode());
  SaveMetFile(again, root / "x.met", notes);
  EXPECT_EQ(ReadFileBytes(root / "x.met"), first);
}

// Bytes no field covers travel through a load and a save unchanged.
TEST(MetFile, UncoveredBytesSurvive) {
  std::vector<std::uint8_t> b = EncodeMetFile(Sample());
  // Each of these settings offsets belongs to no field. A nonzero marker placed there must come
  // back from EncodeMetFile, so the decoded document has to carry those bytes.
  for (std::size_t off : {8u, 10u, 11u, 16u, 17u, 236u, 239u}) b[kMetSettingsAt + off] = 0xA5;
  const MeterDocument d = DecodeMetFile(b);
  EXPECT_EQ(EncodeMetFile(d), b);
}

// An LCR parameter opens in LCR mode, and its stored reading shows as a measured one: out
// of its range it reads "RANGE".
TEST(MetFile, LcrParameterOpensInLcrModeWithItsReading) {
  // The RANGE cases lie above the unit's limit (150 kOhm, 1200 uF) or below zero (-2 mH). Decimals
  // come from UnitDecimals, so 47 kOhm shows "47.000" and 0.5 H shows "0.5000".
  const struct {
    int parameter;
    const char* unit;
    float value;
    const char* shown;
  } cases[] = {
      {kMeterResistance, "kOhm", 150.0f, "RANGE"}, {kMeterResistance, "kOhm", 47.0f, "47.000"},
      {kMeterCapacitance, "uF", 1200.0f, "RANGE"}, {kMeterInductance, "mH", -2.0f, "RANGE"},
      {kMeterInductance, "H", 0.5f, "0.5000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.value));
    MeterDocument d = Sample();
    d.settings.Parameter = static_cast<std::uint8_t>(c.parameter);
    d.settings.Units[c.parameter].Unit = c.unit;
    d.settings.Units[c.parameter].Decimals = UnitDecimals(c.unit);
    d.readings[c.parameter] = c.value;
    MultiMeter m;
    // The reading goes through an encode and a decode, so it is the stored value that is shown.
    LoadMeterDocument(m, DecodeMetFile(EncodeMetFile(d)));
    EXPECT_TRUE(m.LcrMode());
    EXPECT_TRUE(m.HasReading());
    EXPECT_EQ(m.DisplayText(), c.shown);
  }
}

TEST(MetFile, DamagedCopiesAreRefused) {
  const std::vector<std::uint8_t> good = EncodeMetFile(Sample());
  int refused = 0;
  for (const test::DamagedFile& c :
       test::DamagedCopies(good, {kMetSettingsAt + 12, kMetSettingsAt + 248, 4096})) {
    SCOPED_TRACE(c.name);
    // An N of the right form that is not this file's own still makes a readable file.
    const std::uint32_t n =
        c.bytes.size() == good.size() ? At<std::uint32_t>(c.bytes, kMetSettingsAt + 12) : 0;
    // N is read only from a copy of the original length; any other length gives 0, which fails the
    // test and must throw. A damaged N of 8192 is a power of two within range and still decodes;
    // 4095 is not, because 4095 & 4094 is nonzero.
    if (c.damage == test::Damage::Damaged && n >= 256 && n <= 65536 && (n & (n - 1)) == 0) {
      EXPECT_NO_THROW(DecodeMetFile(c.bytes));
      continue;
    }
    EXPECT_THROW(DecodeMetFile(c.bytes), FileError);
    ++refused;
  }
  EXPECT_GT(refused, 20);
  // Codes out of their sets are brought back; the file still opens.
  std::vector<std::uint8_t> b = good;
  // Channel 7 is outside its set and falls back to A. The separator parameter falls back to
  // pressure. A unit text length of 200 overruns the 11-byte field, so pressure falls back to
  // "dBSPL".
  b[kMetSettingsAt + 9] = 7;
  b[kMetSettingsAt + 19] = kMeterSeparator;
  b[kMetSettingsAt + 20] = 200;  // unit text length
  const MeterDocument d = DecodeMetFile(b);
  EXPECT_EQ(d.settings.Channel, kMeterChA);
  EXPECT_EQ(d.settings.Parameter, kMeterPressure);
  EXPECT_EQ(d.settings.Units[kMeterPressure].Unit, "dBSPL");
}

TEST(MetFile, TextExportListsTheReadingsWithTheirDecimals) {
  MeterDocument d = Sample();
  d.settings.Units[kMeterVoltage].Unit = "Vrms";
  // Each reading is printed with its unit's decimals: 0.0123 at 3 decimals is "0.012" and 1000.4
  // at 0 decimals is "1000". Names are padded to 17 characters, and only the first five parameters
  // are listed.
  d.readings = {94.0f, 0.25f, 1000.4f, 0.0123f, 1.5f, 0.0f, 100.0f, 1.0f, 1.0f};
  EXPECT_EQ(MeterExportText(d.settings, d.readings),
            "PRESSURE         94.00 dBSPL\n"
            "VOLTAGE          0.250 Vrms\n"
            "FREQUENCY        1000 Hz\n"
            "THD              0.012 %\n"
            "IMD              1.500 %\n");
  d.settings.Parameter = kMeterResistance;
  d.readings[kMeterResistance] = 99.987f;
  // With an LCR parameter only that reading and the frequency are listed. 99.987 at 2 decimals
  // rounds to 99.99.
  EXPECT_EQ(MeterExportText(d.settings, d.readings),
            "RESISTANCE       99.99 Ohm\n"
            "FREQUENCY        1000 Hz\n");
}

}  // namespace
}  // namespace vorn
