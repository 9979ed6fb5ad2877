// The stepped-sine results under the processing tools: references are compared with the
// sweep that made the results, and switching the process off gives back the exact records.
#include <gtest/gtest.h>

#include <cmath>

#include "files/user_dialogs.h"
#include "processing/process_engine.h"
#include "sine/sine_processing.h"
#include "sine_test_data.h"
#include "test_support.h"

namespace vorn {
namespace {

// Each test sets host_.current (Code, Source, FileName) before calling the host. The reference
// files are written under the temporary data root.
class SinProcessing : public ::testing::Test {
 protected:
  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  SinProcessHost host_;
};

// A file divided by itself: 0 dB at every step and the "dB" mark; off restores the bytes.
TEST_F(SinProcessing, DivideByItselfThenOffRestoresTheRecords) {
  // Dividing by its own saved file should give 1+0j at every step. Processed and Relative are both
  // set to 1, and the step frequencies are unchanged.
  SinMeasurement m = test::AnalyticSinMeasurement();
  const auto ref = SaveSinFile(root_ / "data" / "self.sin", m);
  const TSinSettings settings = m.settings;
  const TSinTable fundamental = m.results.Fundamental;
  host_.current.Code = kProcDiv;
  host_.current.Source = kSourceFile;
  host_.current.FileName = ref.string();
  ProcessOutcome o;
  // The host changes m's settings and table through the view passed to the callback; the test
  // checks m after the call. BeginTools runs before ApplyFromTools on the same data.
  WithSinProcessData(m.settings, m.results.Fundamental, [&](const SinProcessData& d) {
    host_.BeginTools(d);
    o = host_.ApplyFromTools(d);
  });
  // On failure the last dialog message is printed, if there is one.
  ASSERT_TRUE(o.ok) << (dialogs_.Messages().empty() ? "" : dialogs_.Messages().back().text);
  EXPECT_TRUE(o.relative);
  EXPECT_EQ(m.settings.Processed, 1);
  EXPECT_EQ(m.settings.Relative, 1);
  const int n = SinTableCount(m.results.Fundamental);
  ASSERT_EQ(n, SinTableCount(fundamental));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(m.results.Fundamental[i].Freq, fundamental[i].Freq);
    EXPECT_NEAR(m.results.Fundamental[i].Re, 1.0f, 1e-6);
    EXPECT_NEAR(m.results.Fundamental[i].Im, 0.0f, 1e-6);
  }
  // Switching off must give back the settings and the table exactly, so EXPECT_EQ is used rather
  // than a tolerance.
  WithSinProcessData(m.settings, m.results.Fundamental,
                     [&](const SinProcessData& d) { EXPECT_TRUE(host_.SwitchOff(d)); });
  EXPECT_EQ(m.settings, settings);
  EXPECT_EQ(m.results.Fundamental, fundamental);
}

// A reference of another sweep (limits or resolution) is refused; the results stay.
TEST_F(SinProcessing, ReferenceOfAnotherSweepIsRefused) {
  struct Case {
    const char* what;
    float fmin, fmax;
    std::uint8_t resolution;
  };
  // Each case differs from the analysed sweep in just one of the lower limit, the upper limit or
  // the resolution.
  const Case cases[] = {{"lower limit", 25.0f, 20000.0f, 1},
                        {"upper limit", 20.0f, 16000.0f, 1},
                        {"resolution", 20.0f, 20000.0f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SinMeasurement other = test::AnalyticSinMeasurement();
    other.settings.FreqMin = c.fmin;
    other.settings.FreqMax = c.fmax;
    other.settings.Resolution = c.resolution;
    const auto ref = SaveSinFile(root_ / "data" / "other.sin", other);
    SinMeasurement m = test::AnalyticSinMeasurement();
    const SinMeasurement before = m;
    host_.current.Code = kProcSub;
    host_.current.Source = kSourceFile;
    host_.current.FileName = ref.string();
    dialogs_.Clear();
    WithSinProcessData(m.settings, m.results.Fundamental,
                       [&](const SinProcessData& d) { EXPECT_FALSE(host_.SwitchOn(d).ok); });
    ASSERT_FALSE(dialogs_.Messages().empty());
    // The text is compared exactly as the host emits it, spelling included.
    EXPECT_EQ(dialogs_.Messages().back().text,
              "Reference file Frequency limits or Resloution not compatible");
    // The refused SwitchOn leaves both the settings and the fundamental table equal to the copy
    // taken before.
    EXPECT_EQ(m.settings, before.settings);
    EXPECT_EQ(m.results.Fundamental, before.results.Fundamental);
  }
}

}  // namespace
}  // namespace vorn
