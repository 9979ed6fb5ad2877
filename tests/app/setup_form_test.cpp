/*
 * Tests the setup window opened by File > Setup from a main window in the virtual lab. SetUp puts
 * a default setup, colour scheme 0 and line widths of 1 in place, and swaps the colour dialog for
 * a stub that records every preset it is given and answers with `next_colour`. Options queues the
 * checks to run inside the window's modal loop, then triggers the action. OK applies colours,
 * widths, company name and serial port to open windows and to the stored setup, and probes the
 * hardware only when the port changed. Cancel restores the setup byte for byte.
 */
#include "app/setup_form.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "app/main_form.h"
#include "app_test_support.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "graph/model/colour_scheme.h"
#include "hardware/box.h"
#include "hardware/run_mode.h"
#include "test_support.h"

namespace vorn {
namespace {

// The main window in the virtual lab with a recording MLS window, and the options window
// driven while it is modal.
class SetupFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
    // Known active colours and widths at the start make the later comparisons with ActiveColours
    // meaningful.
    ApplyColourScheme(InitialColourSets(), 0);
    ApplyLineWidths(1, 1);
    // An empty `next_colour` stands for the user cancelling the colour dialog.
    TSetupForm::SetColourChooser([this](std::uint32_t colour, const ColourDialogPreset& p) {
      presets.push_back({colour, p});
      return next_colour;
    });
  }
  void TearDown() override {
    // The main window goes first, while the stub chooser is still installed for anything it
    // closes.
    form.reset();
    TSetupForm::SetColourChooser(nullptr);
  }
  void Start(const std::string& backend = "sim") {
    form = std::make_unique<TMainForm>(HardwareStart{backend, ""});
    form->show();
  }
  // Opens File > Setup and runs `edit` on the window while it is shown.
  void Options(const std::function<void(TSetupForm&)>& edit) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<TSetupForm*>(QApplication::activeModalWidget());
      ASSERT_NE(w, nullptr);
      ran = true;
      edit(*w);
      // The form is rejected only if `edit` left it open, so the trigger below always returns.
      if (w->isVisible()) w->reject();
    });
    form->Action("setup")->trigger();
    // If the timer never found the form, `edit` never ran, and this check fails.
    EXPECT_TRUE(ran);
  }
  static void Press(TSetupForm& w, const char* name) { w.findChild<QPushButton*>(name)->click(); }

  test::TempDataRoot root;
  RecordingDialogs dialogs;
  ScopedDialogs scoped{dialogs};
  std::unique_ptr<TMainForm> form;
  // Registers a recording MLS window, which `mls` points at once the main window opens one.
  test::RecordingWindowSlot slot{Technique::Mls};
  test::RecordingWindow*& mls = slot.window;
  std::vector<std::pair<std::uint32_t, ColourDialogPreset>> presets;
  std::optional<std::uint32_t> next_colour;
};

TEST_F(SetupFormTest, OpensOnTheColoursWithTheStoredValues) {
  Start();
  // Set after the main window starts but before Options, so the form shows these values when it
  // opens.
  vorn::Setup().General.ActiveScheme = 3;
  vorn::Setup().General.PrintLineWidth = 2;
  vorn::Setup().General.CompanyName = "Acme Audio";
  Options([](TSetupForm& w) {
    EXPECT_EQ(w.windowTitle(), "VORN Setup");
    ASSERT_EQ(w.Tabs()->count(), 4);
    EXPECT_EQ(w.Tabs()->tabText(0), "Colors");
    EXPECT_EQ(w.Tabs()->tabText(1), "Lines");
    EXPECT_EQ(w.Tabs()->tabText(2), "Company Name");
    EXPECT_EQ(w.Tabs()->tabText(3), "Hardware");
    EXPECT_EQ(w.Tabs()->currentIndex(), 0);
    // Scheme 3 appears as "User2" in the combo.
    EXPECT_EQ(w.SchemeCombo()->currentText(), "User2");
    EXPECT_EQ(w.ScreenWidthCombo()->currentText(), "1");
    EXPECT_EQ(w.PrintWidthCombo()->currentText(), "2");
    EXPECT_EQ(w.CompanyEdit()->text(), "Acme Audio");
    // The virtual lab's box hangs on COM1, the only port there is.
    EXPECT_TRUE(w.PortButton(0)->isEnabled());
    EXPECT_TRUE(w.PortButton(0)->isChecked());
    EXPECT_FALSE(w.PortButton(1)->isEnabled());
    EXPECT_EQ(w.AudioDeviceBox()->currentText(), "VORN KT3906");
    w.SchemeCombo()->setCurrentIndex(0);
    // Switching the combo to "Default" repaints the panels at once.
    EXPECT_EQ(w.Panel(kSlotBackground)->property("colour").value<QColor>(), QColor(0, 0, 128));
  });
}

