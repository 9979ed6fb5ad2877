/*
 * Checks two small windows. The splash window's title and its version text with two decimals. The
 * progress window, which shows a percent and a title, stays visible up to 99, hides at 100 and
 * shows again on the next update.
 */
#include <gtest/gtest.h>

#include "app/progress_form.h"
#include "app/splash_form.h"
#include "app_test_support.h"

namespace vorn {
namespace {

TEST(SmallWindows, SplashShowsTheReleaseWithTwoDecimals) {
  test::QtApp();
  TSplashForm splash;
  EXPECT_EQ(splash.windowTitle(), "About VORNwin");
  EXPECT_EQ(splash.VersionText(), "Version: 6.50");
}

TEST(SmallWindows, ProgressShowsPercentAndTitleAndHidesAbove99) {
  test::QtApp();
  TProgressForm progress;
  // The "\n\r" pair in the title comes back as a plain "\n", as the TitleText check below shows.
  progress.ShowProgress(
      7, "Proceeding with MLS Calibration .....\n\rThis Step will take about 1 sec.");
  EXPECT_TRUE(progress.isVisible());
  EXPECT_EQ(progress.Percent(), 7);
  EXPECT_EQ(progress.PercentText(), "7%");
  EXPECT_EQ(progress.TitleText(),
            "Proceeding with MLS Calibration .....\nThis Step will take about 1 sec.");
  progress.ShowProgress(99, "x");
  EXPECT_TRUE(progress.isVisible());
  progress.ShowProgress(100, "Proceeding with MLS Calibration .....");
  EXPECT_FALSE(progress.isVisible());
  progress.ShowProgress(0, "x");
  EXPECT_TRUE(progress.isVisible());
  EXPECT_EQ(progress.Percent(), 0);
  EXPECT_EQ(progress.PercentText(), "0%");
  EXPECT_EQ(progress.TitleText(), "x");
}

}  // namespace
}  // namespace vorn
