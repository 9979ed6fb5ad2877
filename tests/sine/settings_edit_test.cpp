// The settings dialog's rules: conversions, corrections, gating, delay and Hann.
#include <gtest/gtest.h>

#include "files/user_dialogs.h"
#include "sine/sine_file.h"
#include "sine/sine_settings_edit.h"
#include "test_support.h"

namespace vorn {
namespace {

class SinDialogRules : public ::testing::Test {
 protected:
  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  TSinEngine e_;
  std::vector<std::string> Texts() {
    std::vector<std::string> t;
    for (const auto& m : dialogs_.Messages()) {
      EXPECT_EQ(m.caption, "WARNING");
      t.push_back(m.text);
    }
    return t;
  }
};

TEST_F(SinDialogRules, InitialFieldsShowTheEditedSettings) {
  e_.edited.Delay = 1.5f;
  const SinDialogFields f = SinDialogInitialFields(e_.edited);
  EXPECT_EQ(f.freq_max, "22388");
  EXPECT_EQ(f.freq_min, "10");
  EXPECT_EQ(f.delay, "1.500");
  EXPECT_EQ(f.auto_delay_freq, "10000");
  EXPECT_EQ(f.rise, "30.000");
  EXPECT_EQ(f.resolution, 1);
  EXPECT_TRUE(f.stepped);
  EXPECT_FALSE(f.save_settings);
}

TEST_F(SinDialogRules, FrequencyCorrections) {
  struct Case {
    const char *fmin, *fmax;
    float want_min, want_max;
    bool warned;
  };
  e_.running.FreqMin = 50;
  e_.running.FreqMax = 5000;
  const Case cases[] = {
      {"5", "30000", 10, 22388, true},     // limited and raised
      {"1000", "1500", 50, 5000, true},    // ratio below 2: the running values
      {"20", "20000", 20, 20000, false},   // valid
      {"100", "200", 100, 200, false},     // ratio exactly 2
      {"22000", "30000", 50, 5000, true},  // limited to 22388, still below 2
      {"3000", "2000", 50, 5000, true},    // min above max
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fmin) + " " + c.fmax);
    dialogs_.Clear();
    SinDialogFields f = SinDialogInitialFields(e_.edited);
    f.freq_min = c.fmin;
    f.freq_max = c.fmax;
    const SinDialogOutcome o = ApplySinDialog(f, e_);
    EXPECT_EQ(e_.edited.FreqMin, c.want_min);
    EXPECT_EQ(e_.edited.FreqMax, c.want_max);
    EXPECT_EQ(o.frequency_corrected, c.warned);
    EXPECT_EQ(Texts(), c.warned ? std::vector<std::string>{"Invalid Frequency Input Values"}
                                : std::vector<std::string>{});
  }
}

TEST_F(SinDialogRules, BadNumberKeepsWhatWasConvertedBefore) {
  SinDialogFields f = SinDialogInitialFields(e_.edited);
  f.gated = true;
  f.freq_min = "100";
  f.delay = "7";
  f.auto_delay_freq = "abc";
  f.rise = "12";
  const SinDialogOutcome o = ApplySinDialog(f, e_);
  EXPECT_TRUE(o.invalid_input);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Invalid Input Values"});
  EXPECT_EQ(e_.edited.Delay, 7.0f);  // converted before the bad one
  EXPECT_EQ(e_.edited.AutoDelayFreq, 10000.0f);
  EXPECT_EQ(e_.edited.DistRise, 30.0f);  // after it: unchanged
  EXPECT_EQ(e_.edited.FreqMin, 10.0f);   // frequencies only at the end
  EXPECT_EQ(e_.edited.Gated, 1);         // the controls are taken first
  EXPECT_EQ(e_.edited.Hann, 1);
  // A delay stored before a bad number is still held to the gate's 320 ms.
  f.delay = "900";
  ApplySinDialog(f, e_);
  EXPECT_EQ(e_.edited.Delay, 320.0f);
}

TEST_F(SinDialogRules, GatingDelayAndHann) {
  SinDialogFields f = SinDialogInitialFields(e_.edited);
  f.stepped = false;
  f.gated = true;
  f.delay = "500";
  ApplySinDialog(f, e_);
  EXPECT_EQ(e_.edited.Stepped, 1);  // gated forces stepped
  EXPECT_EQ(e_.edited.Hann, 1);     // and Hann weighting
  EXPECT_EQ(e_.edited.Delay, 320.0f);
  EXPECT_EQ(SinDelaySamples(e_.edited.Delay), 15360);

  f.gated = false;
  f.stepped = true;
  f.delay = "3";
  f.auto_delay = true;
  ApplySinDialog(f, e_);
  EXPECT_EQ(e_.edited.Delay, 0.0f);  // a non-gated stepped sweep has no delay
  EXPECT_EQ(e_.edited.AutoDelay, 0);
  EXPECT_EQ(e_.edited.Hann, 0);

  f.stepped = false;  // continuous keeps its delay
  f.auto_delay = true;
  f.delay = "2.25";
  ApplySinDialog(f, e_);
  EXPECT_EQ(e_.edited.Delay, 2.25f);
  EXPECT_EQ(e_.edited.AutoDelay, 1);
  EXPECT_EQ(e_.edited.Stepped, 0);
  EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(SinDialogRules, SaveSettingsWritesTheSetupFile) {
  SinDialogFields f = SinDialogInitialFields(e_.edited);
  f.resolution = 4;
  f.rise = "25.5";
  ApplySinDialog(f, e_);
  EXPECT_FALSE(std::filesystem::exists(SinSetupPath()));
  f.save_settings = true;
  EXPECT_TRUE(ApplySinDialog(f, e_).setup_saved);
  TSinEngine g;
  ASSERT_TRUE(LoadSinSetup(g));
  EXPECT_EQ(g.edited.Resolution, 4);
  EXPECT_EQ(g.edited.DistRise, 25.5f);
}

}  // namespace
}  // namespace vorn
