// A session with the waterfall window: the program started in the virtual lab, an MLS
// measurement taken in the MLS window, the waterfall computed from it, its span changed,
// the marker moved with the keys, printed to a PDF file and exported as a picture from the
// main window, saved, closed and opened again.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <optional>

#include "app/app_options.h"
#include "app/export_form.h"
#include "app/main_form.h"
#include "app/techniques.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "mls/ui/mls_main_form.h"
#include "picture_readers.h"
#include "program_session.h"
#include "test_support.h"
#include "ui/graph_output.h"
#include "waterfall/ui/wtf_main_form.h"
#include "waterfall/wtf_file.h"
#include "waterfall/wtf_process.h"

namespace vorn {
namespace {

class WaterfallUserSession : public test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    LastExportChoices() = {};
    found_mls = MlsProcess();
    found_wtf = WtfProcess();
    MlsProcess().engine = TMlsEngine{};
    MlsProcess().settings = {DefaultMlsSettings(), DefaultMlsSettings()};
    MlsProcess().name_notes = {};
    WtfProcess() = TWtfProcess{};
    WtfProcess().settings = {DefaultWtfSettings(), DefaultWtfSettings()};
  }
  void TearDown() override {
    SetPrinterChooser({});
    ProgramSession::TearDown();
    MlsProcess() = found_mls;
    WtfProcess() = found_wtf;
  }
  void StartProgram() { ProgramSession::StartProgram("lowpass1:fc=1000"); }
  TWtfMainForm* OpenWaterfall() {
    QTest::keyClick(form.get(), Qt::Key_W, Qt::ControlModifier);
    return dynamic_cast<TWtfMainForm*>(form->TechniqueWindow(Technique::Waterfall));
  }
  TMlsMainForm* OpenMls() {
    QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
    return dynamic_cast<TMlsMainForm*>(form->TechniqueWindow(Technique::Mls));
  }
  void Activate(QWidget* w) {
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->mdiArea()->setActiveSubWindow(sub);
    QCoreApplication::processEvents();
  }
  static void Click(TWtfMainForm* w, const char* name) {
    QToolButton* b = w->Button(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  TMlsProcess found_mls;
  TWtfProcess found_wtf;
};

TEST_F(WaterfallUserSession, ComputeSpanMarkerSaveAndReopen) {
  StartProgram();
  TMlsMainForm* mls = OpenMls();
  ASSERT_NE(mls, nullptr);
  TWtfMainForm* wtf = OpenWaterfall();
  ASSERT_NE(wtf, nullptr);
  EXPECT_EQ(wtf->windowTitle(), "Waterfall");
  // The MLS window holds nothing yet: Go stays disabled.
  EXPECT_FALSE(wtf->Button("GoButton")->isEnabled());
  EXPECT_FALSE(wtf->HoldsMeasurement());
  EXPECT_EQ(wtf->StatusInfoText(), " Cumulative Spectral Decay");

  Activate(mls);
  QTest::mouseClick(mls->Button("GoTB"), Qt::LeftButton);
  ASSERT_TRUE(test::MeasurementEnds(mls));
  ASSERT_TRUE(mls->HoldsMeasurement());

  Activate(wtf);
  ASSERT_TRUE(wtf->Button("GoButton")->isEnabled());
  const QImage empty = wtf->Picture();
  Click(wtf, "GoButton");
  ASSERT_TRUE(wtf->HoldsMeasurement());
  const TWtfProcess& p = WtfProcess();
  ASSERT_EQ(p.curves.size(), 31u);
  // The earliest slice is the low-pass as the MLS window shows it: 2.97 dB down at its
  // corner from 100 Hz; the automatic shift spreads 30 steps over the 16383-sample gate.
  EXPECT_NEAR(test::CurveAt(p.curves[30], 100) - test::CurveAt(p.curves[30], 1000), 2.97, 0.1);
  EXPECT_NEAR(p.settings.working.ZStep, 16383 * 1000.0 / (48000 * 30), 1e-3);
  EXPECT_EQ(p.settings.working.ZTop, 0.0f);
  EXPECT_NE(wtf->Picture(), empty);

  // Span: expand to 20 dB and no further, compress to 80 dB and no further.
  const QImage at40 = wtf->Picture();
  Click(wtf, "RangeDownButton");
  EXPECT_EQ(p.settings.working.ZSpan, 20);
  EXPECT_EQ(p.settings.edited.ZSpan, 20);
  EXPECT_NE(wtf->Picture(), at40);
  Click(wtf, "RangeDownButton");
  EXPECT_EQ(p.settings.working.ZSpan, 20);
  for (int i = 0; i < 3; ++i) Click(wtf, "RangeUpButton");
  EXPECT_EQ(p.settings.working.ZSpan, 80);
  Click(wtf, "RangeDownButton");
  EXPECT_EQ(p.settings.working.ZSpan, 40);
  EXPECT_EQ(wtf->Picture(), at40);

  // The marker: shown on slice M / 2, moved by the keys, read out in the status bar.
  Click(wtf, "MarkerButton");
  ASSERT_TRUE(wtf->MarkerShown());
  EXPECT_FALSE(wtf->Button("GoButton")->isEnabled());
  EXPECT_EQ(wtf->Marker().s, 15);
  EXPECT_TRUE(wtf->StatusInfoText().startsWith(" Marker:  170.7ms  "))
      << wtf->StatusInfoText().toStdString();
  QWidget* plot = wtf->findChild<QWidget*>("WaterfallPlot");
  ASSERT_NE(plot, nullptr);
  QTest::keyClick(plot, Qt::Key_Up);
  EXPECT_EQ(wtf->Marker().s, 16);
  QTest::keyClick(plot, Qt::Key_Down);
  QTest::keyClick(plot, Qt::Key_Down);
  EXPECT_EQ(wtf->Marker().s, 14);
  for (int i = 0; i < 20; ++i) Click(wtf, "UpMarkerButton");
  EXPECT_EQ(wtf->Marker().s, 30);  // at slice M, up stays M
  EXPECT_TRUE(wtf->StatusInfoText().startsWith(" Marker:  0.0ms  "));
  const QString readout = wtf->StatusInfoText();
  // Sent to the plot itself: QTest::mouseMove goes through the window system, which drops
  // a move to where an earlier test in the same process left the cursor.
  const QPoint to(wtf->Geometry().x0 + 30 * wtf->Geometry().dx + 200, 100);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(plot->mapToGlobal(to)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(plot, &move);
  EXPECT_EQ(wtf->Marker().p, 200);
  EXPECT_NE(wtf->StatusInfoText(), readout);
  // Any other key switches the marker off.
  QTest::keyClick(plot, Qt::Key_A);
  EXPECT_FALSE(wtf->MarkerShown());
  EXPECT_EQ(wtf->StatusInfoText(), " Cumulative Spectral Decay");
  EXPECT_TRUE(wtf->Button("GoButton")->isEnabled());

  // Print from the main window to a PDF file: one landscape page with the window's texts.
  const auto pdf = root / "waterfall.pdf";
  SetPrinterChooser([&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    return true;
  });
  QTest::keyClick(form.get(), Qt::Key_P, Qt::AltModifier);
  const auto text = test::OneLandscapePageText(pdf);
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->contains("Waterfall"));
  EXPECT_TRUE(text->contains("Cumulative Spectral Decay"));

  // Export Graphics as PNG: the slices on the page.
  const test::GreenMainCurveOnPages green;
  const auto png = root / "waterfall.png";
  dialogs.QueueFileName(png.string());
  QTimer::singleShot(0, [] {
    auto* f = qobject_cast<TExportForm*>(QApplication::activeModalWidget());
    ASSERT_NE(f, nullptr);
    f->DataCB->setCurrentIndex(static_cast<int>(PictureFormat::Png));
    f->ExportButton->click();
  });
  ASSERT_TRUE(form->Action("export_graphics")->isEnabled());
  form->Action("export_graphics")->trigger();
  const QImage page = test::ReadPicture(png).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(page.size(), QSize(1024, 768));
  EXPECT_GT(test::GreenPixels(page), 31 * 200);
  form->activateWindow();  // back from the export dialog
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

  // Save As, close, open the window again: the waterfall is still there.
  const std::string path = (root / "data/lowpass.wtf").string();
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F2);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 260u + 512u + 1352u + 31u * 8212u);
  EXPECT_EQ(wtf->StatusFileText(), "Filename: lowpass.wtf");
  const std::vector<TCurveRecord> curves = p.curves;
  const TWtfSettings working = p.settings.working;
  QPointer<QWidget> sub = wtf->parentWidget();
  sub->close();
  QTRY_VERIFY(form->TechniqueWindow(Technique::Waterfall) == nullptr);
  wtf = OpenWaterfall();
  ASSERT_NE(wtf, nullptr);
  EXPECT_TRUE(wtf->HoldsMeasurement());
  EXPECT_EQ(p.curves, curves);

  // A fresh program state, the file opened: the same waterfall.
  WtfProcess() = TWtfProcess{};
  dialogs.QueueFileName(path);
  QTest::keyClick(form.get(), Qt::Key_F3);
  ASSERT_TRUE(wtf->HoldsMeasurement());
  EXPECT_EQ(WtfProcess().curves, curves);
  EXPECT_EQ(WtfProcess().settings.working, working);
  EXPECT_EQ(WtfProcess().settings.edited, working);
  EXPECT_EQ(wtf->StatusFileText(), "Filename: lowpass.wtf");
}

}  // namespace
}  // namespace vorn
