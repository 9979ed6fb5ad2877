/*
 * Tests the waterfall settings edit that binds a working copy, an edited copy and a time shift. Ok
 * parses the dialog texts into edited and shift: it clamps the spectra count to 3..60 and returns
 * a value that tests false, or it shows one WARNING and returns the control to focus. Default and
 * Cancel change edited afterwards, and saving persists the settings under the temporary data root.
 */
#include <gtest/gtest.h>

#include "files/user_dialogs.h"
#include "test_support.h"
#include "waterfall/waterfall_settings_edit.h"

namespace vorn {
namespace {

class WtfSettingsEditTest : public ::testing::Test {
 protected:
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  // Declared after dialogs, so the recorder is installed after it exists and removed before it is
  // destroyed.
  ScopedDialogs scoped{dialogs};
  TWtfSettings working, edited;
  double shift = 0.0;
};

TEST_F(WtfSettingsEditTest, NumberOfSpectraIsLimitedTo3To60) {
  // Counts below 3, including negatives, become 3; counts above 60 become 60; surrounding blanks
  // still parse.
  for (const auto& [typed, m] : std::vector<std::pair<const char*, int>>{
           {"2", 3}, {"3", 3}, {"15", 15}, {"60", 60}, {"100", 60}, {"-4", 3}, {" 30 ", 30}}) {
    WtfSettingsEdit edit(working, edited, shift);
    WtfDialogInput in = DialogTexts(edited, shift);
    in.spectra = typed;
    EXPECT_FALSE(edit.Ok(in)) << typed;
    EXPECT_EQ(edited.Spectra, m) << typed;
  }
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(WtfSettingsEditTest, MessagesOfTheSliceModes) {
  struct Case {
    const char *spectra, *shift, *rise;
    const char* message;
    WtfControl focus;
  };
  const Case cases[] = {
      {"abc", "0", "0.58", "Invalid Number Of Spectra", WtfControl::Spectra},
      {"3.5", "0", "0.58", "Invalid Number Of Spectra", WtfControl::Spectra},
      {"10", "x", "0.58", "Invalid Time Shift", WtfControl::Shift},
      {"10", "-1", "0.58", "Invalid Time Shift", WtfControl::Shift},
      {"10", "1.5", "", "Invalid Rise Time", WtfControl::Rise},
      {"10", "1.5", "-2", "Invalid Rise Time", WtfControl::Rise},
  };
  for (const Case& c : cases) {
    WtfSettingsEdit edit(working, edited, shift);
    WtfDialogInput in = DialogTexts(edited, shift);
    in.spectra = c.spectra, in.shift = c.shift, in.rise = c.rise;
    // Clearing first means only this case's message is counted.
    dialogs.Clear();
    EXPECT_EQ(edit.Ok(in), c.focus) << c.message;
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, c.message);
    EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
  }
  // Every case was refused, so edited keeps the default settings it started with.
  EXPECT_EQ(edited, DefaultWtfSettings());  // nothing taken from refused input
}

TEST_F(WtfSettingsEditTest, OkCancelDefaultAndSave) {
  edited.ZSpan = 80;
  working = edited;
  {
    WtfSettingsEdit edit(working, edited, shift);
    WtfDialogInput in = DialogTexts(edited, shift);
    EXPECT_EQ(in.spectra, "30");
    EXPECT_EQ(in.shift, "0.00");
    EXPECT_EQ(in.rise, "0.58");
    in.mode = kWtfEtf;
    in.spectra = "10";
    in.shift = "2.5";
    in.rise = "1.2";
    in.reference = true;
    in.save_settings = true;
    ASSERT_FALSE(edit.Ok(in));
    EXPECT_EQ(edited.Mode, kWtfEtf);
    EXPECT_EQ(edited.Spectra, 10);
    EXPECT_EQ(edited.Rise, 1.2f);
    EXPECT_TRUE(edited.Reference);
    EXPECT_EQ(shift, 2.5);
    // With save_settings set, a fresh load returns exactly the accepted settings.
    EXPECT_EQ(LoadWtfSetup().edited, edited);
  }
  // Cancel restores this snapshot, which is the state at the second edit's construction, not the
  // defaults.
  const TWtfSettings before = edited;
  {
    WtfSettingsEdit edit(working, edited, shift);
    edit.Default();
    EXPECT_EQ(edited, DefaultWtfSettings());
    edit.Cancel();
    EXPECT_EQ(edited, before);
    EXPECT_EQ(shift, 2.5);
  }
}

}  // namespace
}  // namespace vorn
