// The waterfall window on its own: the plot-size rule, what a loaded file shows, the span
// and marker controls at their limits, the settings dialog's checks, and which window's
// impulse "Go" takes.
#include "waterfall/ui/wtf_main_form.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "files/record_io.h"
#include "graph/graph_style.h"
#include "mls/ui/mls_main_form.h"
#include "picture_readers.h"
#include "qt_test_support.h"
#include "sweep/sweep_views.h"
#include "sweep/ui/sweep_main_form.h"
#include "test_support.h"
#include "ui/graph_output.h"
#include "waterfall/ui/wtf_set_dlg.h"
#include "waterfall/waterfall_compute.h"
#include "waterfall/wtf_file.h"
#include "waterfall/wtf_process.h"

namespace vorn {
namespace {

class WtfWindowTest : public test::TechniqueWindowTest<TWtfMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    found = WtfProcess();
    WtfProcess() = TWtfProcess{};
  }
  void TearDown() override {
    TechniqueWindowTest::TearDown();
    WtfProcess() = found;
  }
  // A file of `m` spectra falling 2 dB per slice from 0 dB.
  std::string WriteFile(int m) {
    WtfDocument d;
    d.settings.Spectra = m;
    d.settings.ZStep = 2.0f;
    for (int n = 0; n <= m; ++n) {
      TCurveRecord c;
      c.FirstX = 20.0f;
      c.LastX = 22339.2f;
      c.Points.fill(-2.0f * (m - n));
      d.curves.push_back(c);
    }
    const std::string path = (root / "w.wtf").string();
    SaveWtfFile(path, d);
    return path;
  }
  TWtfProcess found;
};

TEST_F(WtfWindowTest, TooLowAPlotMakesTheWindow200High) {
  TWtfMainForm& w = OpenWindow({640, 120});
  QApplication::processEvents();
  EXPECT_EQ(w.height(), 200);
  w.resize(640, 480);
  QApplication::processEvents();
  EXPECT_EQ(w.height(), 480);
}

TEST_F(WtfWindowTest, OpenedFileSpanLimitsAndMarkerAtTheTop) {
  TWtfMainForm& w = OpenWindow({800, 600});
  EXPECT_FALSE(w.Button("GoButton")->isEnabled());  // no MLS window
  EXPECT_FALSE(w.Button("MarkerButton")->isEnabled());
  w.OpenFile(WriteFile(10));
  ASSERT_TRUE(w.HoldsMeasurement());
  EXPECT_EQ(w.StatusFileText(), "Filename: w.wtf");
  EXPECT_EQ(w.StatusInfoText(), " Cumulative Spectral Decay");
  // The nearest slice (0, -20 dB) lies half the front plane down at span 40.
  const WaterfallGeometry g = w.Geometry();
  const QImage pic = w.Picture();
  const QColor curve = ScreenPalette().Curves[0];
  const int x = g.x0 + g.Wf / 2, y = g.yb - g.Hf / 2;
  EXPECT_EQ(pic.pixelColor(x, y), curve);
  EXPECT_NE(pic.pixelColor(x, y + 3), curve);

  w.RangeUpButtonClick();
  w.RangeUpButtonClick();
  EXPECT_EQ(WtfProcess().settings.working.ZSpan, 80);
  w.RangeUpButtonClick();  // at 80 dB nothing changes
  EXPECT_EQ(WtfProcess().settings.working.ZSpan, 80);
  EXPECT_EQ(w.Picture().pixelColor(x, g.yb - g.Hf * 3 / 4), curve);
  for (int i = 0; i < 3; ++i) w.RangeDownButtonClick();
  EXPECT_EQ(WtfProcess().settings.working.ZSpan, 20);
  EXPECT_EQ(WtfProcess().settings.edited.ZSpan, 20);

  w.Button("MarkerButton")->click();
  ASSERT_TRUE(w.MarkerShown());
  EXPECT_EQ(w.Marker().s, 5);
  for (int i = 0; i < 8; ++i) w.MoveCurve(true);
  EXPECT_EQ(w.Marker().s, 10);  // at slice M, up stays M
  for (int i = 0; i < 12; ++i) w.DownMarkerButtonClick();
  EXPECT_EQ(w.Marker().s, 0);
  EXPECT_TRUE(w.StatusInfoText().startsWith(" Marker:  20.0ms  "))
      << w.StatusInfoText().toStdString();
  EXPECT_TRUE(w.StatusInfoText().endsWith("Hz  -20.00dB")) << w.StatusInfoText().toStdString();
  // The settings dialog does not open while the marker is shown.
  bool opened = false;
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = true;
      d->reject();
    }
  });
  w.SettButtonClick();
  QApplication::processEvents();
  EXPECT_FALSE(opened);
}

