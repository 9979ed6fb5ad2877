/*
 * Checks the shared pieces that every technique window is built from. These are its toolbar row
 * and status panels, the OK, Cancel and Default buttons of settings dialogs, window preparation,
 * and the calls that reach the main window. It also checks the runner that drives passes from the
 * event loop, the rule that user input stops a measurement, grouped radio buttons, graphs placed
 * in a holder, and the wrapper that turns file errors into messages. Each test builds its widgets
 * after test::App(). The main frame is a global set with SetMainFrame and put back to nullptr
 * before the test ends. Messages are caught by a RecordingDialogs made current for the test's
 * scope.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "graph/audio_graph.h"
#include "qt_test_support.h"
#include "ui/file_errors.h"
#include "ui/group_box.h"
#include "ui/pass_runner.h"
#include "ui/settings_buttons.h"
#include "ui/status_panels.h"
#include "ui/technique_graph.h"
#include "ui/technique_window.h"
#include "ui/toolbar_row.h"

namespace vorn {
namespace {

using test::App;
using test::RecordingFrame;

// The unit list's items, in the order the combo must show them.
constexpr const char* kItems[] = {"dBV", "dBu", "dBSPL"};

TEST(ToolbarRowTest, LaysOutButtonsSeparatorsListsAndOtherControlsInOrder) {
  App();
  QWidget window;
  ToolbarRow row(&window, "SomeToolBar", "none");
  // The last argument makes a button checkable: Go is not, Loop is.
  QToolButton* go = row.Button("GoTB", "Start Measure", "go", false);
  QToolButton* loop = row.Button("LoopTB", "Measure in Loop", "loop", true);
  row.Separator();
  QComboBox* unit = row.Combo("UnitCB", "Y Scale Unit", kItems);
  auto* label = new QLabel(row.Bar());
  row.Add(label);
  // Finish is called after the last control, and the layout is checked to end with a stretch.
  row.Finish();

  EXPECT_EQ(row.Bar()->objectName(), "SomeToolBar");
  EXPECT_EQ(row.Bar()->parentWidget(), &window);
  EXPECT_EQ(window.findChild<QToolButton*>("GoTB"), go);
  EXPECT_EQ(go->toolTip(), "Start Measure");
  EXPECT_FALSE(go->isCheckable());
  EXPECT_TRUE(loop->isCheckable());
  for (QToolButton* b : {go, loop}) {
    EXPECT_TRUE(b->autoRaise());
    // Tool buttons are flat (auto-raise) with 22 × 22 icons and belong to the bar, not the outer
    // window.
    EXPECT_EQ(b->iconSize(), QSize(22, 22));
    EXPECT_EQ(b->parentWidget(), row.Bar());
  }
  EXPECT_EQ(unit->objectName(), "UnitCB");
  EXPECT_EQ(unit->toolTip(), "Y Scale Unit");
  ASSERT_EQ(unit->count(), 3);
  EXPECT_EQ(unit->itemText(0), "dBV");
  EXPECT_EQ(unit->itemText(2), "dBSPL");
  EXPECT_EQ(unit->sizeAdjustPolicy(), QComboBox::AdjustToContents);

  // Button, button, sunken line, list, label, then the stretch that keeps them left.
  auto* layout = qobject_cast<QHBoxLayout*>(row.Bar()->layout());
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->count(), 6);
  EXPECT_EQ(layout->itemAt(0)->widget(), go);
  EXPECT_EQ(layout->itemAt(1)->widget(), loop);
  auto* line = qobject_cast<QFrame*>(layout->itemAt(2)->widget());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->frameShape(), QFrame::VLine);
  EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(layout->itemAt(3)->widget(), unit);
  EXPECT_EQ(layout->itemAt(4)->widget(), label);
  EXPECT_NE(layout->itemAt(5)->spacerItem(), nullptr);
  EXPECT_EQ(layout->stretch(5), 1);
}

TEST(StatusPanelsTest, FileAndInfoPanelsAndCompactMode) {
  App();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The info label's object name is given by the caller; the file label and the bar have fixed
  // names.
  const StatusPanels p = MakeStatusPanels(&window, "StatusInfo");
  layout->addWidget(p.bar);
  window.resize(600, 200);
  // Shown, so that isVisible() and the bar's height reflect its real state.
  window.show();

  EXPECT_EQ(window.findChild<QStatusBar*>("StatusBar"), p.bar);
  EXPECT_FALSE(p.bar->isSizeGripEnabled());
  EXPECT_EQ(p.bar->findChild<QLabel*>("StatusFile"), p.file);
  EXPECT_EQ(p.bar->findChild<QLabel*>("StatusInfo"), p.info);
  EXPECT_EQ(p.file->minimumWidth(), 220);

  ShowFileName(p.file, "wire.mls");
  EXPECT_EQ(p.file->text(), "Filename: wire.mls");
  // An empty name keeps the "Filename: " prefix.
  ShowFileName(p.file, "");
  EXPECT_EQ(p.file->text(), "Filename: ");

  ShowStatusBar(p.bar, false);
  EXPECT_FALSE(p.bar->isVisible());
  ShowStatusBar(p.bar, true);
  EXPECT_TRUE(p.bar->isVisible());
  // Once shown, the bar takes the fixed height kStatusBarHeight, which is 28.
  EXPECT_EQ(p.bar->height(), kStatusBarHeight);
  EXPECT_EQ(kStatusBarHeight, 28);
}

// Each button of the row runs its own action and no other; only OK and Cancel close.
TEST(SettingsButtonsTest, EachButtonRunsItsOwnAction) {
  App();
  struct Case {
    int which;  // 0 OK, 1 Cancel, 2 Default
    int ok, cancel, def;
  };
  // Each case presses one button and expects exactly its own counter at 1 and the other two at 0.
  for (const Case c : {Case{0, 1, 0, 0}, Case{1, 0, 1, 0}, Case{2, 0, 0, 1}}) {
    QDialog dlg;
    int ok = 0, cancel = 0, def = 0;
    const SettingsButtons b = MakeSettingsButtons(
        &dlg, [&] { ++ok; }, [&] { ++cancel; }, [&] { ++def; });
    EXPECT_EQ(b.box->parentWidget(), &dlg);
    EXPECT_EQ(b.def->text(), "Default");
    EXPECT_EQ(dlg.findChild<QPushButton*>("DefaultButton"), b.def);
    // Default carries the reset role, so the box places it apart from OK and Cancel.
    EXPECT_EQ(b.box->buttonRole(b.def), QDialogButtonBox::ResetRole);
    EXPECT_EQ(b.ok, b.box->button(QDialogButtonBox::Ok));
    EXPECT_EQ(b.cancel, b.box->button(QDialogButtonBox::Cancel));
    QPushButton* press[] = {b.ok, b.cancel, b.def};
    press[c.which]->click();
    EXPECT_EQ(ok, c.ok) << c.which;
    EXPECT_EQ(cancel, c.cancel) << c.which;
    EXPECT_EQ(def, c.def) << c.which;
  }
}

TEST(TechniqueWindowTest, PreparedWindowHasNameSizeAndBareLayout) {
  App();
  auto* window = new QWidget;
  // Windows get a minimum size of 640 × 300 and a layout with no margins or spacing.
  QVBoxLayout* layout = PrepareTechniqueWindow(window, "TSomeMainForm");
  EXPECT_EQ(window->objectName(), "TSomeMainForm");
  EXPECT_EQ(window->layout(), layout);
  EXPECT_EQ(window->minimumSize(), QSize(640, 300));
  EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
  EXPECT_EQ(layout->spacing(), 0);
  // Closing it is the end of it.
  QPointer<QWidget> alive(window);
  window->show();
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST(TechniqueWindowTest, MainWindowServicesReachTheMainWindowWhenThereIsOne) {
  // With no main frame, the calls do nothing and each query answers false.
  SetMainFrame(nullptr);
  MainRefreshMenu();
  ShowMainProgress(50, "nowhere");
  EXPECT_FALSE(MainPromptOnPlay());
  EXPECT_FALSE(MainAutoscaleOn());
  EXPECT_FALSE(MainAutorangeOn());

  RecordingFrame frame;
  frame.prompt = true;
  frame.autoscale = true;
  SetMainFrame(&frame);
  MainRefreshMenu();
  MainEnableBoxWatch(true);
  EXPECT_TRUE(MainPromptOnPlay());
  EXPECT_TRUE(MainAutoscaleOn());
  // Autorange was not set on the frame, so it stays false.
  EXPECT_FALSE(MainAutorangeOn());
  SetMainFrame(nullptr);
  // Only MainRefreshMenu and MainEnableBoxWatch(true) send a message, with 0 and 1 as parameters;
  // the queries send none.
  const std::vector<std::pair<int, int>> expected = {{WM_MENU_REFRESH, 0}, {WM_TIMER_ENABLE, 1}};
  EXPECT_EQ(frame.sent, expected);
}

// Passes run one per turn of the event loop until the pass says it was the last, or until
// stopped; a pass that runs the event loop itself (a message box) is not entered again.
TEST(PassRunnerTest, RunsPassesFromTheEventLoopUntilTheLastOrAStop) {
  App();
  QObject owner;
  int runs = 0, depth = 0;
  bool reentered = false;
  PassRunner* runner = nullptr;
  runner = new PassRunner(&owner, [&] {
    // Set if a pass begins while another is running, or if the runner does not report being in a
    // pass.
    reentered = reentered || depth > 0 || !runner->InPass();
    ++depth;
    ++runs;
    // The second pass runs a nested event loop for 20 ms; the runner must not start a pass from
    // inside it.
    if (runs == 2) {
      // Other events, this timer's among them, run inside the pass.
      QEventLoop inner;
      QTimer::singleShot(20, &inner, &QEventLoop::quit);
      inner.exec();
    }
    --depth;
    // Returning false marks the last pass, so passes 1 to 3 continue and the fourth ends the run.
    return runs < 4;
  });
  EXPECT_FALSE(runner->Running());
  runner->Start();
  EXPECT_TRUE(runner->Running());
  EXPECT_EQ(runs, 0);  // nothing runs before the event loop does
  // Waits up to 5 s for the runner to end by itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !runner->Running(); }, 5000));
  EXPECT_EQ(runs, 4);
  EXPECT_FALSE(reentered);
  EXPECT_FALSE(runner->InPass());

  runs = 0;
  runner->Start();
  // One turn of the loop may run a pass; after Stop, a further 20 ms of waiting must add none.
  QCoreApplication::processEvents();
  runner->Stop();
  const int at_stop = runs;
  QTest::qWait(20);
  EXPECT_EQ(runs, at_stop);
  EXPECT_FALSE(runner->Running());
}

// A measurement window hears of the user's keys and clicks only while it measures, and not
// of those on its loop switch.
class StoppableWindow : public MeasurementWindow {
 public:
  StoppableWindow() {
    loop = new QToolButton(this);
    inner = new QWidget(loop);
    other = new QLabel(this);
    // Registers the loop switch; input on it or on any child of it is not counted as a stop.
    SetLoopControl(loop);
  }
  Technique Kind() const override { return Technique::Mls; }
  void OpenFile(const std::string&) override {}
  void SaveFile(const std::string&) override {}
  void SetComment(const std::string&) override {}
  std::vector<AnalysisCommand> AnalysisCommands() override { return {}; }
  bool HoldsMeasurement() const override { return false; }
  bool IsMeasuring() const override { return measuring; }
  void StopLoop() override { ++stops; }
  QToolButton* loop;
  QWidget* inner;
  QLabel* other;
  bool measuring = false;
  int stops = 0;
};

TEST(TechniqueWindowTest, UserInputStopsAMeasurementExceptOnTheLoopSwitch) {
  App();
  StoppableWindow w;
  // Not measuring: input on any widget is ignored.
  w.UserInput(w.other);
  EXPECT_EQ(w.stops, 0);
  w.measuring = true;
  w.UserInput(w.loop);
  // The loop switch and its child do not stop the measurement.
  w.UserInput(w.inner);
  EXPECT_EQ(w.stops, 0);
  w.UserInput(w.other);
  w.UserInput(&w);
  // The other label and the window itself each stop once, giving 2.
  EXPECT_EQ(w.stops, 2);
}

// The grouped radio buttons move into the frame, so each group chooses on its own.
TEST(GroupBoxTest, RowsAndColumnsHoldTheirControlsInOrder) {
  App();
  QWidget dlg;
  auto* a1 = new QRadioButton("Lin", &dlg);
  auto* a2 = new QRadioButton("Exp", &dlg);
  auto* b1 = new QRadioButton("Internal", &dlg);
  auto* b2 = new QRadioButton("QC Box I Sense", &dlg);
  QGroupBox* row = MakeGroupBox("Averaging ", GroupLayout::Row, {a1, a2}, &dlg);
  QGroupBox* column = MakeGroupBox("Impedance ", GroupLayout::Column, {b1, b2}, &dlg);
  EXPECT_EQ(row->title(), "Averaging ");
  EXPECT_EQ(row->parentWidget(), &dlg);
  ASSERT_NE(qobject_cast<QHBoxLayout*>(row->layout()), nullptr);
  ASSERT_NE(qobject_cast<QVBoxLayout*>(column->layout()), nullptr);
  EXPECT_EQ(row->layout()->indexOf(a1), 0);
  EXPECT_EQ(row->layout()->indexOf(a2), 1);
  EXPECT_EQ(column->layout()->indexOf(b1), 0);
  EXPECT_EQ(column->layout()->indexOf(b2), 1);
  // Both groups take their buttons in as children, in the order given.
  EXPECT_EQ(a1->parentWidget(), row);
  EXPECT_EQ(b2->parentWidget(), column);
  a1->setChecked(true);
  b1->setChecked(true);
  b2->setChecked(true);
  EXPECT_TRUE(a1->isChecked());
  // Checking b2 clears b1 because they share the column as parent, while a1 in the row stays
  // checked.
  EXPECT_FALSE(b1->isChecked());
}

// A window that keeps what its graphs tell it.
class GraphOwner : public QWidget {
 public:
  // Records each message and its parameter in arrival order.
  void GraphMessage(int message, int wparam) { got.push_back({message, wparam}); }
  std::vector<std::pair<int, int>> got;
};

TEST(TechniqueGraphTest, GraphFillsItsHolderWithinTheMarginsAndReportsToTheWindow) {
  App();
  GraphOwner window;
  auto* holder = new QWidget(&window);
  holder->resize(400, 300);
  // Only the top margin is given, so the others keep their defaults.
  auto* g = MakeTechniqueGraph<TAudioGraph>(holder, "Graph2", {.top = 0}, &window,
                                            &GraphOwner::GraphMessage);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.findChild<TAudioGraph*>("Graph2"), g);
  EXPECT_EQ(g->parentWidget(), holder);
  // A 400 × 300 holder with 5-pixel side and bottom margins and 0 at the top gives 400 − 5 − 5 =
  // 390 wide and 300 − 0 − 5 = 295 high at (5, 0).
  EXPECT_EQ(g->geometry(), QRect(5, 0, 390, 295));
  // The graph's signal reaches the window's member function with its parameter.
  emit g->GraphMessage(WM_GRAPH_SCALE, 3);
  const std::vector<std::pair<int, int>> expected = {{WM_GRAPH_SCALE, 3}};
  EXPECT_EQ(window.got, expected);
}

TEST(ShowingFileErrorsTest, FileErrorsAreShownOthersPassOn) {
  RecordingDialogs dialogs;
  // For this scope, messages go to the recorder instead of real message boxes.
  ScopedDialogs scoped{dialogs};
  int runs = 0;
  // Without an error, the action runs once, the call returns true, and no message is shown.
  EXPECT_TRUE(ShowingFileErrors([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialogs.Messages().empty());

  // A FileError becomes one ERROR message with its own text, and the call returns false.
  EXPECT_FALSE(ShowingFileErrors([] { throw FileError("Cannot write x.mls: disk full"); }));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "Cannot write x.mls: disk full");
  EXPECT_EQ(dialogs.Messages()[0].caption, "ERROR");

  // Any other exception passes through unchanged and adds no message.
  EXPECT_THROW(ShowingFileErrors([] { throw std::logic_error("bug"); }), std::logic_error);
  EXPECT_EQ(dialogs.Messages().size(), 1u);
}

}  // namespace
}  // namespace vorn
