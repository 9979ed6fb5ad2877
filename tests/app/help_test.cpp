/*
 * Checks the help system from the built manual to the main window. The first test reads the built
 * help table and the manual PDF: each listed context must open a page of its own whose first line
 * is the expected heading. The fixture tests seed the help files into a temporary data root and
 * drive the main form's help actions, F1 in a modal dialog, and missing files. Headings come from
 * poppler's `pdftotext` through `PageText` and `FirstLine`.
 */
#include "app/help_form.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <set>

#include "app/autosave_dlg.h"
#include "app/main_form.h"
#include "app/window_registry.h"
#include "app_test_support.h"
#include "build_paths.h"
#include "files/help_table.h"
#include "files/setup_file.h"
#include "files/user_dialogs.h"
#include "test_support.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The built help directory, fixed once at static initialisation and shared by the tests that read
// the built files directly.
const fs::path kBuiltHelp = test::BuiltHelpDir();

// The text of one page of a PDF, as poppler extracts it.
std::string PageText(const fs::path& pdf, int page) {
  // `-f` and `-l` name the same page, so only that page is extracted. `-layout` keeps the printed
  // line order, and the trailing `-` sends the text to stdout while stderr is discarded.
  const std::string cmd = "pdftotext -layout -f " + std::to_string(page) + " -l " +
                          std::to_string(page) + " '" + pdf.string() + "' - 2>/dev/null";
  std::string out;
  // If `popen` fails the result stays empty, so a heading comparison fails instead of the test
  // crashing.
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    // Reads in 4096-byte chunks until `fread` returns 0, which covers both end of output and a
    // read error.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Returns the page's first non-blank line with trailing spaces cut, or an empty string for blank
// text. For example, "\f  The main window   \n..." gives "The main window".
std::string FirstLine(const std::string& text) {
  std::size_t a = text.find_first_not_of(" \n\f");
  if (a == std::string::npos) return {};
  // With no newline after `a`, `b` is npos and `substr` takes the rest of the text.
  std::size_t b = text.find('\n', a);
  std::string line = text.substr(a, b - a);
  // Cannot erase the whole line, because `a` points at a character that is not a space.
  line.erase(line.find_last_not_of(' ') + 1);
  // The typeset ligatures fi and fl read back as single characters.
  for (const auto& [lig, plain] :
       {std::pair<std::string, std::string>{"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}}) {
    // Each search restarts from the beginning, so every occurrence is replaced. The 3 is the byte
    // length of each ligature literal.
    for (std::size_t at; (at = line.find(lig)) != std::string::npos;) line.replace(at, 3, plain);
  }
  return line;
}

// Every help context the program uses, and the heading of the page it must open.
TEST(Manual, EveryHelpContextOpensThePageOfItsWindow) {
  // The table must exist and have exactly this size before any page lookup is trusted.
  const std::optional<HelpTable> table = ReadHelpTable(kBuiltHelp / "helppci.tab");
  ASSERT_TRUE(table);
  ASSERT_EQ(fs::file_size(kBuiltHelp / "helppci.tab"), 4008u);
  const std::pair<int, const char*> contexts[] = {
      {1, "The main window"},
      {5300, "Getting started"},
      {10, "VORNwin User's Manual"},
      {5200, "The help window"},
      {5400, "External hardware"},
      {5350, "Microphone settings"},
      {6300, "Options"},
      {6100, "Autosave"},
      {6200, "Export"},
      {8000, "The Multi-Meter"},
      {9000, "The FFT window"},
      {9200, "FFT settings"},
      {10000, "The MLS window"},
      {10100, "MLS settings"},
      {10200, "MLS processing tools"},
      {11000, "The sinusoidal window"},
      {11100, "Sinusoidal settings"},
      {11200, "Sinusoidal processing tools"},
      {12000, "The waterfall window"},
      {12100, "Waterfall settings"},
      {13000, "The T&S window"},
      {14000, "The Log Sweep window"},
      {14100, "Log Sweep settings"},
      {18000, "Understand the basic connections"},
      {18100, "Connect a microphone"},
      {18200, "Connect the amplifier and switch box"},
      {18300, "Understand the measurement display"},
      {18400, "Measure frequency response"},
      {18500, "Program an MLS process"},
      {18600, "Measure impedance"},
      {18700, "Evaluate T&S parameters"},
      {18800, "Connect a turntable"},
      {18900, "Measure polar response"},
  };
  // Collects the pages so the size check below proves that no two contexts share a page.
  std::set<int> pages;
  for (const auto& [key, heading] : contexts) {
    const int page = HelpPage(*table, key);
    EXPECT_EQ(FirstLine(PageText(kBuiltHelp / "vornmanpci.pdf", page)), heading)
        << "context " << key << " page " << page;
    pages.insert(page);
  }
  EXPECT_EQ(pages.size(), std::size(contexts));  // each its own page
  // A context without a page of its own: its window's chapter.
  EXPECT_EQ(HelpPage(*table, 10150), HelpPage(*table, 10000));
  // A key the table does not know falls back to page 1.
  EXPECT_EQ(HelpPage(*table, 77777), 1);
}

// Each test starts from a fresh setup record and freshly seeded help files, with MLS windows built
// as recording windows and a main form with no hardware. `TearDown` destroys the form before
// unregistering the MLS factory, since the form may still hold an MLS window.
class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    vorn::Setup() = SetupRecord{};
    SeedHelpFiles();
    // Reads the seeded copy, not the built one. This is the same table `MissingManualOrTable`
    // later deletes.
    table = *ReadHelpTable(HelpTablePath());
    RegisterMeasurementWindow(Technique::Mls,
                              [] { return new test::RecordingWindow(Technique::Mls); });
    form = std::make_unique<TMainForm>(HardwareStart{"none", ""});
    form->show();
  }
  void TearDown() override {
    form.reset();
    UnregisterMeasurementWindow(Technique::Mls);
  }
  test::TempDataRoot root;
  RecordingDialogs dialogs;
  // Binds `dialogs` for the fixture's lifetime; the tests read its recorded messages.
  ScopedDialogs scoped{dialogs};
  HelpTable table{};
  std::unique_ptr<TMainForm> form;
};

TEST_F(HelpWindowTest, ShowsThePageOfTheContextInAChildWindow) {
  // The seeded manual must match the built one byte for byte in size, so page numbers from the
  // table apply to it.
  EXPECT_EQ(fs::file_size(ManualPath()), fs::file_size(kBuiltHelp / "vornmanpci.pdf"));
  form->Action("help")->trigger();  // no window open: the general page
  THelpForm* help = form->HelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowTitle(), "HelpOnLine");
  EXPECT_GT(help->PageCount(), 20);
  // With no measurement window open, help falls back to context 5300's page.
  EXPECT_EQ(help->CurrentPage(), HelpPage(table, 5300));
  ASSERT_EQ(form->MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(form->MdiArea()->subWindowList()[0]->widget(), help);

  form->OpenTechnique(Technique::Mls);
  form->Action("help")->trigger();
  EXPECT_EQ(form->HelpWindow(), help);  // one help window
  EXPECT_EQ(help->CurrentPage(), HelpPage(table, 10000));
  // After the help window comes to the front, the active context is its own (5200), not the MLS
  // window's.
  EXPECT_EQ(form->ActiveHelpContext(), 5200);  // the help window is in front now

  // Maps menu action names to the context keys whose pages they must show.
  const std::pair<const char*, int> items[] = {
      {"contents", 10}, {"howto_18600", 18600}, {"howto_18900", 18900}};
  for (const auto& [name, key] : items) {
    form->Action(name)->trigger();
    EXPECT_EQ(help->CurrentPage(), HelpPage(table, key)) << name;
  }
  form->ShowHelp(10150);
  EXPECT_EQ(help->CurrentPage(), HelpPage(table, 10000));
  form->ShowHelp(42);
  EXPECT_EQ(help->CurrentPage(), 1);
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(form->findChild<QMenu*>("HowToMenu")->actions().size(), 10);
}

TEST_F(HelpWindowTest, FunctionKeyInADialogShowsItsPage) {
  bool done = false;
  // `trigger()` below blocks in the dialog's modal loop, so this zero-delay timer runs inside it.
  // An `ASSERT` failure here only leaves the lambda, which leaves `done` false and fails the check
  // at the end.
  QTimer::singleShot(0, [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(qobject_cast<TAutoSaveDlg*>(dlg), nullptr);
    QTest::keyClick(dlg, Qt::Key_F1);
    done = form->HelpWindow() != nullptr;
    if (done) {
      EXPECT_EQ(form->HelpWindow()->CurrentPage(), HelpPage(table, 6100));
    }
    // Closing the dialog lets `trigger()` return.
    static_cast<QDialog*>(dlg)->reject();
  });
  form->Action("autosave")->trigger();
  EXPECT_TRUE(done);
}

// A missing manual gives one error and no window. A missing table gives an error but still opens
// the window at page 1.
TEST_F(HelpWindowTest, MissingManualOrTable) {
  fs::remove(ManualPath());
  form->ShowHelp(10000);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Help File Not Found!");
  EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");
  EXPECT_EQ(form->HelpWindow(), nullptr);

  // Restores both files, so only the table is missing in the second half.
  SeedHelpFiles();
  fs::remove(HelpTablePath());
  form->ShowHelp(10000);
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(dialogs.Messages()[1].text, "Helppci.tab File Not Found!");
  EXPECT_EQ(dialogs.Messages()[1].caption, "ERROR");
  ASSERT_NE(form->HelpWindow(), nullptr);
  EXPECT_EQ(form->HelpWindow()->CurrentPage(), 1);
}

}  // namespace
}  // namespace vorn
