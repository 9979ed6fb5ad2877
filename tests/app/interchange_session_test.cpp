// A user's session with other tools' files: a measurement of the virtual lab exported from
// the MLS window as FRD and WAV through Export Data, then taken back in through Import, the
// FRD as an overlay beside the measurement and the WAV as the measurement itself.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/app_options.h"
#include "app/export_form.h"
#include "app/main_form.h"
#include "app/techniques.h"
#include "app_test_support.h"
#include "build_paths.h"
#include "export_data_support.h"
#include "files/lab_notes.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "graph/overlay_box.h"
#include "hardware/backend.h"
#include "hardware/level_calibration.h"
#include "hardware/virtual_lab.h"
#include "interchange/frd.h"
#include "interchange/mls_import.h"
#include "interchange/wav.h"
#include "mls/ui/mls_main_form.h"
#include "test_support.h"
#include "thiele_small/ts_params.h"
#include "thiele_small/ui/ts_input_dlg.h"
#include "thiele_small/ui/ts_main_form.h"

namespace vorn {
namespace {

class InterchangeSession : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
    LastExportChoices() = {};
    found = MlsProcess();
    MlsProcess() = TMlsProcess{};
    MlsProcess().settings = {DefaultMlsSettings(), DefaultMlsSettings()};
    windows.emplace();
    {
      HardwareSession lab({.backend = "sim", .dut = "wire", .noise = 0});
      RunLevelCalibration();
    }
    form = std::make_unique<TMainForm>(HardwareStart{"sim", "lowpass1:fc=1000"});
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void TearDown() override {
    if (form) form->close();
    form.reset();
    windows.reset();
    MlsProcess() = found;
  }
  // Export Data with item `item` chosen, saved as `path`.
  void ExportData(int item, const std::filesystem::path& path) {
    test::ExportDataItem(*form, dialogs, item, path);
  }
  void Import(const std::filesystem::path& path) {
    dialogs.QueueFileName(path.string());
    form->Action("import")->trigger();
  }

  test::TempDataRoot root;
  test::TempDir io;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  std::unique_ptr<TMainForm> form;
  std::optional<TechniqueWindows> windows;
  TMlsProcess found;
};

TEST_F(InterchangeSession, ExportFrdAndWavThenImportThemBack) {
  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
  auto* mls = dynamic_cast<TMlsMainForm*>(form->TechniqueWindow(Technique::Mls));
  ASSERT_NE(mls, nullptr);
  MlsProcess().settings.edited.Size = 4096;
  MlsProcess().settings.edited.WindowStop = 4095;
  QTest::mouseClick(mls->Button("GoTB"), Qt::LeftButton);
  ASSERT_TRUE(test::MeasurementEnds(mls));
  const TCurveRecord measured = mls->FreqGraph()->MainInput;

  ExportData(3, io / "m.frd");
  ExportData(5, io / "m.wav");
  ExportData(4, io / "m.zma");  // a response is no impedance: refused, nothing written
  ASSERT_FALSE(dialogs.Messages().empty());
  EXPECT_NE(dialogs.Messages().back().text.find("a ZMA file holds an impedance"), std::string::npos)
      << dialogs.Messages().back().text;
  EXPECT_FALSE(std::filesystem::exists(io / "m.zma"));

  // The FRD holds the curve as drawn: a first-order low-pass at 1 kHz, 48 points an octave.
  const FrdTable frd = ReadFrdFile(io / "m.frd");
  EXPECT_GE(frd.points.size(), 10u * 48);
  for (const FrdPoint& p : frd.points) {
    if (p.freq < 50 || p.freq > 15000) continue;
    ASSERT_NEAR(p.value, test::CurveBetweenPoints(measured, p.freq), 0.01) << p.freq;
  }
  EXPECT_EQ(ReadWav(io / "m.wav").samples.at(0), MlsProcess().engine.arrays.impulse_re);

  // Back in as an overlay beside the measurement, within 0.01 dB at every exported point.
  Import(io / "m.frd");
  TAudioGraph* g = mls->FreqGraph();
  ASSERT_FALSE(g->Display[1].IsEmpty());
  EXPECT_TRUE(g->OverlayBox(1)->isChecked());
  EXPECT_EQ(g->Display[1].Shown, 1);
  EXPECT_EQ(g->MainInput, measured);
  for (std::size_t i = 0; i + 1 < frd.points.size(); ++i)
    ASSERT_NEAR(test::CurveBetweenPoints(g->Display[1], frd.points[i].freq), frd.points[i].value,
                0.01)
        << frd.points[i].freq;

  // The same file once more takes the next overlay; a ZMA is refused beside a response.
  Import(io / "m.frd");
  EXPECT_FALSE(g->Display[2].IsEmpty());
  const std::size_t messages = dialogs.Messages().size();
  WriteFrdFile(io / "other.zma", frd.points, "impedance");
  Import(io / "other.zma");
  ASSERT_EQ(dialogs.Messages().size(), messages + 1);
  EXPECT_NE(dialogs.Messages().back().text.find("A ZMA file holds an impedance"),
            std::string::npos);
  EXPECT_TRUE(g->Display[3].IsEmpty());

  // The WAV back in as the measurement: the same spectrum.
  MlsProcess().engine.arrays = TMlsArrays{};
  Import(io / "m.wav");
  ASSERT_TRUE(mls->HoldsMeasurement());
  EXPECT_EQ(MlsProcess().name_notes.Name, "m.wav");
  for (int i = 0; i < kCurvePoints; ++i)
    ASSERT_NEAR(g->MainInput.Points[i], measured.Points[i], 0.01) << i;
}

// A stereo WAV asks which channel holds the impulse response: the channel named is taken
// in (the file's second channel is its first inverted), a cancel takes nothing, and a
// channel the file lacks is refused with the count it has.
TEST_F(InterchangeSession, StereoWavTakesTheChannelTheUserNames) {
  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
  auto* mls = dynamic_cast<TMlsMainForm*>(form->TechniqueWindow(Technique::Mls));
  ASSERT_NE(mls, nullptr);
  const std::filesystem::path wav = std::filesystem::path(test::SourceDir()) /
                                    "tests/interchange/fixtures/pcm24_48000_stereo.wav";
  const struct {
    std::optional<std::string> answer;
    int channel;          // 0-based; -1: nothing taken in
    const char* refusal;  // the message that refuses it
  } cases[] = {{"1", 0, ""},
               {" 2 ", 1, ""},
               {std::nullopt, -1, ""},
               {"3", -1, "no channel 3 (the file has 2)"},
               {"left", -1, "no channel 0 (the file has 2)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(cancelled)"));
    MlsProcess().engine.arrays = TMlsArrays{};
    MlsProcess().engine.data_present = false;
    dialogs.Clear();
    dialogs.QueueText(c.answer);
    Import(wav);
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Messages().front().text,
              "pcm24_48000_stereo.wav holds 2 channels.\r\nThe impulse response of channel (1 "
              "... 2):");
    EXPECT_EQ(mls->HoldsMeasurement(), c.channel >= 0);
    if (c.channel >= 0) {
      EXPECT_EQ(MlsProcess().engine.arrays.impulse_re,
                MlsFromImpulse(ReadWav(wav), c.channel, "").doc.arrays.impulse_re);
    }
    if (*c.refusal) {
      ASSERT_EQ(dialogs.Messages().size(), 2u);
      EXPECT_NE(dialogs.Messages().back().text.find(c.refusal), std::string::npos)
          << dialogs.Messages().back().text;
    } else {
      EXPECT_EQ(dialogs.Messages().size(), 1u);
    }
  }
}

