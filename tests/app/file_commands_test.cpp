// The main window's Import, Export Data, Export Graphics and Print commands, and Open's
// rules for the meter and the analyser, on recording windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/export_form.h"
#include "app/main_form.h"
#include "app/window_registry.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "test_support.h"
#include "ui/graph_output.h"

namespace vorn {
namespace {

// Fixture whose factories hand the form a recording window for MLS, FFT and the meter and keep in
// `made` the latest window made for each technique, so a test can open a window and then read the
// calls the form sent it.
class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    // Setup and the remembered export choices are reset first, because several tests check that a
    // choice carries from one export dialog to the next and would otherwise start from the
    // previous test's choices.
    vorn::Setup() = SetupRecord{};
    LastExportChoices() = {};
    for (Technique t : {Technique::Mls, Technique::Fft, Technique::MultiMeter}) {
      // `t` is captured by value; each call overwrites made[t], so Open returns the window from
      // the most recent OpenTechnique of that kind.
      RegisterMeasurementWindow(t, [this, t] {
        auto* w = new test::RecordingWindow(t);
        made[t] = w;
        return w;
      });
    }
    form = std::make_unique<TMainForm>(HardwareStart{"none", ""});
    form->show();
    form->activateWindow();
    // The shortcut tests send Shift+F3 and Alt+P to the form, so it has to be the active window
    // before any test body runs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void TearDown() override {
    // The printer chooser and the form are dropped before the factories are unregistered, so the
    // form and its windows go first.
    SetPrinterChooser({});
    form.reset();
    for (Technique t : {Technique::Mls, Technique::Fft, Technique::MultiMeter})
      UnregisterMeasurementWindow(t);
  }
  // made[t] default-inserts a null pointer, so if OpenTechnique made no window this returns null,
  // or the window from an earlier open of the same kind.
  test::RecordingWindow* Open(Technique t) {
    form->OpenTechnique(t);
    return made[t];
  }
  // Runs `command`; the export dialog it opens is handled by `answer`, which returns
  // whether to press Export.
  void WithExportForm(const char* action, const std::function<bool(TExportForm&)>& answer) {
    bool seen = false;
    // The zero-delay timer fires inside the modal loop that trigger starts, so the lambda runs
    // while the export form is the active modal widget; `seen` proves it ran.
    QTimer::singleShot(0, [&] {
      auto* f = qobject_cast<TExportForm*>(QApplication::activeModalWidget());
      ASSERT_NE(f, nullptr);
      seen = true;
      if (answer(*f))
        f->ExportButton->click();
      else
        f->CancelButton->click();
    });
    // trigger returns only after the export form and any file dialog it leads to are done, so the
    // checks that follow see the finished command.
    form->Action(action)->trigger();
    EXPECT_TRUE(seen);
  }

  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  std::unique_ptr<TMainForm> form;
  std::map<Technique, test::RecordingWindow*> made;
};

TEST_F(FileCommandsTest, ImportAsksForATextFileAndHandsThePathOver) {
  test::RecordingWindow* mls = Open(Technique::Mls);
  dialogs.QueueFileName("/ref/curves/speaker.txt");
  QTest::keyClick(form.get(), Qt::Key_F3, Qt::ShiftModifier);
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  const FileDialogRequest& r = dialogs.FileRequests()[0];
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.filter,
            "Text files (*.txt);;FRD files (*.frd);;ZMA files (*.zma);;WAV impulse responses "
            "(*.wav)");
  EXPECT_EQ(r.default_ext, "txt");
  EXPECT_EQ(r.file_name, "");
  ASSERT_EQ(mls->Calls(test::Op::Import).size(), 1u);
  EXPECT_EQ(mls->Calls(test::Op::Import)[0].path, "/ref/curves/speaker.txt");
  // Cancel sends nothing; the folder was remembered from the accepted one.
  form->Action("import")->trigger();
  // The second request opens in /ref/curves, the folder of the path accepted the first time.
  EXPECT_EQ(dialogs.FileRequests()[1].directory, "/ref/curves");
  EXPECT_EQ(mls->Calls(test::Op::Import).size(), 1u);
  // The meter imports nothing: no dialog.
  Open(Technique::MultiMeter);
  form->Action("import")->trigger();
  // Still two requests: with the meter active, Import asks for no file at all.
  EXPECT_EQ(dialogs.FileRequests().size(), 2u);
}