TEST_F(WtfWindowTest, ExportsItsPageInEveryPictureFormat) {
  const test::GreenMainCurveOnPages green;
  TWtfMainForm& w = OpenWindow({800, 600});
  PictureExport e;
  e.format = static_cast<int>(PictureFormat::Png);
  e.graph1_path = (root / "empty.png").string();
  w.ExportPicture(e);  // nothing computed: the scales alone
  EXPECT_EQ(test::GreenPixels(test::ReadPicture(e.graph1_path)), 0);

  w.OpenFile(WriteFile(10));
  ASSERT_TRUE(w.HoldsMeasurement());
  struct Case {
    PictureFormat format;
    const char* name;
    std::string magic;  // the file's first bytes
  };
  const Case cases[] = {
      {PictureFormat::Emf, "page.emf", std::string("\x01\0\0\0", 4)},  // EMR_HEADER
      {PictureFormat::Bmp, "page.bmp", "BM"},
      {PictureFormat::Svg, "page.svg", "<?xml"},
      {PictureFormat::Png, "page.png", "\x89PNG"},
      {PictureFormat::Pdf, "page.pdf", "%PDF-"},
  };
  for (const Case& c : cases) {
    e.format = static_cast<int>(c.format);
    e.graph1_path = (root / c.name).string();
    w.ExportPicture(e);
    const std::vector<std::uint8_t> raw = ReadFileBytes(e.graph1_path, 1u << 24);
    const std::string bytes(raw.begin(), raw.end());
    ASSERT_GT(bytes.size(), 1000u) << c.name;
    EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
    const QImage page = test::ReadPicture(e.graph1_path);
    ASSERT_EQ(page.size(), QSize(1024, 768)) << c.name;
    // Eleven slices, each about 800 pixels wide, drawn in the curve colour.
    EXPECT_GT(test::GreenPixels(page), 11 * 400) << c.name;
  }
  EXPECT_TRUE(dialogs.Messages().empty());

  // Black and white: a bitmap of one bit per pixel.
  e.format = static_cast<int>(PictureFormat::Bmp);
  e.black_and_white = true;
  e.graph1_path = (root / "mono.bmp").string();
  w.ExportPicture(e);
  const QImage mono(QString::fromStdString(e.graph1_path));
  EXPECT_EQ(mono.depth(), 1);
  EXPECT_EQ(mono.size(), QSize(1024, 768));
}

TEST_F(WtfWindowTest, PrintsOneLandscapePageToAPdfFile) {
  const test::GreenMainCurveOnPages green;
  TWtfMainForm& w = OpenWindow({800, 600});
  w.OpenFile(WriteFile(10));
  const auto pdf = root / "printed.pdf";
  QPrinter& printer = SharedPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  w.Print(true, false);
  printer.setOutputFileName({});  // back to the system's printer
  const auto text = test::OneLandscapePageText(pdf);
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->contains("Waterfall"));
  EXPECT_TRUE(text->contains("File: w.wtf"));
  EXPECT_TRUE(text->contains("VORN"));
  EXPECT_GT(test::GreenPixels(test::RasterisePdf(pdf, 96)), 11 * 400);
}

TEST_F(WtfWindowTest, GoFollowsTheMlsWindowAndItsData) {
  TWtfMainForm& w = OpenWindow({800, 600});
  const TMlsProcess mls_found = MlsProcess();
  MlsProcess().engine.data_present = false;
  auto mls = std::make_unique<TMlsMainForm>();
  mls->setAttribute(Qt::WA_DeleteOnClose, false);
  mls->show();
  w.UpdateGo();
  EXPECT_FALSE(w.Button("GoButton")->isEnabled());  // open, but without data
  MlsProcess().engine.data_present = true;
  w.UpdateGo();
  EXPECT_TRUE(w.Button("GoButton")->isEnabled());
  mls->close();  // closed, though not yet deleted
  w.UpdateGo();
  EXPECT_FALSE(w.Button("GoButton")->isEnabled());
  // Mode "File" needs no MLS window.
  WtfProcess().settings.edited.Mode = kWtfFile;
  w.UpdateGo();
  EXPECT_TRUE(w.Button("GoButton")->isEnabled());
  mls.reset();
  MlsProcess() = mls_found;
}