// The README's speaker measured as an impedance, exported as ZMA at 384 points an octave
// and given to the Thiele-Small window as File Data: the parameters of the measurement.
TEST_F(InterchangeSession, ZmaOfTheImpedanceGivesTheThieleSmallParameters) {
  const char* speaker = "speaker:re=6,le=0.5e-3,fs=50,qms=5,qes=0.5,vas=20,sd=0.0133";
  TsProcess() = TTSProcess{};
  CurrentVirtualLab()->SetDut(speaker);
  dialogs.QueueAnswer(MsgAnswer::Ok);
  form->Action("calibration")->trigger();
  auto* mls = dynamic_cast<TMlsMainForm*>(form->TechniqueWindow(Technique::Mls));
  ASSERT_NE(mls, nullptr);
  auto* unit = mls->findChild<QComboBox*>("UnitCB");
  unit->setCurrentIndex(unit->findText("Ohm"));
  emit unit->activated(unit->currentIndex());
  QTest::mouseClick(mls->Button("GoTB"), Qt::LeftButton);
  ASSERT_TRUE(test::MeasurementEnds(mls));
  ASSERT_TRUE(mls->ImpedanceMode());
  LastExportChoices().per_octave = 3;  // 384 points an octave
  ExportData(4, io / "w.zma");
  ASSERT_TRUE(std::filesystem::exists(io / "w.zma"));

  form->OpenTechnique(Technique::ThieleSmall);
  auto* ts = dynamic_cast<TTSMainForm*>(form->TechniqueWindow(Technique::ThieleSmall));
  ASSERT_NE(ts, nullptr);
  auto compute = [&](const char* source, std::optional<std::filesystem::path> file) {
    ts->DataCB()->setCurrentIndex(ts->DataCB()->findText(source));
    emit ts->DataCB()->activated(ts->DataCB()->currentIndex());
    if (file) dialogs.QueueFileName(file->string());
    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<TTSInputDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      const QString entries[] = {"Acme", "W130", "6"};
      for (int i = 0; i < 3; ++i) dlg->Edit(i)->setText(entries[i]);
      dlg->accept();
    });
    QTest::mouseClick(ts->Button("GoTB"), Qt::LeftButton);
    EXPECT_TRUE(ts->HoldsMeasurement());
    return TsProcess().doc.Main;
  };
  const std::size_t messages = dialogs.Messages().size();
  const TTSParams from_window = compute("Mls Data", std::nullopt);
  const TTSParams from_zma = compute("FileData", io / "w.zma");
  ASSERT_EQ(dialogs.Messages().size(), messages) << dialogs.Messages().back().text;
  EXPECT_EQ(dialogs.FileRequests().back().filter, "Impedance Files (*.mlsi *.sini *.zma)");
  const std::pair<const char*, float TTSParams::*> params[] = {{"Fs", &TTSParams::Fs},
                                                               {"Qms", &TTSParams::Qms},
                                                               {"Qes", &TTSParams::Qes},
                                                               {"Qts", &TTSParams::Qts}};
  for (const auto& [name, field] : params) {
    EXPECT_NEAR(from_zma.*field, from_window.*field, 0.002 * from_window.*field) << name;
    std::printf("[ session  ] %-4s window %.4f  zma %.4f\n", name, from_window.*field,
                from_zma.*field);
  }
  EXPECT_EQ(LabDutOf(TsProcess().doc.Comment), speaker);
}

}  // namespace
}  // namespace vorn