// However narrow the window is made, every tab's name shows whole: the window is never
// narrower than its row of tabs.
TEST_F(SetupFormTest, EveryTabNameShowsAtTheNarrowestWidth) {
  Start();
  Options([](TSetupForm& w) {
    // Asks for a 1-pixel width; the form's minimum width has to keep the whole tab row visible.
    w.resize(1, w.height());
    QApplication::processEvents();
    const QTabBar* bar = w.Tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
      SCOPED_TRACE(bar->tabText(i).toStdString());
      EXPECT_GE(bar->tabRect(i).left(), 0);
      EXPECT_LE(bar->tabRect(i).right(), bar->width());
      EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
    }
  });
}

TEST_F(SetupFormTest, AudioDeviceMissingSaysSo) {
  // With no hardware backend the audio device is reported missing and every port button is
  // disabled.
  Start("none");
  Options([](TSetupForm& w) {
    EXPECT_EQ(w.AudioDeviceBox()->currentText(), "VORN KT3906 NOT PRESENT");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(w.PortButton(i)->isEnabled());
  });
}

TEST_F(SetupFormTest, ColourPanelsDefaultButtonAndPresets) {
  Start();
  Options([this](TSetupForm& w) {
    // "Default" cannot be edited.
    w.SchemeCombo()->setCurrentIndex(0);
    // Clicking a panel in "Default" gives a warning and never opens the colour dialog.
    w.PanelClick(kSlotGrid);
    EXPECT_TRUE(presets.empty());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Default colors are not configurable!");
    EXPECT_EQ(dialogs.Messages()[0].caption, "WARNING");

    // A colour in "Printing", then "Default" there: the white and black page is back.
    w.SchemeCombo()->setCurrentIndex(1);
    next_colour = ColourFromRgb(0x123456);
    w.PanelClick(kSlotBackground);
    ASSERT_EQ(presets.size(), 1u);
    // Because the panel's colour is one of the dialog's basic colours, the dialog opens with it
    // already selected.
    EXPECT_TRUE(presets[0].second.as_current);  // white: a colour of the dialog's grid
    EXPECT_EQ(w.WorkingColours()[kSchemePrinting][kSlotBackground], ColourFromRgb(0x123456));
    EXPECT_EQ(w.Panel(kSlotBackground)->property("colour").value<QColor>(),
              QColor(0x12, 0x34, 0x56));
    // RGB 123456 opens the dialog with custom colour A set to it.
    next_colour.reset();  // Cancel changes nothing
    w.PanelClick(kSlotBackground);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_FALSE(presets[1].second.as_current);
    EXPECT_EQ(presets[1].second.custom_entry, "ColorA=563412");
    EXPECT_EQ(w.WorkingColours()[kSchemePrinting][kSlotBackground], ColourFromRgb(0x123456));
    // "Default" puts back the Printing scheme's own starting colours, not those of the "Default"
    // scheme.
    Press(w, "DefaultButton");
    EXPECT_EQ(w.WorkingColours()[kSchemePrinting], InitialColourSets()[kSchemePrinting]);
    EXPECT_EQ(w.Panel(kSlotBackground)->property("colour").value<QColor>(), QColor(Qt::white));

    // "Default" with User2 selected makes it a copy of "Default".
    w.SchemeCombo()->setCurrentIndex(3);
    EXPECT_EQ(w.Panel(kSlotBackground)->property("colour").value<QColor>(), QColor(Qt::black));
    Press(w, "DefaultButton");
    EXPECT_EQ(w.WorkingColours()[kSchemeUser2], InitialColourSets()[kSchemeDefault]);
    EXPECT_EQ(w.Panel(kSlotGrid)->property("colour").value<QColor>(), QColor(128, 128, 128));
  });
  // Cancelled: the table was never touched.
  EXPECT_EQ(vorn::Setup().ColourTable, InitialColourSets());
}

