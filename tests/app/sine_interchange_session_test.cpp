// A sweep of the virtual lab's low-pass exported from the sinusoidal window through Export
// Data as an FRD file: the curve the window draws, the same bytes vorn-cli export writes of
// the saved measurement, and a ZMA of the response refused.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>

#include "app/export_form.h"
#include "app/main_form.h"
#include "app_test_support.h"
#include "export_data_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "interchange/frd.h"
#include "interchange/sine_interchange.h"
#include "program_session.h"
#include "sine/sine_file.h"
#include "sine/ui/sin_main_form.h"
#include "test_support.h"

namespace vorn {
namespace {

std::string Text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SinInterchangeSession : public test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    LastExportChoices() = {};
    found = SinProcess();
    SinProcess() = TSinEngine{};
    SinNotes().clear();
    StartMainWindow(HardwareStart{"sim", "lowpass1:fc=1000"});
  }
  void TearDown() override {
    ProgramSession::TearDown();
    SinProcess() = found;
  }
  // Export Data with item `item` chosen, saved as `path`.
  void ExportData(int item, const std::filesystem::path& path) {
    test::ExportDataItem(*form, dialogs, item, path);
  }

  test::TempDir io;
  TSinEngine found;
};

TEST_F(SinInterchangeSession, FrdOfTheFundamentalIsWhatTheWindowDrawsAndWhatTheCliWrites) {
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  auto* w = dynamic_cast<TSinMainForm*>(form->TechniqueWindow(Technique::Sinusoidal));
  ASSERT_NE(w, nullptr);
  w->RunCalibration();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  SinProcess().edited.FreqMin = 100;  // 100 Hz ... 12.6 kHz by sixths of an octave
  SinProcess().edited.FreqMax = 10000;
  SinProcess().edited.Resolution = 1;
  QTest::mouseClick(w->Button("GoTB"), Qt::LeftButton);
  ASSERT_TRUE(test::MeasurementEnds(w));
  ASSERT_TRUE(w->HoldsMeasurement());
  const TCurveRecord drawn = w->Graph()->MainInput;

  ExportData(2, io / "m.frd");
  ExportData(3, io / "m.zma");  // a response is no impedance: refused, nothing written
  ASSERT_FALSE(dialogs.Messages().empty());
  EXPECT_NE(dialogs.Messages().back().text.find("a ZMA file holds an impedance"), std::string::npos)
      << dialogs.Messages().back().text;
  EXPECT_FALSE(std::filesystem::exists(io / "m.zma"));

  // 48 points an octave over the sweep: the drawn curve, and 0 dBu through the low-pass.
  const FrdTable frd = ReadFrdFile(io / "m.frd");
  EXPECT_GE(frd.points.size(), 6u * 48);
  for (const FrdPoint& p : frd.points) {
    ASSERT_NEAR(p.value, test::CurveBetweenPoints(drawn, p.freq), 0.01) << p.freq;
    const std::complex<double> h = 0.775 / std::complex<double>(1.0, p.freq / 1000.0);
    ASSERT_NEAR(p.value, 20 * std::log10(std::abs(h)), 0.05) << p.freq;
    ASSERT_NEAR(p.phase, std::arg(h) * 180 / std::numbers::pi, 1.0) << p.freq;
  }

  // Saved and exported as vorn-cli export does it: the same file.
  dialogs.QueueFileName((io / "m.sin").string());
  form->Action("saveas")->trigger();
  ASSERT_TRUE(std::filesystem::exists(io / "m.sin"));
  ExportData(2, io / "again.frd");
  WriteSinFrequencyFile(ReadSinFile(io / "m.sin"), false, io / "cli.frd", 48);
  EXPECT_EQ(Text(io / "again.frd"), Text(io / "cli.frd"));
}

}  // namespace
}  // namespace vorn
