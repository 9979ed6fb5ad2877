#include "hardware/microphone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "files/user_dialogs.h"
#include "test_support.h"

namespace vorn {
namespace {

// A correction of 0 dB up to 1 kHz and 6 dB from 2 kHz (phase 0 and -30 degrees).
constexpr const char* kStepTable = "freq dB deg\n100 0 0\n1000 0 0\n2000 6 -30\n10000 6 -30\n";

class MicSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMicSensitivity(MicInput::A, kDefaultMicSensitivity);
    SetMicSensitivity(MicInput::B, kDefaultMicSensitivity);
    SetMicCorrection(MicInput::A, false);
    SetMicCorrection(MicInput::B, false);
    ClearMicTables();  // a table loaded by an earlier test would count as this root's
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
  test::WriteText(MicTablePath(MicInput::A), kStepTable);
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
  test::WriteText(MicTablePath(MicInput::A), "100 1 0\n5000 2 0\n");
  ASSERT_TRUE(ApplyMicDialog(f));
  EXPECT_EQ(MicTable(MicInput::A)[2].frequency, 5000.0f);
}

TEST_F(MicSettingsTest, CorrectionRecordsFollowTheChannelsTick) {
  test::WriteText(MicTablePath(MicInput::A), kStepTable);
  test::WriteText(MicTablePath(MicInput::B), "50 1 2\n500 3 4\n");
  MicDialogFields f = MicDialogInitialFields();
  f.correction_a = true;
  ASSERT_TRUE(ApplyMicDialog(f));
  // Table A: 1 Hz, the four file points, 24 kHz.
  ASSERT_EQ(MicCorrectionFor(0).size(), 6u);
  EXPECT_EQ(MicCorrectionFor(0)[3].frequency, 2000.0f);
  EXPECT_EQ(MicCorrectionFor(2).data(), MicCorrectionFor(0).data());  // CH BAL uses A
  EXPECT_TRUE(MicCorrectionFor(1).empty());                           // B loaded but not ticked

  f.correction_a = false;
  f.correction_b = true;
  ASSERT_TRUE(ApplyMicDialog(f));
  EXPECT_TRUE(MicCorrectionFor(0).empty());
  ASSERT_EQ(MicCorrectionFor(1).size(), 4u);
  EXPECT_EQ(MicCorrectionFor(1)[1].value1, 1.0f);
}

}  // namespace
}  // namespace vorn
