/*
 * Tests the FFT settings dialog object. Ok parses the delay text in milliseconds, applies the
 * settings rules and saves the setup file. Default resets to FftAnalyser::Defaults, including
 * hold_max, and Cancel restores what the analyser held when the dialog was built.
 */
#include "fft/fft_settings_edit.h"

#include <gtest/gtest.h>

#include "fft/fft_analyser.h"
#include "fft/fft_file.h"
#include "files/user_dialogs.h"
#include "test_support.h"

namespace vorn {
namespace {

TEST(FftSettingsEdit, OkConvertsTheDelayAndAppliesTheRules) {
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped(dialogs);
  FftAnalyser a;
  a.continue_on = true;
  a.Edited().AverageCount = 7;
  FftSettingsEdit dlg(a);
  EXPECT_EQ(dlg.DelayText(), "0.000");
  dlg.Settings().Axis = kFftAxisLinear;
  dlg.Settings().AvgMode = kFftAvgLin;
  dlg.Settings().MaxHold = 1;
  a.hold_max = false;  // "Min" chosen
  // A bad delay shows one warning, and no setup file is written.
  EXPECT_FALSE(dlg.Ok("ten", true, true));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Invalid Delay");
  EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
  EXPECT_FALSE(std::filesystem::exists(root / kFftSetupFile));

  ASSERT_TRUE(dlg.Ok("10", true, true));
  const TFFTSettings& s = a.Edited();
  // 10 ms at 48 kHz is 480 samples, shown back as "10.000".
  EXPECT_EQ(s.TriggerDelay, 480);
  EXPECT_EQ(dlg.DelayText(), "10.000");
  EXPECT_EQ(s.IntTrigger, 1);
  EXPECT_EQ(s.FreeRun, 0);
  // The linear axis takes the rule's 0 to 20000 Hz. Ok also resets AverageCount to 1 and clears
  // continue_on, and hold_max false turns MaxHold into MinHold.
  EXPECT_EQ(s.StartFreq, 0.0f);
  EXPECT_EQ(s.StopFreq, 20000.0f);
  EXPECT_EQ(s.AverageCount, 1);
  EXPECT_FALSE(a.continue_on);
  EXPECT_EQ(s.MaxHold, 0);
  EXPECT_EQ(s.MinHold, 1);
  FftAnalyser b;
  // Reloading the saved setup gives the same edited settings and the Min hold kind.
  ASSERT_TRUE(LoadFftSetup(b));
  EXPECT_EQ(b.Edited(), s);
  EXPECT_FALSE(b.hold_max);
}

// Default resets both the settings and hold_max. Cancel then undoes the Default and the later Rate
// edit alike.
TEST(FftSettingsEdit, CancelRestoresAndDefaultResets) {
  FftAnalyser a;
  a.Edited().Size = 16384;
  a.hold_max = false;
  FftSettingsEdit dlg(a);
  dlg.Default();
  EXPECT_EQ(a.Edited(), FftAnalyser::Defaults());
  EXPECT_TRUE(a.hold_max);
  dlg.Settings().Rate = 8000;
  dlg.Cancel();
  EXPECT_EQ(a.Edited().Size, 16384u);
  EXPECT_EQ(a.Edited().Rate, 48000);
  EXPECT_FALSE(a.hold_max);
}

}  // namespace
}  // namespace vorn
