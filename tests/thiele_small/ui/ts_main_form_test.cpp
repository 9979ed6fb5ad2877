// The T&S window and its input dialog: the dialog's checks and messages, the data sources
// and their messages, a computation from a file, the second measurement on the wrong side,
// save and reopen, and the report printed to a PDF file.
#include "thiele_small/ui/ts_main_form.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <vector>

#include "files/lab_notes.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "mls/mls_file.h"
#include "qt_test_support.h"
#include "sine/sine_file.h"
#include "test_support.h"
#include "thiele_small/ts_export.h"
#include "thiele_small/ts_report.h"
#include "thiele_small/ui/ts_input_dlg.h"
#include "ts_test_support.h"
#include "ui/graph_output.h"

namespace vorn {
namespace {

using test::OhmRecord;

// Answers the next input dialog with these entries (OK, or Cancel when `ok` is false) once
// the event loop runs inside its exec().
void AnswerInput(std::vector<QString> entries, bool ok = true) {
  // The zero-delay timer fires only when the event loop runs, and here that is inside the dialog's
  // exec(). So the answer must be queued before the call that opens the dialog. Entries fill edits
  // 0, 1, 2 in order, so a two-entry answer leaves any third edit as it was.
  QTimer::singleShot(0, [entries, ok] {
    // The dialog is found as the active modal widget. If another modal widget is on top, the cast
    // gives null and the assertion ends the lambda before anything is typed.
    auto* dlg = qobject_cast<TTSInputDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i)
      dlg->Edit(static_cast<int>(i))->setText(entries[i]);
    if (ok) {
      dlg->accept();
    } else {
      dlg->reject();
    }
  });
}

// The speaker (with `change` applied) measured in Ohm, saved as an MLS impedance file.
std::string SpeakerFile(const std::filesystem::path& dir, const std::string& name,
                        const std::function<void(SpeakerParams&)>& change = {}) {
  // Starts from the default speaker, so an empty `change` gives the same curve as SpeakerParams{}
  // used elsewhere in the tests.
  SpeakerParams p;
  if (change) change(p);
  const MlsDocument d = test::SpeakerMlsDocument(p, "bench 2");
  // Returns the saved file's path as text, ready to queue as a file dialog answer.
  return SaveMlsFile(dir / name, d).string();
}

// A window of another technique that shows a given curve.
class ShowingWindow : public MeasurementWindow {
 public:
  // The curve is fixed at construction; the window never measures, so only what it shows matters
  // to the T&S window.
  ShowingWindow(Technique t, ShownCurve shown) : t_(t), shown_(std::move(shown)) {}
  Technique Kind() const override { return t_; }
  void OpenFile(const std::string&) override {}
  void SaveFile(const std::string&) override {}
  void SetComment(const std::string&) override {}
  // The first flag of the shown curve decides whether this window counts as holding a measurement.
  bool HoldsMeasurement() const override { return shown_.has_results; }
  bool IsMeasuring() const override { return false; }
  std::vector<AnalysisCommand> AnalysisCommands() override { return {}; }
  ShownCurve CurveShown() const override { return shown_; }

 private:
  Technique t_;
  ShownCurve shown_;
};

class TsWindowTest : public test::TechniqueWindowTest<TTSMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    // The T&S process state is reached through TsProcess() and survives from one test to the next.
    // It is reset on both sides of every test so that no document or last folder carries over.
    TsProcess() = TTSProcess{};
  }
  void TearDown() override {
    TechniqueWindowTest::TearDown();
    TsProcess() = TTSProcess{};
    // The print test installs a chooser lambda that captures a local path by reference; clearing
    // it here keeps it from outliving that test.
    SetPrinterChooser({});
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    // Joining text and caption with " | " lets one vector comparison check both, and the order of
    // the messages, at once.
    for (const auto& m : dialogs.Messages()) out.push_back(m.text + " | " + m.caption);
    return out;
  }
  // A new computation with Re 6 from the file at `path`.
  void ComputeFromFile(TTSMainForm& w, const std::string& path, bool mse) {
    // The order matters: the MSE box is read during the computation, and both the file name and
    // the input answer must be queued before GoTBClick opens the input dialog and then the file
    // dialog.
    w.MSECheck()->setChecked(mse);
    dialogs.QueueFileName(path);
    AnswerInput({"Acme", "W130", "6"});
    w.GoTBClick();
  }
};

