// The generator controls of the main window driven as a user would, with the virtual lab
// as the board: the drop-down's input form in its four layouts, the button, "&Generate"
// and Kill Generator, and the level refresh the Multi-Meter receives.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "app/gen_input_form.h"
#include "app/main_form.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "hardware/audio.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "test_support.h"

namespace vorn {
namespace {

// Copies the first play_length samples of the play buffer, the signal the generator loaded.
std::vector<std::int16_t> Loaded() {
  const SignalBuffers& sb = Signals();
  return {sb.play.begin(), sb.play.begin() + static_cast<std::ptrdiff_t>(sb.play_length)};
}

class GeneratorGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
    // Generator settings are reset so each test starts from the default kind and values.
    GeneratorSettings() = GeneratorState{};
    form = std::make_unique<TMainForm>(HardwareStart{"sim", "wire"});
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(form->Hardware().VirtualLab());
    form->OpenTechnique(Technique::MultiMeter);
    // `meter` aliases slot.window, so this checks the window OpenTechnique just made for the
    // meter.
    ASSERT_NE(meter, nullptr);
  }
  void TearDown() override {
    // The generator is stopped before the form goes so no signal plays on into the next test.
    StopGenerator();
    form.reset();
  }

  // Runs `fill` on the input form once the drop-down item has opened it.
  void Answer(std::function<void(TGenInputForm&)> fill) {
    // The lambda runs after Answer has returned, so `fill` is copied into it rather than
    // referenced.
    QTimer::singleShot(0, [this, fill] {
      auto* dlg = qobject_cast<TGenInputForm*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      ++forms_seen;
      fill(*dlg);
      if (dlg->isVisible()) {  // a form left open would hang the test
        ADD_FAILURE() << "the input form is still open";
        dlg->reject();
      }
    });
  }
  // Select-all plus Backspace empties the field, then each character is typed as its own key, so
  // the field's filter sees every key; that is how "12,5 Hz" ends up "125".
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  static void Press(TGenInputForm& dlg, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(dlg.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
  }
  // Counts the Levels calls the meter window has received, one per generator start or stop in
  // these tests.
  int LevelRefreshes() const {
    int n = 0;
    for (const auto& r : meter->received) n += r.op == test::Op::Levels;
    return n;
  }
  QString ButtonHint() const { return form->findChild<QToolButton*>("GeneratorButton")->toolTip(); }
  // The 16-bit sample expected in the play buffer for a value at full scale, e.g. 32767 becomes
  // 32767 times SignalScale, rounded.
  static std::int16_t Scaled(double full) {
    return static_cast<std::int16_t>(std::lround(full * Board().SignalScale));
  }

  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  std::unique_ptr<TMainForm> form;
  test::RecordingWindowSlot slot{Technique::MultiMeter};
  test::RecordingWindow*& meter = slot.window;
  int forms_seen = 0;
};

TEST_F(GeneratorGuiTest, EachDropDownItemPlaysItsKind) {
  struct Case {
    const char* item;
    std::vector<const char*> labels;
    std::function<void(TGenInputForm&)> fill;
    SignalKind kind;
    std::size_t samples;
  };
  const std::string sig = (root / "signal/TEST.SIG").string();
  {
    std::vector<std::int16_t> s(100);
    // The ramp runs from -15000 at i = 0 to 14700 at i = 99; 200 bytes are written, the 100
    // samples the File case expects.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(300 * i - 15000);
    std::ofstream(sig, std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(200));
  }
  // At 48 samples per millisecond, 10 ms on and 90 ms off give 480 + 4320; the 32k MLS plays 32767
  // samples and the file its 100.
  const std::vector<Case> cases = {
      {"generator_sin",
       {"Frequency [Hz]", "Time On [ms]", "Time Off [ms]"},
       [](TGenInputForm& f) {
         Type(f.Field(0), "1000");
         Type(f.Field(1), "10");
         Type(f.Field(2), "90");
       },
       SignalKind::Sine,
       480 + 4320},
      {"generator_twosin",
       {"Freq 1 [Hz]", "Freq 2 [Hz]", "Level 1 [%]", "Level 2 [%]"},
       [](TGenInputForm& f) {
         Type(f.Field(0), "1000");
         Type(f.Field(3), "20");
       },
       SignalKind::TwoTone,
       16384},
      {"generator_mls",
       {"MLS Size"},
       [](TGenInputForm& f) { EXPECT_EQ(f.MlsChoice()->currentText(), "32k"); },
       SignalKind::Mls,
       32767},
      {"generator_file",
       {"File Name"},
       [this, sig](TGenInputForm& f) {
         EXPECT_TRUE(f.Field(0)->isReadOnly());
         // Browse takes the queued path; the single file request it makes is checked after the
         // loop.
         dialogs.QueueFileName(sig);
         for (auto* b : f.findChildren<QPushButton*>()) {
           if (b->text() == "&Browse") QTest::mouseClick(b, Qt::LeftButton);
         }
         EXPECT_EQ(f.Field(0)->text().toStdString(), sig);
       },
       SignalKind::File,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Stopping first makes each item start the generator from off and gives a fresh baseline for
    // the refresh count.
    StopGenerator();
    const int refreshes = LevelRefreshes();
    Answer([&c](TGenInputForm& f) {
      EXPECT_EQ(f.windowTitle(), "Generator Input Form");
      for (const char* label : c.labels) {
        bool found = false;
        for (auto* l : f.findChildren<QLabel*>()) found |= l->text() == label;
        EXPECT_TRUE(found) << label;
      }
      c.fill(f);
      Press(f, QDialogButtonBox::Ok);
    });
    form->Action(c.item)->trigger();
    EXPECT_EQ(GeneratorSettings().Kind, c.kind);
    EXPECT_TRUE(GeneratorPlaying());
    EXPECT_EQ(Signals().play_length, c.samples);
    EXPECT_EQ(ButtonHint(), "Generator ON");
    EXPECT_EQ(LevelRefreshes(), refreshes + 1);
  }
  EXPECT_EQ(forms_seen, 4);
  EXPECT_TRUE(dialogs.Messages().empty());
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs.FileRequests()[0].title, "Select a Signal File");
  // The signal file dialog opens in the signal folder under the temporary data root.
  EXPECT_EQ(std::filesystem::path(dialogs.FileRequests()[0].directory), root.path() / "signal");
  // The file plays its samples at the output scale.
  const auto played = Loaded();
  for (std::size_t i = 0; i < played.size(); ++i) {
    // A tolerance of 1 allows for rounding when the file's samples are scaled to the output.
    ASSERT_NEAR(played[i], Scaled(300.0 * static_cast<double>(i) - 15000.0), 1) << i;
  }
}

TEST_F(GeneratorGuiTest, NumericFieldsTakeDigitsAndPointOnlyAndTooLongBurstsBecomeContinuous) {
  Answer([](TGenInputForm& f) {
    Type(f.Field(0), "12,5 Hz");  // only "125" gets through
    EXPECT_EQ(f.Field(0)->text(), "125");
    Type(f.Field(1), "400");
    // The minus sign is dropped, leaving 300.
    Type(f.Field(2), "-300");
    EXPECT_EQ(f.Field(2)->text(), "300");
    QTest::keyClick(f.Field(2), Qt::Key_Return);  // Enter is OK
  });
  form->Action("generator_sin")->trigger();
  ASSERT_EQ(forms_seen, 1);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  // 400 ms on plus 300 ms off is rejected: the message is shown, both times are stored as zero and
  // the sine plays continuously.
  EXPECT_EQ(dialogs.Messages()[0].text, "Ton+Toff time too large");
  EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
  EXPECT_FLOAT_EQ(GeneratorSettings().Frequency, 125.0f);
  EXPECT_EQ(GeneratorSettings().TimeOn, 0.0f);
  EXPECT_EQ(GeneratorSettings().TimeOff, 0.0f);
  // A continuous 125 Hz sine: one period of 384 samples, its peak a quarter in.
  ASSERT_TRUE(GeneratorPlaying());
  const auto played = Loaded();
  // 48000 / 125 = 384 samples per period; the peak is at 96, a quarter in, and the trough at 288,
  // three quarters in.
  ASSERT_EQ(played.size(), 384u);
  EXPECT_EQ(played[0], 0);
  EXPECT_NEAR(played[96], Scaled(32767.0), 1);
  EXPECT_NEAR(played[288], -Scaled(32767.0), 1);
}

TEST_F(GeneratorGuiTest, InvalidValuesKeepTheFormOpenAndCancelChangesNothing) {
  // The kind is set to MLS so that `before` differs from what the two-tone form would store if
  // Cancel changed anything.
  GeneratorSettings().Kind = SignalKind::Mls;
  const GeneratorState before = GeneratorSettings();
  Answer([this](TGenInputForm& f) {
    // "1.2.3" gets past the digit-and-point filter but is no valid number, so OK warns and the
    // form stays open.
    Type(f.Field(0), "1.2.3");
    Press(f, QDialogButtonBox::Ok);
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Invalid Input Values");
    EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
    Type(f.Field(0), "440");
    Press(f, QDialogButtonBox::Cancel);
  });
  form->Action("generator_twosin")->trigger();
  ASSERT_EQ(forms_seen, 1);
  EXPECT_EQ(GeneratorSettings(), before);
  EXPECT_FALSE(GeneratorPlaying());
  EXPECT_EQ(ButtonHint(), "Generator OFF");
  EXPECT_EQ(LevelRefreshes(), 0);
}

// A frequency above half the rate and tones beyond full scale used to be stored and then
// play nothing or clip; the form now says why and stays open.
TEST_F(GeneratorGuiTest, UnplayableValuesAreExplainedAndKeepTheFormOpen) {
  Answer([this](TGenInputForm& f) {
    // 100000000 Hz is over the 24000 Hz limit the warning gives, half the 48000 rate implied by 48
    // samples per 1000 Hz period.
    Type(f.Field(0), "100000000");
    Press(f, QDialogButtonBox::Ok);
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Frequency too high (at most 24000 Hz)");
    EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
    Type(f.Field(0), "1000");
    Press(f, QDialogButtonBox::Ok);
  });
  form->Action("generator_sin")->trigger();
  ASSERT_EQ(forms_seen, 1);
  EXPECT_EQ(GeneratorSettings().Frequency, 1000.0f);
  EXPECT_TRUE(GeneratorPlaying());
  // 1000 Hz plays one 48-sample period.
  EXPECT_EQ(Signals().play_length, 48u);

  // Messages are cleared so the level warning is at index 0.
  dialogs.Clear();
  const GeneratorState before = GeneratorSettings();
  Answer([this](TGenInputForm& f) {
    // Level 2 at 500 % makes Level 1 + Level 2 exceed 100 %, so OK warns and the form stays open.
    Type(f.Field(2), "500");
    Press(f, QDialogButtonBox::Ok);
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Level too high (Level 1 + Level 2 at most 100 %)");
    EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
    Press(f, QDialogButtonBox::Cancel);
  });
  form->Action("generator_twosin")->trigger();
  ASSERT_EQ(forms_seen, 2);
  EXPECT_EQ(GeneratorSettings(), before);
  EXPECT_EQ(Signals().play_length, 48u);  // the sine plays on
}

TEST_F(GeneratorGuiTest, GenerateOnlyStartsAndEscapeKills) {
  form->Action("generate")->trigger();
  EXPECT_TRUE(GeneratorPlaying());
  EXPECT_EQ(GeneratorSettings().Kind, SignalKind::Sine);
  EXPECT_EQ(ButtonHint(), "Generator ON");
  // Generate opens no form and plays the default sine, with one level refresh.
  EXPECT_EQ(LevelRefreshes(), 1);
  form->Action("generate")->trigger();  // already on: stays on
  EXPECT_TRUE(GeneratorPlaying());
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(GeneratorPlaying());
  EXPECT_EQ(ButtonHint(), "Generator OFF");
  // The Escape stop adds the second refresh; the repeated Generate while already on added none.
  EXPECT_EQ(LevelRefreshes(), 2);
}

}  // namespace
}  // namespace vorn