TEST_F(SetupFormTest, OkAppliesToEveryWindowAndSurvivesARestart) {
  Start();
  form->OpenTechnique(Technique::Mls);
  Options([this](TSetupForm& w) {
    // Combo index 2 is User1. Width combo index i means width i + 1, so indices 1 and 2 give
    // screen width 2 and print width 3.
    w.SchemeCombo()->setCurrentIndex(2);
    next_colour = ColourFromRgb(0x40C0FF);
    w.PanelClick(kSlotMainCurve);
    w.ScreenWidthCombo()->setCurrentIndex(1);
    w.PrintWidthCombo()->setCurrentIndex(2);
    w.CompanyEdit()->setText("Acme Audio");
    Press(w, "OkButton");
    // The port was left alone, so OK applies the changes without probing the hardware.
    EXPECT_FALSE(w.Probed());
  });
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(ActiveColours().Screen[kSlotMainCurve], ColourFromRgb(0x40C0FF));
  EXPECT_EQ(ActiveColours().Screen[kSlotBackground], 0u);  // User1 starts black
  EXPECT_EQ(ActiveColours().ScreenLineWidth, 2);
  EXPECT_EQ(ActiveColours().PrintLineWidth, 3);
  // Every open measurement window gets the new colours exactly once.
  EXPECT_EQ(mls->Calls(test::Op::Colors).size(), 1u);
  EXPECT_TRUE(BoxPresent());
  EXPECT_FALSE(NoHardware());

  form->close();
  form.reset();
  // The in-memory setup and colours are wiped, so the values checked after the restart can only
  // come from what OK saved in the data root.
  vorn::Setup() = SetupRecord{};
  ApplyColourScheme(InitialColourSets(), 0);
  Start();
  const GeneralSettings& g = vorn::Setup().General;
  EXPECT_EQ(g.ActiveScheme, 2);
  EXPECT_EQ(g.ScreenLineWidth, 2);
  EXPECT_EQ(g.PrintLineWidth, 3);
  EXPECT_EQ(g.CompanyName, "Acme Audio");
  EXPECT_EQ(ActiveColours().Screen[kSlotMainCurve], ColourFromRgb(0x40C0FF));
  EXPECT_EQ(ActiveColours().ScreenLineWidth, 2);
}

TEST_F(SetupFormTest, WidthsOnlyReapplyWithoutAProbe) {
  Start();
  form->OpenTechnique(Technique::Mls);
  Options([&](TSetupForm& w) {
    w.ScreenWidthCombo()->setCurrentIndex(2);
    Press(w, "OkButton");
    EXPECT_FALSE(w.Probed());
  });
  EXPECT_EQ(ActiveColours().ScreenLineWidth, 3);
  EXPECT_EQ(mls->Calls(test::Op::Colors).size(), 1u);
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(form->HardwareErrorCode(), 0);
}

TEST_F(SetupFormTest, APortWithoutTheBoxIsReportedAndTheBoxPortBringsItBack) {
  Start();
  Options([](TSetupForm& w) {
    // COM2 has no box in the virtual lab, so the probe fails and reports error code 2.
    w.PortButton(1)->setChecked(true);
    Press(w, "OkButton");
    EXPECT_TRUE(w.Probed());
  });
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Hardware is not present!\r\nError Code: 2");
  EXPECT_EQ(dialogs.Messages()[0].caption, "INFO");
  EXPECT_TRUE(NoHardware());
  // The chosen port is stored even though the probe failed.
  EXPECT_EQ(vorn::Setup().General.SerialPort, "COM2");
  Options([](TSetupForm& w) {
    EXPECT_EQ(w.AudioDeviceBox()->currentText(), "VORN KT3906");  // the audio is there
    w.PortButton(0)->setChecked(true);
    Press(w, "OkButton");
  });
  // A successful probe adds no message, so the count stays at one.
  EXPECT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_FALSE(NoHardware());
  EXPECT_TRUE(BoxPresent());
  EXPECT_EQ(form->HardwareErrorCode(), 0);

  // The port chosen last is the one of the next start (the virtual lab then puts its box
  // there).
  Options([](TSetupForm& w) {
    w.PortButton(2)->setChecked(true);
    Press(w, "OkButton");
  });
  // COM3 has no box in this session either, which adds a second message.
  EXPECT_EQ(dialogs.Messages().size(), 2u);
  form->close();
  form.reset();
  vorn::Setup() = SetupRecord{};
  Start();
  // After a restart the stored COM3 is used, and the virtual lab's box is found there.
  EXPECT_EQ(vorn::Setup().General.SerialPort, "COM3");
  EXPECT_EQ(form->HardwareErrorCode(), 0);
  Options([](TSetupForm& w) { EXPECT_TRUE(w.PortButton(2)->isChecked()); });
}

TEST_F(SetupFormTest, CancelRestoresEverything) {
  Start();
  vorn::Setup().General.CompanyName = "Before";
  // The encoded setup gives a byte-for-byte snapshot that Cancel must bring back exactly.
  const std::vector<std::uint8_t> before = EncodeSetup(vorn::Setup());
  const TActiveColours colours = ActiveColours();
  Options([this](TSetupForm& w) {
    w.SchemeCombo()->setCurrentIndex(4);
    next_colour = ColourFromRgb(0xFF0000);
    w.PanelClick(kSlotText);
    w.ScreenWidthCombo()->setCurrentIndex(2);
    w.CompanyEdit()->setText("After");
    w.PortButton(2)->setChecked(true);
    Press(w, "CancelButton");
  });
  EXPECT_EQ(EncodeSetup(vorn::Setup()), before);
  EXPECT_EQ(ActiveColours().Screen, colours.Screen);
  EXPECT_EQ(ActiveColours().ScreenLineWidth, colours.ScreenLineWidth);
  EXPECT_FALSE(NoHardware());
  EXPECT_TRUE(dialogs.Messages().empty());
}

}  // namespace
}  // namespace vorn