TEST_F(TsWindowTest, ToolbarCaptionAndTheSecondMeasurementWaitingForAComputation) {
  TTSMainForm& w = OpenWindow({700, 500});
  EXPECT_EQ(w.windowTitle(), "Thiele & Small Parameters");
  EXPECT_EQ(w.Button("DMTB")->toolTip(), "Added Mass");
  EXPECT_EQ(w.Button("DCTB")->toolTip(), "Known Volume");
  // Added Mass and Known Volume stay disabled until a first computation exists.
  EXPECT_FALSE(w.Button("DMTB")->isEnabled());
  EXPECT_FALSE(w.Button("DCTB")->isEnabled());
  EXPECT_EQ(w.DataCB()->toolTip(), "Data Selection");
  ASSERT_EQ(w.DataCB()->count(), 3);
  EXPECT_EQ(w.DataCB()->itemText(0), "FileData");
  EXPECT_EQ(w.DataCB()->itemText(1), "Sin Data");
  EXPECT_EQ(w.DataCB()->itemText(2), "Mls Data");
  EXPECT_EQ(w.MSECheck()->text(), "MSE");
  EXPECT_TRUE(w.Report()->isReadOnly());
  EXPECT_EQ(w.Report()->lineWrapMode(), QTextEdit::NoWrap);
  // Without results the report is the template with its placeholders.
  EXPECT_TRUE(w.ReportText().contains("0.0000"));
  // The window offers exactly one analysis command, "&Go" on key G.
  const auto go = w.AnalysisCommands();
  ASSERT_EQ(go.size(), 1u);
  EXPECT_EQ(go[0].text, "&Go");
  EXPECT_EQ(go[0].key, "G");
}

TEST_F(TsWindowTest, DialogWarnsForEntriesOutOfRangeAndStillCloses) {
  struct Case {
    TSInputMode mode;
    std::vector<QString> entries;
    bool warns;
    // A pointer to a member, so each case names the field its first number should land in.
    float TTSParams::*field;  // what the first number went into
    float stored;
  };
  // Re 0.1 passes and 0.05 warns. Non-numeric "six" warns and stores 0. A 0.5 mm diameter and a
  // 20000 g mass warn, yet each value is still stored. A 10000 mm diameter with 20 l passes.
  const Case cases[] = {
      {kTsInputNew, {"A", "B", "0.05"}, true, &TTSParams::Re, 0.05f},
      {kTsInputNew, {"A", "B", "0.1"}, false, &TTSParams::Re, 0.1f},
      {kTsInputNew, {"A", "B", "six"}, true, &TTSParams::Re, 0.0f},
      {kTsInputMass, {"0.5", "10"}, true, &TTSParams::Diameter, 0.5f},
      {kTsInputMass, {"130", "20000"}, true, &TTSParams::AddedMass, 20000.0f},
      {kTsInputMass, {"130", "10"}, false, &TTSParams::AddedMass, 10.0f},
      {kTsInputVolume, {"130", "0.05"}, true, &TTSParams::KnownVol, 0.05f},
      {kTsInputVolume, {"10000", "20"}, false, &TTSParams::KnownVol, 20.0f},
  };
  test::App();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.back().toStdString());
    // Cleared per case so that each case's messages are counted alone.
    dialogs.Clear();
    TTSParams main;
    TTSInputDlg dlg(c.mode, main);
    EXPECT_EQ(dlg.windowTitle(), "T&S Parametrs Input");
    AnswerInput(c.entries);
    // Even after the warning, the dialog closes as accepted.
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    if (c.warns) {
      EXPECT_EQ(Texts(), std::vector<std::string>{"Invalid Input Values | WARNING"});
    } else {
      EXPECT_TRUE(Texts().empty());
    }
    // Reads the case's chosen member of `main` through the pointer to member.
    EXPECT_EQ(main.*c.field, c.stored);
  }
}

