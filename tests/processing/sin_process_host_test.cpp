// The stepped-sine window's processing state without the window: marks in the settings
// record, undo to the exact table and settings, re-applying to new results.
#include <gtest/gtest.h>

#include "files/user_dialogs.h"
#include "processing/sin_process_host.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

class SinHost : public ::testing::Test {
 protected:
  SinHost() {
    settings_[kSinUnitOffset] = 1;
    // The sweep's limits and resolution, as the table has them.
    test::Put(settings_, kSinFreqMaxOffset, table_.FreqMax);
    test::Put(settings_, kSinFreqMinOffset, table_.FreqMin);
    settings_[kSinResolutionOffset] = table_.Resolution;
    settings_[100] = 42;  // bytes the host does not know stay as they are
    for (int i = 0; i < 30; ++i) table_.Points.push_back({20.0f * (i + 1), 0.5f, -0.25f});
  }
  SinProcessData Data() { return {settings_, table_}; }
  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  std::array<std::uint8_t, kSinSettingsBytes> settings_{};
  SinProcessTable table_;
  SinProcessHost host_;
};

TEST_F(SinHost, ToolsMarkTheResultsAndOffGivesThemBack) {
  const auto settings = settings_;
  const auto table = table_;
  host_.BeginTools(Data());
  host_.current.Code = kProcMul;
  host_.current.Value1 = 2.0f;
  ASSERT_TRUE(host_.ApplyFromTools(Data()).ok);
  EXPECT_TRUE(host_.ExecuteOn());
  EXPECT_EQ(host_.history.Count, 1);
  EXPECT_EQ(settings_[kSinProcessedOffset], 1);
  EXPECT_EQ(settings_[kSinRelativeOffset], 0);
  EXPECT_EQ(table_.Points[3].Re, 1.0f);
  ASSERT_TRUE(host_.SwitchOff(Data()));
  EXPECT_EQ(settings_, settings);
  EXPECT_EQ(table_, table);
}

TEST_F(SinHost, CalculatorUnitAndNewResults) {
  host_.current.Code = kProcDbShift;
  host_.current.Value1 = 20.0f;
  ASSERT_TRUE(host_.SwitchOn(Data()).ok);
  EXPECT_NEAR(table_.Points[0].Re, 5.0f, 1e-5);
  // A new sweep (not yet processed) is processed as it comes; one marked processed is not
  // processed again.
  settings_[kSinProcessedOffset] = 0;
  for (SinPoint& p : table_.Points) p.Re = 1.0f;
  ASSERT_TRUE(host_.NewData(Data()).ok);
  EXPECT_NEAR(table_.Points[0].Re, 10.0f, 1e-4);
  ASSERT_TRUE(host_.NewData(Data()).ok);
  EXPECT_NEAR(table_.Points[0].Re, 10.0f, 1e-4);
  ASSERT_TRUE(host_.SwitchOff(Data()));
  EXPECT_EQ(table_.Points[0].Re, 1.0f);
  EXPECT_EQ(settings_[kSinProcessedOffset], 0);
}

}  // namespace
}  // namespace vorn
