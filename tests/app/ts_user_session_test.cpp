// A user's session with the T&S window in the virtual lab: the speaker's impedance measured
// in the MLS window, the parameters computed from it, the added mass measured into a second
// file, the result saved, opened again and printed to a PDF file; and the impedance swept in
// the sinusoidal window taken by "Sin Data".
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>

#include "app/main_form.h"
#include "app_test_support.h"
#include "files/lab_notes.h"
#include "files/record_io.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "hardware/virtual_lab.h"
#include "mls/ui/mls_main_form.h"
#include "program_session.h"
#include "sine/ui/sin_main_form.h"
#include "test_support.h"
#include "thiele_small/ts_file.h"
#include "thiele_small/ui/ts_input_dlg.h"
#include "thiele_small/ui/ts_main_form.h"
#include "ui/graph_output.h"

namespace vorn {
namespace {

// The README's speaker.
constexpr char kSpeaker[] = "speaker:re=6,le=0.5e-3,fs=50,qms=5,qes=0.5,vas=20,sd=0.0133";

// Answers the next parameter dialog with these entries and OK.
void AnswerInput(std::vector<QString> entries) {
  QTimer::singleShot(0, [entries] {
    auto* dlg = qobject_cast<TTSInputDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i)
      dlg->Edit(static_cast<int>(i))->setText(entries[i]);
    dlg->accept();
  });
}

void Click(QToolButton* b) {
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

void Choose(QComboBox* cb, const QString& item) {
  const int i = cb->findText(item);
  ASSERT_GE(i, 0) << item.toStdString();
  cb->setCurrentIndex(i);
  emit cb->activated(i);
}

void ExpectWithin(const char* name, double got, double want, double tolerance) {
  EXPECT_NEAR(got, want, tolerance * want) << name;
  std::printf("[ session  ] %-4s %.4f (true %.4f, %+.2f %%)\n", name, got, want,
              100.0 * (got / want - 1.0));
}

class TsUserSession : public test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    found_mls = MlsProcess();
    found_sin = SinProcess();
    SinProcess() = TSinEngine{};
    TsProcess() = TTSProcess{};
  }
  void TearDown() override {
    ProgramSession::TearDown();
    MlsProcess() = found_mls;
    SinProcess() = found_sin;
    TsProcess() = TTSProcess{};
    SetPrinterChooser({});
  }

  // `vorn --home ROOT --backend sim --dut <speaker>`.
  void StartProgram() { ProgramSession::StartProgram(kSpeaker); }
  void Activate(QWidget* w) {
    form->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    ASSERT_EQ(form->ActiveMeasurement(), w);
  }
  // One impedance measurement in the MLS window.
  void Measure(TMlsMainForm* mls) {
    Activate(mls);
    Click(mls->Button("GoTB"));
    ASSERT_TRUE(test::MeasurementEnds(mls));
    ASSERT_TRUE(mls->ImpedanceMode());
  }

  // A new computation (Re 6, refined) from `source`, checked against the speaker's own
  // parameters: Fs within 1 %, the quality factors within 3 %.
  void ComputeFreeAir(TTSMainForm* ts, const QString& source) {
    const SpeakerParams truth;
    Choose(ts->DataCB(), source);
    ts->MSECheck()->setChecked(true);
    AnswerInput({"Acme", "W130", "6"});
    Click(ts->Button("GoTB"));
    ASSERT_TRUE(dialogs.Messages().empty()) << dialogs.Messages()[0].text;
    ASSERT_TRUE(ts->HoldsMeasurement());
    const TTSParams& free = TsProcess().doc.Main;
    ExpectWithin("Fs", free.Fs, truth.fs, 0.01);
    ExpectWithin("Qms", free.Qms, truth.qms, 0.03);
    ExpectWithin("Qes", free.Qes, truth.qes, 0.03);
    ExpectWithin("Qts", free.Qts, 1.0 / (1.0 / truth.qms + 1.0 / truth.qes), 0.03);
    // Simulated parameters say so.
    EXPECT_EQ(LabDutOf(TsProcess().doc.Comment), kSpeaker);
  }

  TMlsProcess found_mls;
  TSinEngine found_sin;
};