TEST_F(FileCommandsTest, ExportDataKeepsThePointCountAcrossWindows) {
  test::RecordingWindow* mls = Open(Technique::Mls);
  WithExportForm("export_data", [](TExportForm& f) {
    EXPECT_EQ(f.windowTitle(), "Export Data To ASCII File");
    EXPECT_EQ(f.DataCB->count(), 7);
    EXPECT_EQ(f.DataCB->currentIndex(), 0);
    EXPECT_TRUE(f.OctaveCB->isVisible());
    EXPECT_FALSE(f.PerOctaveCB->isVisible());
    EXPECT_FALSE(f.BWCB->isVisible());
    f.DataCB->setCurrentIndex(1);  // the point counts go with the first item only
    EXPECT_FALSE(f.OctaveCB->isVisible());
    f.DataCB->setCurrentIndex(0);
    f.OctaveCB->setCurrentIndex(2);
    return true;
  });
  // The save dialog was cancelled: nothing exported, but the choice is kept.
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs.FileRequests()[0].title, "Save As");
  EXPECT_EQ(dialogs.FileRequests()[0].filter, "Text files (*.txt);;CSV files (*.csv)");
  EXPECT_TRUE(mls->Calls(test::Op::ExportText).empty());

  test::RecordingWindow* fft = Open(Technique::Fft);
  dialogs.QueueFileName("/out/spectrum.txt");
  WithExportForm("export_data", [](TExportForm& f) {
    EXPECT_EQ(f.DataCB->count(), 4);
    EXPECT_FALSE(f.OctaveCB->isVisible());  // only the MLS window offers point counts
    EXPECT_EQ(f.OctaveCB->currentIndex(), 2);
    f.DataCB->setCurrentIndex(3);
    return true;
  });
  ASSERT_EQ(fft->Calls(test::Op::ExportText).size(), 1u);
  EXPECT_EQ(fft->Calls(test::Op::ExportText)[0].path, "/out/spectrum.txt");
  EXPECT_EQ(fft->Calls(test::Op::ExportText)[0].choice, 3);
  // `sub` is 2, the point-count index chosen in the MLS window, sent although the FFT dialog hides
  // that box.
  EXPECT_EQ(fft->Calls(test::Op::ExportText)[0].sub, 2);

  // Cancel in the export dialog ends the command before any file dialog.
  WithExportForm("export_data", [](TExportForm&) { return false; });
  // Still two file requests, so the Cancel branch never reached Save As.
  EXPECT_EQ(dialogs.FileRequests().size(), 2u);
}