TEST_F(TsWindowTest, DialogShowsTheEntriesOfItsMode) {
  test::App();
  TTSParams main;
  struct Case {
    TSInputMode mode;
    QString first, second, third;
  };
  for (const Case& c : {Case{kTsInputNew, "Manufacturer", "Model", "Re [Ohm]"},
                        Case{kTsInputMass, "Diameter [mm]", "Mass [g]", ""},
                        Case{kTsInputVolume, "Diameter [mm]", "Volume [l]", ""}}) {
    TTSInputDlg dlg(c.mode, main);
    // Shown first, because isVisible() is false for any child of a hidden window, and the third
    // edit's visibility is what is checked.
    dlg.show();
    EXPECT_EQ(dlg.Label(0)->text(), c.first);
    EXPECT_EQ(dlg.Label(1)->text(), c.second);
    // Only the new-computation mode shows a third entry (Re); the mass and volume modes hide it.
    EXPECT_EQ(dlg.Edit(2)->isVisible(), !c.third.isEmpty());
    if (!c.third.isEmpty()) {
      EXPECT_EQ(dlg.Label(2)->text(), c.third);
    }
  }
}

TEST_F(TsWindowTest, WindowSourcesWithoutAnImpedanceMagnitudeGiveTheirMessages) {
  TTSMainForm& w = OpenWindow({700, 500});
  // Magnitude of the simulated default speaker from 20 Hz to 22339.2 Hz, the curve that the other
  // window shows in the cases.
  const TCurveRecord ohm = OhmRecord(
      20.0f, 22339.2f, [](double f) { return std::abs(SpeakerImpedance(SpeakerParams{}, f)); });
  struct Case {
    const char* name;
    int source;
    std::optional<Technique> open;  // the window shown beside, if any
    ShownCurve shown;
    const char* message;
  };
  // The shown curve's flags are, as the case names read: results present, Ohm rather than a dB
  // unit, and magnitude rather than phase. Any one of them false gives the source's warning.
  const Case cases[] = {
      {"no MLS window", kTsMlsData, std::nullopt, {}, "No Impedance MLS data available"},
      {"no sinusoidal window",
       kTsSinData,
       std::nullopt,
       {},
       "No Impedance Sinusoidal data available"},
      {"MLS window empty",
       kTsMlsData,
       Technique::Mls,
       {false, true, true, ohm, ""},
       "No Impedance MLS data available"},
      {"MLS window in dBV",
       kTsMlsData,
       Technique::Mls,
       {true, false, true, ohm, ""},
       "No Impedance MLS data available"},
      {"MLS window shows the phase",
       kTsMlsData,
       Technique::Mls,
       {true, true, false, ohm, ""},
       "No Impedance MLS data available"},
      {"sinusoidal window in dBSPL",
       kTsSinData,
       Technique::Sinusoidal,
       {true, false, true, ohm, ""},
       "No Impedance Sinusoidal data available"},
      // An impedance in the other window is not this source's.
      {"Sin Data beside an MLS impedance",
       kTsSinData,
       Technique::Mls,
       {true, true, true, ohm, ""},
       "No Impedance Sinusoidal data available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.Clear();
    // Declared inside the loop, so each case's window is destroyed before the next case and no
    // case sees another's window.
    std::unique_ptr<ShowingWindow> other;
    if (c.open) {
      other = std::make_unique<ShowingWindow>(*c.open, c.shown);
      other->show();
    }
    w.DataCB()->setCurrentIndex(c.source);
    // The change handler is called as well as the list being set, so the source is taken up before
    // Go.
    w.DataCBChange(c.source);
    AnswerInput({"Acme", "W130", "6"});
    w.GoTBClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{std::string(c.message) + " | WARNING"});
    // A refused source leaves no measurement, so the second measurement stays unavailable.
    EXPECT_FALSE(w.HoldsMeasurement());
    EXPECT_FALSE(w.Button("DMTB")->isEnabled());
  }
}