TEST_F(TsUserSession, MeasureComputeAddMassSaveReopenAndPrint) {
  StartProgram();
  const SpeakerParams truth;
  const double cms = (truth.vas / 1000.0) / (1.18 * 344.0 * 344.0 * truth.sd * truth.sd);
  const double mms = 1.0 / (std::pow(2.0 * std::numbers::pi * truth.fs, 2) * cms);
  const double diameter = std::sqrt(4.0 * truth.sd / std::numbers::pi) * 1000.0;

  // The MLS calibration first (the box's loops, the speaker stays connected), then the
  // speaker's impedance.
  dialogs.QueueAnswer(MsgAnswer::Ok);
  form->Action("calibration")->trigger();
  auto* mls = dynamic_cast<TMlsMainForm*>(form->TechniqueWindow(Technique::Mls));
  ASSERT_NE(mls, nullptr);
  Choose(mls->findChild<QComboBox*>("UnitCB"), "Ohm");
  Measure(mls);
  dialogs.Clear();

  // The T&S window from the Analysis menu; the parameters from the MLS window's curve.
  QAction* open_ts = form->Action("technique_speaker");
  ASSERT_NE(open_ts, nullptr);
  EXPECT_EQ(open_ts->text(), "T&&S Parameters");
  open_ts->trigger();
  auto* ts = dynamic_cast<TTSMainForm*>(form->TechniqueWindow(Technique::ThieleSmall));
  ASSERT_NE(ts, nullptr);
  EXPECT_EQ(form->ActiveMeasurement(), ts);
  EXPECT_FALSE(ts->Button("DMTB")->isEnabled());
  ComputeFreeAir(ts, "Mls Data");
  EXPECT_TRUE(ts->ReportText().contains("W130"));

  // 10 g on the cone, measured and saved as an impedance file from the MLS window.
  CurrentVirtualLab()->SetDut(std::string(kSpeaker) + ",mass=10");
  Measure(mls);
  const auto mass_file = root / "mass10.mlsi";
  dialogs.QueueFileName(mass_file.string());
  form->Action("saveas")->trigger();
  ASSERT_TRUE(std::filesystem::exists(mass_file));

  // The added mass from that file.
  Activate(ts);
  Choose(ts->DataCB(), "FileData");
  dialogs.QueueFileName(mass_file.string());
  AnswerInput({QString::number(diameter, 'f', 2), "10"});
  Click(ts->Button("DMTB"));
  ASSERT_TRUE(dialogs.Messages().empty()) << dialogs.Messages()[0].text;
  const TTSParams& m = TsProcess().doc.Main;
  EXPECT_EQ(m.AddedMass, 10.0f);
  ExpectWithin("Mms", m.Mms, mms * 1000.0, 0.05);
  ExpectWithin("Cms", m.Cms, cms * 1000.0, 0.05);
  ExpectWithin("VAS", m.VAS, truth.vas, 0.05);
  const QString report = ts->ReportText();

  // Saved from the main window's Save As.
  const auto sml = root / "w130.sml";
  dialogs.QueueFileName(sml.string());
  form->Action("saveas")->trigger();
  ASSERT_TRUE(std::filesystem::exists(sml));
  ASSERT_EQ(dialogs.FileRequests().back().filter, "T&S Parameters files (*.sml)");
  const TSDocument saved = TsProcess().doc;

  // Closed; what a later run knows of the parameters is the file, opened from the main
  // window's Open.
  QPointer<QWidget> sub = ts->parentWidget();
  sub->close();
  QTRY_VERIFY(form->TechniqueWindow(Technique::ThieleSmall) == nullptr);
  TsProcess() = TTSProcess{};
  dialogs.QueueFileName(sml.string());
  form->Action("open")->trigger();
  ts = dynamic_cast<TTSMainForm*>(form->TechniqueWindow(Technique::ThieleSmall));
  ASSERT_NE(ts, nullptr);
  EXPECT_EQ(ts->ReportText(), report);
  EXPECT_TRUE(TsProcess().doc.Main == saved.Main);
  EXPECT_EQ(ts->StatusFileText(), "Filename: w130.sml");
  EXPECT_EQ(dialogs.Messages().size(), 0u);

  // Printed from the main window; the print dialog's choice is a PDF file.
  const auto pdf = root / "w130.pdf";
  SetPrinterChooser([&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf.string()));
    return true;
  });
  ASSERT_EQ(form->ActiveMeasurement(), ts);
  ASSERT_TRUE(form->Action("print")->isEnabled());
  form->Action("print")->trigger();
  const std::vector<std::uint8_t> bytes = ReadFileBytes(pdf);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
}

// The speaker's impedance swept in the sinusoidal window and taken from it by "Sin Data".
TEST_F(TsUserSession, ParametersFromTheSinusoidalWindowsImpedance) {
  StartProgram();
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  auto* sin = dynamic_cast<TSinMainForm*>(form->TechniqueWindow(Technique::Sinusoidal));
  ASSERT_NE(sin, nullptr);
  sin->RunCalibration();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  Activate(sin);
  // 1/24 octave from 10 Hz to 2 kHz: the resonance, the fit range and the coil's rise.
  TSinSettings& s = SinProcess().edited;
  s.FreqMin = 10.0f;
  s.FreqMax = 2000.0f;
  s.Resolution = 3;
  Choose(sin->Combo("UnitCB"), "Ohm");
  Click(sin->Button("GoTB"));
  ASSERT_TRUE(test::MeasurementEnds(sin));
  ASSERT_TRUE(sin->HoldsMeasurement());
  ASSERT_TRUE(sin->ImpedanceMode());
  dialogs.Clear();

  form->Action("technique_speaker")->trigger();
  auto* ts = dynamic_cast<TTSMainForm*>(form->TechniqueWindow(Technique::ThieleSmall));
  ASSERT_NE(ts, nullptr);
  // The stepped sine leaves the curve a little off next to the resonance (its steps are
  // analysed before a resonance this sharp has quite settled), which the refinement's
  // circuit fit over the whole range evens out.
  ComputeFreeAir(ts, "Sin Data");

  // Showing the phase, the window offers no impedance.
  Activate(sin);
  Click(sin->Button("PhTB"));
  Activate(ts);
  AnswerInput({"Acme", "W130", "6"});
  Click(ts->Button("GoTB"));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "No Impedance Sinusoidal data available");
}

}  // namespace
}  // namespace vorn
