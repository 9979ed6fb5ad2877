// A virtual-lab MLS measurement printed to a PDF file and exported as a picture from the
// main window, both read back; its own text export imported again as its main curve.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/export_form.h"
#include "app/main_form.h"
#include "app/techniques.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "mls/ui/mls_main_form.h"
#include "picture_readers.h"
#include "test_support.h"
#include "ui/graph_output.h"

namespace vorn {
namespace {

// Drives the main window through the keyboard in the virtual lab and reads back the PDF, PNG and
// text files it writes.
class PrintPageSession : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
    // Resetting the remembered export choices makes the export dialog open on its defaults.
    LastExportChoices() = {};
  }
  // The chooser is cleared so that a later print cannot write into this test's temporary file.
  void TearDown() override { SetPrinterChooser({}); }
  // The timer is queued before the action fires, because the export dialog blocks inside
  // `trigger()`. Once the dialog is up, the timer picks data item `item`, sets the octave choice
  // only while that combo is visible, and presses Export.
  void Answer(TMainForm& form, const char* action, int item) {
    QTimer::singleShot(0, [item] {
      auto* f = qobject_cast<TExportForm*>(QApplication::activeModalWidget());
      // A failed ASSERT here only leaves the lambda; the dialog then stays open.
      ASSERT_NE(f, nullptr);
      f->DataCB->setCurrentIndex(item);
      if (f->OctaveCB->isVisible()) f->OctaveCB->setCurrentIndex(3);
      f->ExportButton->click();
    });
    form.Action(action)->trigger();
  }
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  const TechniqueWindows windows;
};

TEST_F(PrintPageSession, MeasurementPrintsOneLandscapePageAndExportsItsPicture) {
  // The simulated hardware measures a first-order low-pass with its corner at 1 kHz.
  TMainForm form({"sim", "lowpass1:fc=1000"});
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_M, Qt::ControlModifier);
  auto* mls = dynamic_cast<TMlsMainForm*>(form.TechniqueWindow(Technique::Mls));
  ASSERT_NE(mls, nullptr);
  QTest::keyClick(&form, Qt::Key_G);
  ASSERT_TRUE(test::MeasurementEnds(mls));

  const auto pdf = root / "printed.pdf";
  // Returning true lets the print go ahead, and it goes to the PDF file instead of a printer.
  SetPrinterChooser([&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf.string()));
    return true;
  });
  QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
  const auto text = test::OneLandscapePageText(pdf);
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->contains("MLS - Frequency Response"));
  EXPECT_TRUE(text->contains("VORN"));

  // The page as a PNG: the 1 kHz point of the low-pass where the page's scale puts it.
  const auto png = root / "page.png";
  dialogs.QueueFileName(png.string());
  // Item 3 of the data list writes the page as a picture to the queued file name.
  Answer(form, "export_graphics", 3);
  const QImage img = test::ReadPicture(png).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(img.size(), QSize(1024, 768));
  const TAudioGraph* g = mls->FreqGraph();
  // The plot frame in the 1024 x 768 picture as the test expects it; the frame's bottom edge is
  // measured below instead of assumed.
  const int left = 64, right = 1024 - 64 + 32, top = 768 / 14;
  int bottom = -1;
  // The frame's bottom, found from below in a column clear of labels and grid lines.
  for (int y = 700; y > top && bottom < 0; --y)
    if (qGray(img.pixel(right - 48, y)) < 110) bottom = y;
  ASSERT_GT(bottom, 500);
  // The x position is logarithmic in frequency. For example, with XMin 20 and XMax 20000,
  // log(50)/log(1000) = 0.566 of the 928-pixel width gives x = 590.
  const int x = left + static_cast<int>(std::lround(std::log(1000.0 / g->XMin) /
                                                    std::log(g->XMax / g->XMin) * (right - left)));
  // A 0.775 V (0 dBu) signal is -2.21 dBV, and a first-order low-pass is 3.01 dB down at its
  // corner, so the curve should sit near -5.22 dBV at 1 kHz.
  const double level = 20.0 * std::log10(0.775) - 3.01;
  // The dB scale is linear: LeftMax maps to `top` and LeftMin to `bottom`.
  const int y = top + static_cast<int>(std::lround((g->LeftMax - level) /
                                                   (g->LeftMax - g->LeftMin) * (bottom - top)));
  bool found = false;
  // Nine rows around the expected y, one column to the right, allow for line width and rounding.
  for (int dy = -4; dy <= 4; ++dy) found = found || qGray(img.pixel(x + 2, y + dy)) < 110;
  EXPECT_TRUE(found) << "no curve near row " << y << " column " << x;

  // Its own text export, imported again, is the main curve within 0.01 dB.
  const TCurveRecord before = g->MainInput;
  const auto txt = root / "lp.txt";
  dialogs.QueueFileName(txt.string());
  Answer(form, "export_data", 0);
  ASSERT_TRUE(std::filesystem::exists(txt));
  dialogs.QueueFileName(txt.string());
  // Shift+F3 imports the file name queued just before it.
  QTest::keyClick(&form, Qt::Key_F3, Qt::ShiftModifier);
  const TCurveRecord& after = g->MainInput;
  EXPECT_EQ(g->LeftLabel, "dBV");
  EXPECT_NEAR(after.FirstX, before.FirstX, 0.01);
  // Both curves are log-spaced, but they may start and end at different frequencies. Each imported
  // point is therefore placed on the old curve's index scale and compared with a linear
  // interpolation of its two neighbours there.
  const double span = std::log(static_cast<double>(before.LastX) / before.FirstX);
  const double step = std::log(static_cast<double>(after.LastX) / after.FirstX) / kCurvePoints;
  double worst = 0;
  for (int j = 0; j < kCurvePoints - 1; ++j) {
    const double pos = (std::log(after.FirstX / before.FirstX) + step * j) / span * kCurvePoints;
    // Clamping keeps `i + 1` a valid index when a point falls at or past either end.
    const int i = std::clamp(static_cast<int>(pos), 0, kCurvePoints - 2);
    const double v = before.Points[i] + (before.Points[i + 1] - before.Points[i]) * (pos - i);
    worst = std::max(worst, std::abs(after.Points[j] - v));
  }
  EXPECT_LT(worst, 0.01);
}

}  // namespace
}  // namespace vorn
