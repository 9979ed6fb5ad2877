// A user's sweep post-processed and printed from the program's menus: the program started in
// the virtual lab, a sweep of a delay line measured in the sinusoidal window, a dB shift
// and a time shift applied through "Processing Tools", undone through "Process", the page
// printed to a PDF file and exported as a picture, and the sweep's own text export imported
// again as the main curve.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

#include "app/export_form.h"
#include "app/main_form.h"
#include "app/window_registry.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "picture_readers.h"
#include "processing/sin_process_host.h"
#include "processing/ui/math_dlg.h"
#include "processing/ui/math_dlg_driver.h"
#include "program_session.h"
#include "sine/ui/sin_main_form.h"
#include "test_support.h"
#include "ui/graph_output.h"

namespace vorn {
namespace {

class SinProcessingSession : public test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    LastExportChoices() = {};
    found_ = SinProcess();
    SinProcess() = TSinEngine{};
    SinNotes().clear();
    SinProcessing().Reset();
    SinProcessing().current = {};
    SinProcessing().place = {};
  }
  void TearDown() override {
    SetPrinterChooser({});
    ProgramSession::TearDown();
    SinProcess() = found_;
    SinProcessing().Reset();
  }
  TSinMainForm* Start() {
    StartProgram("delay:ms=1");
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    // A short third-octave sweep.
    TSinSettings& s = SinProcess().edited;
    s.FreqMin = 100;
    s.FreqMax = 10000;
    s.Resolution = 0;
    return dynamic_cast<TSinMainForm*>(form->TechniqueWindow(Technique::Sinusoidal));
  }
  QAction* Menu(const char* text) {
    return form->findChild<QAction*>(QStringLiteral("cmd_") + text);
  }
  bool Tools(const std::function<void(TMathDlg&)>& use) {
    return test::WithMathDlg(
        [&] {
          QAction* tools = Menu("Processing Tools");
          ASSERT_NE(tools, nullptr);
          tools->trigger();
        },
        use);
  }
  // Answers the export dialog the action opens with `item`.
  void Export(const char* action, int item) {
    QTimer::singleShot(0, [item] {
      auto* f = qobject_cast<TExportForm*>(QApplication::activeModalWidget());
      ASSERT_NE(f, nullptr);
      f->DataCB->setCurrentIndex(item);
      f->ExportButton->click();
    });
    form->Action(action)->trigger();
  }

  TSinEngine found_;
};

TEST_F(SinProcessingSession, SweepProcessedUndonePrintedAndExported) {
  TSinMainForm* w = Start();
  ASSERT_NE(w, nullptr);
  QTest::keyClick(form.get(), Qt::Key_G);
  ASSERT_TRUE(test::MeasurementEnds(w));
  ASSERT_TRUE(w->HoldsMeasurement());
  QApplication::processEvents();  // the menu follows the end of the sweep
  const TCurveRecord measured = w->Graph()->MainInput;
  const TSinTable measured_table = SinProcess().results.Fundamental;
  ASSERT_NE(Menu("Process"), nullptr);
  EXPECT_FALSE(Menu("Process")->isChecked());

  // Twice the level: 6.02 dB more at every frequency.
  ASSERT_TRUE(Tools([](TMathDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Sinusoidal Processing Tools");
    QTest::mouseClick(d.Button("dBShiftTB"), Qt::LeftButton);
    test::TypeInto(d.Edit("ValueEdit1"), "6.0206");
    d.OkClick();
  }));
  for (double f : {200.0, 1000.0, 5000.0})
    EXPECT_NEAR(test::CurveAt(w->Graph()->MainInput, f), test::CurveAt(measured, f) + 6.0206, 0.01)
        << f;
  ASSERT_NE(Menu("Process"), nullptr);
  EXPECT_TRUE(Menu("Process")->isChecked());
  // A time shift of 1 ms on top turns each step's phase by 360 f x 1 ms.
  ASSERT_TRUE(Tools([](TMathDlg& d) {
    QTest::mouseClick(d.Button("TimeShiftTB"), Qt::LeftButton);
    test::TypeInto(d.Edit("ValueEdit1"), "1");
    d.OkClick();
  }));
  const TSinTable& shifted = SinProcess().results.Fundamental;
  for (int i = 0; i < SinTableCount(measured_table); ++i) {
    const TSinPoint& m = measured_table[i];
    const TSinPoint& s = shifted[i];
    const double turn = std::atan2(s.Im, s.Re) - std::atan2(m.Im, m.Re);
    EXPECT_NEAR(std::remainder(turn * 180 / std::numbers::pi - 0.36 * m.Freq, 360.0), 0.0, 0.01)
        << m.Freq;
  }

  // "Process" from the menu gives the sweep back as measured.
  Menu("Process")->trigger();
  EXPECT_FALSE(w->Button("PProcTB")->isChecked());
  EXPECT_EQ(SinProcess().results.Fundamental, measured_table);
  EXPECT_EQ(w->Graph()->MainInput, measured);

  // Printed to a PDF file from the toolbar: one landscape page with the window's title and the
  // brand.
  const auto pdf = root / "printed.pdf";
  SetPrinterChooser([&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf.string()));
    return true;
  });
  form->Action("print")->trigger();
  const auto facts = test::ReadPdfFacts(pdf);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->pages, 1);
  EXPECT_GT(facts->width_pt, facts->height_pt);
  const auto text = test::PdfText(pdf);
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->contains("Sinusoidal"));
  EXPECT_TRUE(text->contains("VORN"));

  // Export Graphics is offered and writes the page as a 1024 x 768 picture.
  ASSERT_TRUE(form->Action("export_graphics")->isEnabled());
  const auto png = root / "page.png";
  dialogs.QueueFileName(png.string());
  Export("export_graphics", 3);
  EXPECT_EQ(test::ReadPicture(png).size(), QSize(1024, 768));

  // The sweep's own text export imported again: the main curve where it was at the steps.
  ASSERT_TRUE(form->Action("import")->isEnabled());
  const auto txt = root / "sweep.txt";
  dialogs.QueueFileName(txt.string());
  Export("export_data", 0);
  ASSERT_TRUE(std::filesystem::exists(txt));
  dialogs.QueueFileName(txt.string());
  form->Action("import")->trigger();
  EXPECT_EQ(w->Graph()->LeftLabel, "dBV");
  for (double f : {200.0, 1000.0, 5000.0})
    EXPECT_NEAR(test::CurveAt(w->Graph()->MainInput, f), test::CurveAt(measured, f), 0.05) << f;
  EXPECT_TRUE(dialogs.Messages().empty());
}

}  // namespace
}  // namespace vorn