// The items after the text ones write other tools' formats: each asks for its own kind of
// file, and FRD and ZMA take a density and "as displayed", kept for the next time.
TEST_F(FileCommandsTest, ExportDataFileItemsAskForTheirOwnKindOfFile) {
  // Each case gives the dialog item, its expected text, the file filter and extension asked for,
  // and whether the density and "as displayed" boxes show.
  test::RecordingWindow* mls = Open(Technique::Mls);
  struct Case {
    int item;
    const char* name;
    const char* filter;
    const char* ext;
    bool density;
  };
  const Case cases[] = {
      {3, "FRD Response File", "FRD files (*.frd)", "frd", true},
      {4, "ZMA Impedance File", "ZMA files (*.zma)", "zma", true},
      {5, "WAV Impulse Response", "WAV files (*.wav)", "wav", false},
      {6, "WAV Gated Impulse Response", "WAV files (*.wav)", "wav", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.QueueFileName(std::string("/out/m.") + c.ext);
    WithExportForm("export_data", [&](TExportForm& f) {
      f.DataCB->setCurrentIndex(c.item);
      EXPECT_EQ(f.DataCB->currentText().toStdString(), c.name);
      EXPECT_FALSE(f.OctaveCB->isVisible());
      EXPECT_EQ(f.PerOctaveCB->isVisible(), c.density);
      EXPECT_EQ(f.DisplayedCB->isVisible(), c.density);
      if (c.density) {
        // Index 2 is the 192 per octave entry, as per_octave == 192 below shows, so the ZMA text
        // holds whether it is ZMA's own default or the choice kept from the FRD pass.
        EXPECT_EQ(f.PerOctaveCB->currentText(), c.item == 3 ? "48 pts./octave" : "192 pts./octave");
        f.PerOctaveCB->setCurrentIndex(2);
        f.DisplayedCB->setChecked(true);
      }
      return true;
    });
    EXPECT_EQ(dialogs.FileRequests().back().filter, c.filter);
    EXPECT_EQ(dialogs.FileRequests().back().default_ext, c.ext);
    const auto calls = mls->Calls(test::Op::ExportText);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().path, std::string("/out/m.") + c.ext);
    EXPECT_EQ(calls.back().choice, c.item);
    // The WAV items hide the density and "as displayed" boxes, yet still send 192 and true, the
    // values kept from the FRD and ZMA passes.
    EXPECT_EQ(calls.back().per_octave, 192);
    EXPECT_TRUE(calls.back().flag);
  }
}

TEST_F(FileCommandsTest, ExportGraphicsOfTwoGraphsAsksTwiceAndSendsWhatWasAccepted) {
  test::RecordingWindow* fft = Open(Technique::Fft);
  fft->graphs = 2;
  dialogs.QueueFileName(std::nullopt);
  dialogs.QueueFileName("/pics/b.bmp");
  WithExportForm("export_graphics", [](TExportForm& f) {
    EXPECT_EQ(f.windowTitle(), "Export Graphic File");
    EXPECT_EQ(f.DataCB->itemText(0), "EMF - Enhanced Metafile");
    EXPECT_EQ(f.DataCB->itemText(1), "BMP - Bitmap");
    EXPECT_FALSE(f.OctaveCB->isVisible());
    // EMF is the first item and starts chosen; the black-and-white box shows only for BMP.
    EXPECT_FALSE(f.BWCB->isVisible());  // EMF chosen
    f.DataCB->setCurrentIndex(1);
    EXPECT_TRUE(f.BWCB->isVisible());
    f.BWCB->setChecked(true);
    return true;
  });
  ASSERT_EQ(dialogs.FileRequests().size(), 2u);
  EXPECT_EQ(dialogs.FileRequests()[0].title, "Graph 1 Save As");
  EXPECT_EQ(dialogs.FileRequests()[1].title, "Graph 2 Save As");
  EXPECT_EQ(dialogs.FileRequests()[1].filter, "Bitmap Files (*.bmp)");
  EXPECT_EQ(dialogs.FileRequests()[1].default_ext, "bmp");
  ASSERT_EQ(fft->Calls(test::Op::Picture).size(), 1u);
  const test::RecordingWindow::Received sent = fft->Calls(test::Op::Picture)[0];
  // Graph 1's dialog got no name, so its path is empty while graph 2's accepted path is still sent
  // in the same single call.
  EXPECT_EQ(sent.path, "");
  EXPECT_EQ(sent.path2, "/pics/b.bmp");
  EXPECT_EQ(sent.choice, 1);
  EXPECT_TRUE(sent.flag);

  // One graph: one dialog titled "Save As", the last format and flag offered again.
  test::RecordingWindow* mls = Open(Technique::Mls);
  dialogs.QueueFileName("/pics/one.bmp");
  WithExportForm("export_graphics", [](TExportForm& f) {
    // The format and black-and-white flag chosen for the FFT window are offered again here.
    EXPECT_EQ(f.DataCB->currentIndex(), 1);
    EXPECT_TRUE(f.BWCB->isChecked());
    return true;
  });
  EXPECT_EQ(dialogs.FileRequests()[2].title, "Save As");
  ASSERT_EQ(mls->Calls(test::Op::Picture).size(), 1u);
  EXPECT_EQ(mls->Calls(test::Op::Picture)[0].path, "/pics/one.bmp");
  // The meter has no graph to export.
  Open(Technique::MultiMeter);
  form->Action("export_graphics")->trigger();
  // Still three requests: with the meter active, Export Graphics opens neither form nor file
  // dialog.
  EXPECT_EQ(dialogs.FileRequests().size(), 3u);
}

