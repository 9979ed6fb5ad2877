// The main window driving the real MLS window in the virtual lab, as a user would.
#include <gtest/gtest.h>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "app/main_form.h"
#include "app/techniques.h"
#include "app/window_registry.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "mls/mls_file.h"
#include "mls/ui/mls_main_form.h"
#include "test_support.h"

namespace vorn {
namespace {

// The program's own windows registered, in a private data root, with fresh setups.
class MlsInMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
  }
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  const TechniqueWindows windows;
};

TEST_F(MlsInMainWindow, MeasureByShortcutThenSaveAs) {
  TMainForm form({"sim", "lowpass1:fc=1000"});
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  QTest::keyClick(&form, Qt::Key_M, Qt::ControlModifier);
  auto* mls = dynamic_cast<TMlsMainForm*>(form.TechniqueWindow(Technique::Mls));
  ASSERT_NE(mls, nullptr);
  EXPECT_EQ(form.ActiveMeasurement(), mls);
  QTest::keyClick(&form, Qt::Key_G);  // "&Go" of the Analysis submenu
  ASSERT_TRUE(test::MeasurementEnds(mls));
  ASSERT_TRUE(mls->HoldsMeasurement());
  // A first-order low-pass at 1 kHz is 3 dB down there: -2.21 dBV - 3.01 dB.
  const TCurveRecord& c = mls->FreqGraph()->MainInput;
  const double pos = std::log(1000.0 / c.FirstX) / std::log(c.LastX / c.FirstX) * 2048.0;
  EXPECT_NEAR(c.Points[std::lround(pos)], 20.0 * std::log10(0.775) - 3.01, 0.15);

  const std::string path = (root / "data/lp.mls").string();
  dialogs.QueueFileName(path);
  QTest::keyClick(&form, Qt::Key_F2);
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs.FileRequests()[0].filter, "MLS Response files (*.mls)");
  const MlsDocument doc = ReadMlsFile(path);
  EXPECT_EQ(doc.arrays.impulse_re, MlsProcess().engine.arrays.impulse_re);
  EXPECT_EQ(mls->StatusFileText(), "Filename: lp.mls");

  // Up and Down reach the graph once, through the main window.
  const float top = mls->FreqGraph()->LeftMax;
  QTest::keyClick(mls->FreqGraph(), Qt::Key_Up);
  const float moved = mls->FreqGraph()->LeftMax;
  EXPECT_NE(moved, top);
  QTest::keyClick(mls->FreqGraph(), Qt::Key_Down);
  EXPECT_FLOAT_EQ(mls->FreqGraph()->LeftMax, top);

  // The time domain changes the letters of the submenu.
  QTest::keyClick(&form, Qt::Key_T);
  EXPECT_EQ(mls->Domain(), 1);
  QTest::keyClick(&form, Qt::Key_P);  // now "Ste&p"
  EXPECT_EQ(mls->TimeView(), 1);
  EXPECT_EQ(mls->windowTitle(), "MLS - Step Response");
  form.close();
}

// Closing the program while a box of a measurement pass is up (manual averaging waits for
// OK after each pass): the window closes after that pass, and then the program ends.
TEST_F(MlsInMainWindow, ClosingDuringABoxOfAPassEndsTheProgramAfterThePass) {
  struct ClosingDialogs : UserDialogs {
    QWidget* form = nullptr;
    int boxes = 0;
    MsgAnswer Message(const std::string&, const std::string&, MsgButtons) override {
      if (++boxes == 1) form->close();
      return MsgAnswer::Ok;
    }
    std::optional<std::string> FileName(const FileDialogRequest&) override { return {}; }
  } closing;
  ScopedDialogs scoped_closing{closing};
  struct Restore {
    ~Restore() { MlsProcess().settings.edited = DefaultMlsSettings(); }
  } restore;
  TMainForm form({"sim", "wire"});
  closing.form = &form;
  form.show();
  auto* mls = dynamic_cast<TMlsMainForm*>(form.OpenTechnique(Technique::Mls));
  ASSERT_NE(mls, nullptr);
  TMlsSettings& s = MlsProcess().settings.edited;
  SetMlsSize(s, 4096);
  s.AvgMode = 1;
  s.Averages = 3;
  mls->GoButtonClick();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 60000));
  EXPECT_EQ(closing.boxes, 1);
  EXPECT_TRUE(form.MdiArea()->subWindowList().isEmpty());
}

// At the main window's default size the MLS and FFT windows open inside the visible area
// (no scroll bars), and Tile gives each a place where all of it shows.
TEST_F(MlsInMainWindow, NewWindowsOpenInsideTheAreaAndTileFitsThem) {
  TMainForm form({"none", ""});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_EQ(form.size(), QSize(1200, 780));
  QMdiArea* mdi = form.MdiArea();
  auto fits = [mdi](const char* what) {
    QApplication::processEvents();
    const QRect area = mdi->viewport()->rect();
    for (QMdiSubWindow* sub : mdi->subWindowList()) {
      EXPECT_TRUE(area.contains(sub->geometry()))
          << what << ": " << sub->widget()->objectName().toStdString();
      // Nothing of the window is cut: its toolbar, graphs and status bar all have room.
      const QWidget* w = sub->widget();
      const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
      EXPECT_GE(w->width(), least.width()) << what;
      EXPECT_GE(w->height(), least.height()) << what;
    }
    EXPECT_FALSE(mdi->horizontalScrollBar()->isVisible()) << what;
    EXPECT_FALSE(mdi->verticalScrollBar()->isVisible()) << what;
  };
  ASSERT_NE(form.OpenTechnique(Technique::Mls), nullptr);
  fits("MLS opened");
  ASSERT_NE(form.OpenTechnique(Technique::Fft), nullptr);
  fits("FFT opened over it");
  form.Action("tile")->trigger();
  fits("tiled");
  const auto subs = mdi->subWindowList();
  ASSERT_EQ(subs.size(), 2);
  EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry()));
  form.close();
}

}  // namespace
}  // namespace vorn