TEST_F(TsWindowTest, WindowsImpedanceIsComputedWithItsOrigin) {
  TTSMainForm& w = OpenWindow({700, 500});
  const TCurveRecord ohm = OhmRecord(
      20.0f, 22339.2f, [](double f) { return std::abs(SpeakerImpedance(SpeakerParams{}, f)); });
  for (const auto& [source, technique] :
       {std::pair{kTsMlsData, Technique::Mls}, std::pair{kTsSinData, Technique::Sinusoidal}}) {
    SCOPED_TRACE(source);
    // Reset per source so that the second pass cannot pass on the first pass's result.
    TsProcess() = TTSProcess{};
    ShowingWindow other(technique,
                        {true, true, true, ohm, NotesOfMeasurement("", std::string("speaker"))});
    other.show();
    w.DataCBChange(source);
    AnswerInput({"Acme", "W130", "6"});
    w.GoTBClick();
    EXPECT_TRUE(dialogs.Messages().empty());
    ASSERT_TRUE(w.HoldsMeasurement());
    const TTSParams& m = TsProcess().doc.Main;
    EXPECT_NEAR(m.Fs, 50.0, 0.5);
    EXPECT_EQ(m.Manufacturer, "Acme");
    EXPECT_EQ(LabDutOf(TsProcess().doc.Comment), "speaker");
    // The origin panel shows where the shown curve came from, here the simulated bench.
    EXPECT_EQ(test::OriginPanelText(w), "VIRTUAL LAB: simulated");
  }
}

// Stepped-sine impedance files serve as the free-air and the second measurement.
TEST_F(TsWindowTest, SteppedSineFilesGiveTheDriversParameters) {
  TTSMainForm& w = OpenWindow({700, 500});
  // Saves a stepped-sine impedance measurement of the given speaker and returns its path.
  auto sine_file = [&](const char* name, const SpeakerParams& p) {
    return SaveSinFile(root / name, test::SpeakerSinMeasurement(p, "bench 3")).string();
  };
  const SpeakerParams p;
  const test::SpeakerTruth truth = test::Truth(p);
  ComputeFromFile(w, sine_file("free.sin", p), false);
  EXPECT_TRUE(dialogs.Messages().empty());
  ASSERT_TRUE(w.HoldsMeasurement());
  // Fs within 1 % of the simulated resonance, and Qts within 3 % of the value derived from the
  // same parameters.
  EXPECT_NEAR(TsProcess().doc.Main.Fs, p.fs, 0.01 * p.fs);
  EXPECT_NEAR(TsProcess().doc.Main.Qts, test::Qts(p), 0.03 * test::Qts(p));
  SpeakerParams mass = p;
  // The same driver with 10 of added mass; the dialog answer below gives that same mass.
  mass.mass = 10;
  dialogs.QueueFileName(sine_file("mass.sin", mass));
  // Diameter 130.13 mm and mass 10 g. The diameter is chosen to match the simulated driver, so Mms
  // and VAS can be compared with the truth within 5 %.
  AnswerInput({"130.13", "10"});
  w.DMTBClick();
  EXPECT_TRUE(dialogs.Messages().empty());
  // Mms is stored in grams and the truth in kilograms, hence the factor 1000.
  EXPECT_NEAR(TsProcess().doc.Main.Mms, truth.mms_kg * 1000.0, 0.05 * truth.mms_kg * 1000.0);
  EXPECT_NEAR(TsProcess().doc.Main.VAS, p.vas, 0.05 * p.vas);
}