TEST_F(FileCommandsTest, PrintAsksForEachOfTwoGraphsThenThePrinter) {
  int printer_dialogs = 0;
  bool accept = true;
  // Counts printer dialogs and answers OK or Cancel from `accept`, which the test flips between
  // runs.
  SetPrinterChooser([&](QPrinter&) {
    ++printer_dialogs;
    return accept;
  });
  test::RecordingWindow* fft = Open(Technique::Fft);
  fft->graphs = 2;
  dialogs.QueueAnswer(MsgAnswer::No);
  dialogs.QueueAnswer(MsgAnswer::Yes);
  QTest::keyClick(form.get(), Qt::Key_P, Qt::AltModifier);
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Print Graph 1?");
  EXPECT_EQ(dialogs.Messages()[1].text, "Print Graph 2?");
  EXPECT_EQ(dialogs.Messages()[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(printer_dialogs, 1);
  ASSERT_EQ(fft->Calls(test::Op::Print).size(), 1u);
  // flag and flag2 carry the answers for graph 1 (No) and graph 2 (Yes).
  EXPECT_FALSE(fft->Calls(test::Op::Print)[0].flag);
  EXPECT_TRUE(fft->Calls(test::Op::Print)[0].flag2);
  // Both No: nothing, not even the printer dialog.
  dialogs.QueueAnswer(MsgAnswer::No);
  dialogs.QueueAnswer(MsgAnswer::No);
  form->Action("print")->trigger();
  // Still one printer dialog: with both answers No the chooser is never shown.
  EXPECT_EQ(printer_dialogs, 1);
  // One graph: the printer dialog only; Cancel sends nothing.
  test::RecordingWindow* mls = Open(Technique::Mls);
  accept = false;
  form->Action("print")->trigger();
  // A one-graph window asks no question and goes straight to the printer dialog, which returns
  // Cancel here.
  EXPECT_EQ(printer_dialogs, 2);
  EXPECT_TRUE(mls->Calls(test::Op::Print).empty());
  accept = true;
  form->Action("print")->trigger();
  ASSERT_EQ(mls->Calls(test::Op::Print).size(), 1u);
  EXPECT_TRUE(mls->Calls(test::Op::Print)[0].flag);
  // Four messages in all: the two pairs asked for the FFT window; neither MLS print asked
  // anything.
  EXPECT_EQ(dialogs.Messages().size(), 4u);
}

TEST_F(FileCommandsTest, OpenWithTheMeterActiveWhileAnAnalyserExistsDoesNothing) {
  Open(Technique::Fft);
  Open(Technique::MultiMeter);
  ASSERT_EQ(form->ActiveMeasurement()->Kind(), Technique::MultiMeter);
  form->Action("open")->trigger();
  form->Action("saveas")->trigger();
  // Neither Open nor Save As reached a file dialog while the meter was active over an analyser.
  EXPECT_TRUE(dialogs.FileRequests().empty());
}

}  // namespace
}  // namespace vorn