// With the MLS and the Log Sweep window both holding data, "Go" takes the impulse of the
// one activated last; with only the Log Sweep window open, its impulse.
TEST_F(WtfWindowTest, GoTakesTheImpulseOfTheWindowActiveLast) {
  const TMlsProcess mls_found = MlsProcess();
  TSweepProcess sweep_found = std::move(SweepProcess());
  SweepProcess() = TSweepProcess{};
  // A sweep file whose linear response rings at 2 kHz, decaying 3 dB per ms.
  SweepDocument doc;
  doc.view = SweepViewSettings(doc.settings);
  doc.result.N = doc.settings.Size;
  doc.result.linear.assign(static_cast<std::size_t>(doc.result.N), 0.0f);
  for (int i = 0; i < 4800; ++i)
    doc.result.linear[static_cast<std::size_t>(i)] = static_cast<float>(
        std::exp(-i * 3.0 / 20.0 / std::log10(std::exp(1.0)) / 48.0) * std::sin(i * 0.2618));
  doc.result.harmonic_size = 1024;
  for (auto& h : doc.result.harmonics) h.assign(1024, 0.0f);
  const std::string path = (root / "ring.lsw").string();
  SaveSweepFile(path, doc);
  // The MLS window's impulse: a lone pulse.
  MlsProcess().engine.arrays.Resize(MlsProcess().settings.running.Size);
  MlsProcess().engine.arrays.impulse_re[10] = 1.0f;
  MlsProcess().engine.data_present = true;

  // What each impulse gives.
  const auto expected = [](const WaterfallSource& src) {
    TWtfSettings e = WtfProcess().settings.edited;
    return ComputeWaterfall(e, WtfProcess().requested_shift, src).curves;
  };
  const MlsDocument linear = SweepLinearDocument(ReadSweepFile(path));
  const auto by_sweep = expected(WaterfallSourceOf(linear.settings, linear.arrays));
  const auto by_mls =
      expected(WaterfallSourceOf(MlsProcess().settings.running, MlsProcess().engine.arrays));
  ASSERT_NE(by_sweep[0].Points, by_mls[0].Points);

  TWtfMainForm& w = OpenWindow({800, 600});
  {
    auto sweep = std::make_unique<TSweepMainForm>();
    sweep->setAttribute(Qt::WA_DeleteOnClose, false);
    sweep->show();
    w.UpdateGo();
    EXPECT_FALSE(w.Button("GoButton")->isEnabled());  // open, but without data
    sweep->OpenFile(path);
    w.UpdateGo();
    ASSERT_TRUE(w.Button("GoButton")->isEnabled());
    w.GoButtonClick();
    ASSERT_TRUE(WtfProcess().present);
    EXPECT_EQ(WtfProcess().curves, by_sweep);
  }
  {
    QMdiArea area;
    auto* mls = new TMlsMainForm;
    auto* sweep = new TSweepMainForm;
    QMdiSubWindow* mls_sub = area.addSubWindow(mls);
    QMdiSubWindow* sweep_sub = area.addSubWindow(sweep);
    area.show();
    mls->show();
    sweep->show();
    sweep->OpenFile(path);
    struct Case {
      QMdiSubWindow* active;
      const std::vector<TCurveRecord>* curves;
    };
    for (const Case& c :
         {Case{sweep_sub, &by_sweep}, Case{mls_sub, &by_mls}, Case{sweep_sub, &by_sweep}}) {
      area.setActiveSubWindow(c.active);
      w.GoButtonClick();
      EXPECT_EQ(WtfProcess().curves, *c.curves) << (c.curves == &by_mls ? "MLS" : "sweep");
    }
    // Without data the one active last gives way to the other.
    area.setActiveSubWindow(sweep_sub);
    SweepProcess().data_present = false;
    w.GoButtonClick();
    EXPECT_EQ(WtfProcess().curves, by_mls);
  }
  SweepProcess() = std::move(sweep_found);
  MlsProcess() = mls_found;
}

TEST_F(WtfWindowTest, SettingsDialogChecksAndModes) {
  TWtfProcess& p = WtfProcess();
  TWtfSetDlg dlg(p.settings.working, p.settings.edited, p.requested_shift);
  auto* mode = dlg.findChild<QComboBox*>("ModeCB");
  auto* nspec = dlg.findChild<QComboBox*>("NSpecCB");
  auto* shift = dlg.findChild<QLineEdit*>("ShiftEdit");
  auto* f1 = dlg.findChild<QLineEdit*>("Edit5");
  ASSERT_TRUE(mode && nspec && shift && f1);
  EXPECT_EQ(nspec->currentText(), "30");
  EXPECT_EQ(dlg.findChild<QLineEdit*>("RiseEdit")->text(), "0.58");
  // The file group is enabled in mode "File" only.
  EXPECT_FALSE(f1->isEnabled());
  mode->setCurrentIndex(kWtfFile);
  EXPECT_TRUE(f1->isEnabled());
  EXPECT_FALSE(nspec->isEnabled());
  // Only digits go into the frequency fields.
  f1->setText("");
  QTest::keyClicks(f1, "12a.5");
  EXPECT_EQ(f1->text(), "125");
  mode->setCurrentIndex(kWtfEtf);

  nspec->setCurrentText("x");
  dlg.OkClick();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Invalid Number Of Spectra");
  EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");
  EXPECT_EQ(dlg.result(), 0);
  nspec->setCurrentText("100");
  shift->setText("0.25");
  dlg.OkClick();
  EXPECT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(p.settings.edited.Spectra, 60);
  EXPECT_EQ(p.settings.edited.Mode, kWtfEtf);
  EXPECT_EQ(p.requested_shift, 0.25);

  // Cancel puts everything back as it was at opening.
  TWtfSetDlg again(p.settings.working, p.settings.edited, p.requested_shift);
  again.DefaultClick();
  EXPECT_EQ(p.settings.edited, DefaultWtfSettings());
  again.CancelClick();
  EXPECT_EQ(p.settings.edited.Spectra, 60);
  EXPECT_EQ(p.requested_shift, 0.25);
}

}  // namespace
}  // namespace vorn