TEST_F(TsWindowTest, FileComputationFillsTheReportAndWrongSideMassIsRefused) {
  TTSMainForm& w = OpenWindow({700, 500});
  const std::string free = SpeakerFile(root.path(), "free.mls");
  ComputeFromFile(w, free, true);
  // One file request only, with the impedance filter covering both MLS and sinusoidal impedance
  // files.
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs.FileRequests()[0].filter, "Impedance Files (*.mlsi *.sini)");
  EXPECT_TRUE(dialogs.Messages().empty());
  ASSERT_TRUE(w.HoldsMeasurement());
  EXPECT_TRUE(w.Button("DMTB")->isEnabled());
  EXPECT_TRUE(w.Button("DCTB")->isEnabled());
  const TTSParams m = TsProcess().doc.Main;
  EXPECT_NEAR(m.Fs, 50.0, 0.5);
  EXPECT_NEAR(m.Qts, test::Qts(SpeakerParams{}), 0.03 * test::Qts(SpeakerParams{}));
  // With MSE checked, the fit is marked as refined.
  EXPECT_TRUE(m.Fit.Refined);
  // The report shows the block as the report filler writes it.
  QTextEdit expected;
  // The expected text passes through a QTextEdit too, so both sides get Qt's same
  // HTML-to-plain-text conversion.
  expected.setHtml(QString::fromStdString(FillTsReport(LoadTsReportTemplate(), m, true)));
  EXPECT_EQ(w.ReportText(), expected.toPlainText());
  EXPECT_TRUE(w.ReportText().contains("Acme"));
  // The last folder is where the next file dialog starts.
  EXPECT_EQ(TsProcess().last_folder, root.path().string());

  // A "mass" curve whose resonance is higher than in free air.
  const std::string higher =
      SpeakerFile(root.path(), "higher.mls", [](SpeakerParams& p) { p.fs = 60; });
  dialogs.Clear();
  dialogs.QueueFileName(higher);
  AnswerInput({"130", "10"});
  w.DMTBClick();
  // Clear() emptied the requests, so index 0 is this second file dialog, which starts in the
  // remembered folder.
  EXPECT_EQ(dialogs.FileRequests()[0].directory, root.path().string());
  EXPECT_EQ(Texts(),
            std::vector<std::string>{"Fs with Delta Mass cannot be higher than without! | ERROR"});
  // The refusal leaves Mms as it was, but the entered added mass of 10 is already stored.
  EXPECT_EQ(TsProcess().doc.Main.Mms, m.Mms);
  EXPECT_EQ(TsProcess().doc.Main.AddedMass, 10.0f);

  // And a "box" curve whose resonance is lower.
  const std::string lower =
      SpeakerFile(root.path(), "lower.mls", [](SpeakerParams& p) { p.fs = 40; });
  dialogs.Clear();
  dialogs.QueueFileName(lower);
  AnswerInput({"130", "20"});
  w.DCTBClick();
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "Fs with Delta Compliance cannot be lower than without! | ERROR"});
  EXPECT_EQ(TsProcess().doc.Main.VAS, m.VAS);
}

TEST_F(TsWindowTest, KnownVolumeFromASecondFileGivesTheDriversVolume) {
  TTSMainForm& w = OpenWindow({700, 500});
  ComputeFromFile(w, SpeakerFile(root.path(), "free.mls"), true);
  // The same driver measured in a 20 l box.
  dialogs.QueueFileName(SpeakerFile(root.path(), "box.mls", [](SpeakerParams& p) { p.box = 20; }));
  AnswerInput({"130.13", "20"});
  w.DCTBClick();
  EXPECT_TRUE(dialogs.Messages().empty());
  const TTSParams& m = TsProcess().doc.Main;
  EXPECT_EQ(m.KnownVol, 20.0f);
  // The box's air stiffens the suspension, so the resonance in the box lies above free air.
  EXPECT_GT(m.FsKnownVol, m.Fs);
  EXPECT_NEAR(m.VAS, SpeakerParams{}.vas, 0.05 * SpeakerParams{}.vas);
  // The second block takes Re from the main block.
  EXPECT_EQ(TsProcess().doc.Second.Re, 6.0f);  // the second block takes the main block's Re
  // The report prints VAS with four decimals.
  EXPECT_TRUE(w.ReportText().contains(QString::number(m.VAS, 'f', 4)));
}

