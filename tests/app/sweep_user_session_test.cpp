// A user's session with the Log Sweep window: the program started in the virtual lab with
// a distorting device, the window opened from the Analysis menu, a short sweep measured,
// the views switched from the menu's letters, saved, closed and opened again; sweeps in a
// loop with Autosave.
#include <gtest/gtest.h>
#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/techniques.h"
#include "app_test_support.h"
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "program_session.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_settings_edit.h"
#include "sweep/ui/sweep_main_form.h"
#include "test_support.h"

namespace vorn {
namespace {

class SweepUserSession : public test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    found = std::move(SweepProcess());
    SweepProcess() = TSweepProcess{};
  }
  void TearDown() override {
    ProgramSession::TearDown();
    SweepProcess() = std::move(found);
  }
  TSweepMainForm* OpenFromAnalysisMenu() {
    form->Action("technique_sweep")->trigger();
    return dynamic_cast<TSweepMainForm*>(form->TechniqueWindow(Technique::Sweep));
  }
  TSweepProcess found;
};

TEST_F(SweepUserSession, MeasureThroughADistortingDeviceSwitchViewsSaveAndReopen) {
  StartProgram("distort:h2=0.01");
  TSweepMainForm* w = OpenFromAnalysisMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(form->ActiveMeasurement(), w);
  EXPECT_EQ(w->windowTitle(), "Log Sweep - Frequency Response");
  TSweepSettings& s = SweepProcess().edited;
  s.Seconds = 0.5f;
  SetSweepTail(s, 0.2f);

  QTest::keyClick(form.get(), Qt::Key_G);  // "&Go" of the Analysis submenu
  ASSERT_TRUE(test::MeasurementEnds(w));
  ASSERT_TRUE(w->HoldsMeasurement());
  for (const auto& m : dialogs.Messages()) ADD_FAILURE() << m.text;
  // The linear part of the device is a wire: the level the generator plays, in dBV, read
  // on the lab's board within its few percent of gain error.
  EXPECT_NEAR(test::CurveAt(w->FreqGraph()->MainInput, 1000), 20.0 * std::log10(0.775), 1.0);
  EXPECT_NEAR(test::CurveAt(w->FreqGraph()->MainInput, 100) -
                  test::CurveAt(w->FreqGraph()->MainInput, 5000),
              0.0, 0.05);

  // The submenu's letters switch the views.
  QTest::keyClick(form.get(), Qt::Key_T);
  EXPECT_EQ(w->Domain(), kTimeDomain);
  QTest::keyClick(form.get(), Qt::Key_D);  // "Schroeder &Decay"
  EXPECT_EQ(w->windowTitle(), "Log Sweep - Schroeder Plot");
  QTest::keyClick(form.get(), Qt::Key_H);  // "&Harmonics"
  EXPECT_EQ(w->Domain(), kOtherDomain);
  const TCurveRecord h2 = w->HarmonicsGraph()->MainInput;
  EXPECT_LT(test::CurveAt(h2, 1000), -30.0);  // 1 % at full scale, less at 0 dBu
  EXPECT_GT(test::CurveAt(h2, 1000), -70.0);

  // Save As offers the sweep's own kind; the file holds the measurement shown.
  const std::string path = (root / "data/distort.lsw").string();
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F2);
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs.FileRequests()[0].filter, "Log Sweep files (*.lsw)");
  EXPECT_EQ(ReadSweepFile(path).result, SweepProcess().shown.result);
  EXPECT_EQ(w->StatusFileText(), "Filename: distort.lsw");

  // Closed, the window comes back from Open with the same harmonics.
  QPointer<QWidget> sub = w->parentWidget();
  ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(sub.data()));
  sub->close();
  QTRY_VERIFY(form->TechniqueWindow(Technique::Sweep) == nullptr);
  SweepProcess() = TSweepProcess{};
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F3);
  w = dynamic_cast<TSweepMainForm*>(form->TechniqueWindow(Technique::Sweep));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->HoldsMeasurement());
  EXPECT_EQ(w->StatusFileText(), "Filename: distort.lsw");
  w->Button("HarmTB")->click();
  EXPECT_EQ(w->HarmonicsGraph()->MainInput, h2);
}

// Loop and Autosave down, Go sweeps until the series is complete: each sweep is stored
// under the next number as a .lsw file and the text of its response, then both buttons come
// up by themselves. A loop without Autosave ends at a key after the sweep under way, and
// the window closed and opened again shows that last sweep. F1 finds the window's page.
TEST_F(SweepUserSession, LoopWithAutosaveWritesNumberedFilesAndAKeyEndsTheLoop) {
  namespace fs = std::filesystem;
  StartProgram("wire");
  TSweepMainForm* w = OpenFromAnalysisMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(form->ActiveHelpContext(), 14000);
  TSweepSettings& s = SweepProcess().edited;
  s.Seconds = 0.5f;
  SetSweepTail(s, 0.2f);
  const fs::path folder = root / "data/series";
  const test::ScopedAutoSaveSeries series(folder, "swp", 1.0f, 1.0f, 2);
  QTest::mouseClick(w->Button("ASaveTB"), Qt::LeftButton);
  QTest::mouseClick(w->Button("LoopTB"), Qt::LeftButton);
  QTest::keyClick(form.get(), Qt::Key_G);
  ASSERT_TRUE(test::MeasurementEnds(w));
  for (const auto& m : dialogs.Messages()) ADD_FAILURE() << m.text;
  EXPECT_FALSE(w->Button("LoopTB")->isChecked());
  EXPECT_FALSE(w->Button("ASaveTB")->isChecked());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"swp 100.lsw", "swp 100.txt", "swp 200.lsw", "swp 200.txt"}));
  const SweepDocument first = ReadSweepFile(folder / "swp 100.lsw");
  const SweepDocument second = ReadSweepFile(folder / "swp 200.lsw");
  EXPECT_LT(first.settings.Date, second.settings.Date);  // two sweeps, one after the other
  EXPECT_EQ(second.result, SweepProcess().shown.result);
  EXPECT_EQ(w->StatusFileText(), "Filename: swp 200.lsw");
  for (const char* text : {"swp 100.txt", "swp 200.txt"})
    EXPECT_GT(fs::file_size(folder / text), 0u);

  // Looping on: a key pressed after a further sweep ends the loop without another.
  QTest::mouseClick(w->Button("LoopTB"), Qt::LeftButton);
  QTest::keyClick(form.get(), Qt::Key_G);
  ASSERT_TRUE(w->IsMeasuring());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return SweepProcess().shown.settings.Date > second.settings.Date; }, 60000));
  const double shown = SweepProcess().shown.settings.Date;
  QTest::keyClick(w, Qt::Key_Space);
  ASSERT_TRUE(test::MeasurementEnds(w));
  EXPECT_FALSE(w->Button("LoopTB")->isChecked());
  EXPECT_EQ(SweepProcess().shown.settings.Date, shown);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
  const TSweepResult last = SweepProcess().shown.result;

  QPointer<QWidget> sub = w->parentWidget();
  sub->close();
  QTRY_VERIFY(form->TechniqueWindow(Technique::Sweep) == nullptr);
  w = OpenFromAnalysisMenu();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->HoldsMeasurement());
  EXPECT_EQ(SweepProcess().shown.result, last);
}

}  // namespace
}  // namespace vorn
