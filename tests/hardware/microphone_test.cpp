#include "hardware/microphone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "files/user_dialogs.h"
#include "test_support.h"

namespace vorn {
namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A correction of 0 dB up to 1 kHz and 6 dB from 2 kHz (phase 0 and -30 degrees).
constexpr const char* kStepTable = "freq dB deg\n100 0 0\n1000 0 0\n2000 6 -30\n10000 6 -30\n";

class MicSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMicSensitivity(MicInput::A, kDefaultMicSensitivity);
    SetMicSensitivity(MicInput::B, kDefaultMicSensitivity);
    SetMicCorrection(MicInput::A, false);
    SetMicCorrection(MicInput::B, false);
  }
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
};

TEST_F(MicSettingsTest, OpensWithTwoDecimals) {
  SetMicSensitivity(MicInput::B, 12.345f);
  SetMicCorrection(MicInput::B, true);
  const MicDialogFields f = MicDialogInitialFields();
  EXPECT_EQ(f.sensitivity_a, "17.00");
  EXPECT_EQ(f.sensitivity_b, "12.35");
  EXPECT_FALSE(f.correction_a);
  EXPECT_TRUE(f.correction_b);
  EXPECT_EQ(MicInputOfChannel(0), MicInput::A);
  EXPECT_EQ(MicInputOfChannel(1), MicInput::B);
  EXPECT_EQ(MicInputOfChannel(2), MicInput::A);
}

TEST_F(MicSettingsTest, DecimalCommaIsRejectedButFlagsAreStored) {
  MicDialogFields f = MicDialogInitialFields();
  f.sensitivity_a = "30";
  f.sensitivity_b = "12,5";
  f.correction_a = true;
  EXPECT_FALSE(ApplyMicDialog(f));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Invalid Input Values");
  EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
  EXPECT_EQ(MicSensitivity(MicInput::A), 17.0f);
  EXPECT_EQ(MicSensitivity(MicInput::B), 17.0f);
  EXPECT_TRUE(MicCorrection(MicInput::A));
  EXPECT_FALSE(MicCorrection(MicInput::B));

  dialogs.Clear();
  f.sensitivity_b = "12.5";
  EXPECT_TRUE(ApplyMicDialog(f));
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(MicSensitivity(MicInput::A), 30.0f);
  EXPECT_EQ(MicSensitivity(MicInput::B), 12.5f);

  f.sensitivity_a = "0";  // would divide pressure by zero
  EXPECT_FALSE(ApplyMicDialog(f));
  EXPECT_EQ(MicSensitivity(MicInput::A), 30.0f);
}

TEST_F(MicSettingsTest, OkReloadsTablesOnlyWhenACorrectionIsOn) {
  WriteText(MicTablePath(MicInput::A), kStepTable);
  MicDialogFields f = MicDialogInitialFields();
  ASSERT_TRUE(ApplyMicDialog(f));  // no correction ticked: the file is not read
  EXPECT_NE(MicTable(MicInput::A)[3].frequency, 2000.0f);

  // Ticking B with no micB.cal: table B stays as it was, A (ticked or not) is reloaded.
  const MicCorrectionTable b_before = MicTable(MicInput::B);
  f.correction_b = true;
  ASSERT_TRUE(ApplyMicDialog(f));
  EXPECT_EQ(MicTable(MicInput::A)[3].frequency, 2000.0f);
  EXPECT_EQ(std::memcmp(&MicTable(MicInput::B), &b_before, sizeof b_before), 0);

  // An edited file takes effect at the next OK.
  WriteText(MicTablePath(MicInput::A), "100 1 0\n5000 2 0\n");
  ASSERT_TRUE(ApplyMicDialog(f));
  EXPECT_EQ(MicTable(MicInput::A)[2].frequency, 5000.0f);
}

TEST_F(MicSettingsTest, CorrectionSubtractsTheTableOnALogGrid) {
  WriteText(MicTablePath(MicInput::A), kStepTable);
  MicDialogFields f = MicDialogInitialFields();
  f.correction_a = true;
  ASSERT_TRUE(ApplyMicDialog(f));
  const MicCorrectionTable& table = MicTable(MicInput::A);

  // A flat 94 dBSPL response on a 2048-point log grid from 20 Hz to 20 kHz.
  const int n = 2048;
  const double r = std::pow(1000.0, 1.0 / (n - 1));
  std::vector<float> freq(n), mag(n, 94.0f), phase(n, 0.0f);
  for (int m = 0; m < n; ++m) freq[m] = static_cast<float>(20.0 * std::pow(r, m));
  SubtractMicCorrection(table, false, freq, mag);
  SubtractMicCorrection(table, true, freq, phase);
  for (int m = 0; m < n; ++m) {
    const double fm = freq[m];
    // Expected correction: 0 below 1 kHz, 6 dB above 2 kHz, linear in log f between.
    const double t = std::clamp(std::log(fm / 1000.0) / std::log(2.0), 0.0, 1.0);
    ASSERT_NEAR(mag[m], 94.0 - 6.0 * t, 1e-3) << fm;
    ASSERT_NEAR(phase[m], 30.0 * t, 1e-3) << fm;
  }
  // Half-way in log frequency (1414 Hz) the correction is half the step.
  std::vector<float> one_f = {static_cast<float>(1000.0 * std::sqrt(2.0))}, one_v = {0.0f};
  SubtractMicCorrection(table, false, one_f, one_v);
  EXPECT_NEAR(one_v[0], -3.0f, 1e-4);

  // An empty table corrects nothing.
  std::vector<float> v = {1.0f, 2.0f};
  SubtractMicCorrection(MicCorrectionTable{}, false, std::vector<float>{100.0f, 200.0f}, v);
  EXPECT_EQ(v, (std::vector<float>{1.0f, 2.0f}));
}

}  // namespace
}  // namespace vorn