TEST_F(TsWindowTest, CancellingKeepsThePreviousParameters) {
  TTSMainForm& w = OpenWindow({700, 500});
  ComputeFromFile(w, SpeakerFile(root.path(), "free.mls"), false);
  const TTSParams before = TsProcess().doc.Main;
  const QString report = w.ReportText();
  // Cancel in the dialog, then cancel in the file dialog.
  AnswerInput({"Other", "X", "8"}, false);
  w.GoTBClick();
  AnswerInput({"Other", "X", "8"});
  w.GoTBClick();  // no file queued: the file dialog is cancelled
  // Neither cancellation touches the stored parameters, the report or the held measurement.
  EXPECT_TRUE(TsProcess().doc.Main == before);
  EXPECT_EQ(w.ReportText(), report);
  EXPECT_TRUE(w.HoldsMeasurement());
}

TEST_F(TsWindowTest, SavedFileReopensWithTheSameReport) {
  TTSMainForm& w = OpenWindow({700, 500});
  ComputeFromFile(w, SpeakerFile(root.path(), "free.mls"), true);
  dialogs.QueueFileName(
      SpeakerFile(root.path(), "mass.mls", [](SpeakerParams& p) { p.mass = 10; }));
  AnswerInput({"130", "10"});
  w.DMTBClick();
  ASSERT_TRUE(dialogs.Messages().empty());
  // The comment is set after the computation so that the save must carry it.
  w.SetComment("clamped in the jig");
  const QString report = w.ReportText();
  const auto sml = root / "w130.sml";
  w.SaveFile(sml.string());
  EXPECT_EQ(w.StatusFileText(), "Filename: w130.sml");
  // The saved file has a fixed size of 2700 bytes here; the truncation below cuts it to 2000.
  EXPECT_EQ(std::filesystem::file_size(sml), 2700u);

  const TSDocument saved = TsProcess().doc;
  // The process state is reset and the window closed, so the reopened window can only get its
  // parameters from the file.
  TsProcess() = TTSProcess{};
  w.close();
  TTSMainForm& again = OpenWindow({700, 500});
  EXPECT_FALSE(again.HoldsMeasurement());
  again.OpenFile(sml.string());
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(again.ReportText(), report);
  EXPECT_TRUE(TsProcess().doc.Main == saved.Main);
  EXPECT_EQ(TsProcess().doc.Comment, "clamped in the jig");
  // A reopened file with results enables the second-measurement buttons again.
  EXPECT_TRUE(again.Button("DMTB")->isEnabled());

  // A damaged file is refused with its reason; the parameters stay.
  std::filesystem::resize_file(sml, 2000);
  // Exactly one ERROR message, and the report still shows the previously loaded parameters.
  again.OpenFile(sml.string());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
  EXPECT_EQ(again.ReportText(), report);

  // The text export is the parameter list.
  const auto txt = root / "w130.txt";
  again.ExportText({txt.string(), 0, 0});
  const std::vector<std::uint8_t> exported = ReadFileBytes(txt);
  // The exported bytes equal TsExportText of the saved main block.
  EXPECT_EQ(std::string(exported.begin(), exported.end()), TsExportText(saved.Main));
}

TEST_F(TsWindowTest, ReportPrintsItselfToAPdfFile) {
  TTSMainForm& w = OpenWindow({700, 500});
  // MSE is off here; the report only needs results to print.
  ComputeFromFile(w, SpeakerFile(root.path(), "free.mls"), false);
  const auto pdf = root / "report.pdf";
  // The main window's print dialog chooses a PDF file, then the window prints.
  SetPrinterChooser([&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf.string()));
    p.setPageOrientation(QPageLayout::Portrait);
    return true;
  });
  // ChoosePrinter returns what the installed chooser returned, so this confirms that the PDF
  // settings were applied.
  ASSERT_TRUE(ChoosePrinter(&w));
  w.Print(true, false);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::vector<std::uint8_t> bytes = ReadFileBytes(pdf);
  ASSERT_GT(bytes.size(), 1000u);
  // A PDF file begins with "%PDF-", and a file over 1000 bytes shows that a page was actually
  // drawn.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("/Type /Page"), std::string::npos);
  // "/Type /Page" shows that a page object exists; the page tree's "/Count 1" shows that there is
  // exactly one.
  EXPECT_NE(text.find("/Count 1\n"), std::string::npos) << "the report fits on one page";
}

}  // namespace
}  // namespace vorn
