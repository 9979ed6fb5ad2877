// The room-parameter table beside the MLS window's Schroeder decay: shown with that view
// only, filled from the measurement on show (the lab's 0.6 s room), exported as CSV; the
// decay's time labels keep apart in the narrower graph beside it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <iterator>

#include "graph/audio_graph_lin.h"
#include "hardware/backend.h"
#include "hardware/virtual_lab.h"
#include "mls/ui/mls_main_form.h"
#include "qt_test_support.h"
#include "room/room_table.h"
#include "room/ui/room_table_widget.h"
#include "test_support.h"

namespace vorn {
namespace {

class RoomTableWindowTest : public test::TechniqueWindowTest<TMlsMainForm> {
 protected:
  void SetUp() override {
    TechniqueWindowTest::SetUp();
    TMlsProcess& p = MlsProcess();
    p.engine = TMlsEngine{};
    p.settings = {DefaultMlsSettings(), DefaultMlsSettings()};
    SetMlsSize(p.settings.edited, 65536);
    HardwareOptions o;
    o.backend = "sim";
    o.dut = "room:t60=0.6";
    // The room's peaks stand several times above its rms: 10 dB below the default level
    // they stay clear of the input's full scale.
    o.output_level = -10.0f;
    session = std::make_unique<HardwareSession>(o);
  }
  TMlsMainForm& MeasureTheRoom(int width = 1100) {
    TMlsMainForm& w = OpenWindow({width, 600});
    w.GoButtonClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.IsMeasuring(); }, 60000));
    return w;
  }
  static QString Cell(RoomTableWidget* t, int row, int column) {
    return t->Table()->item(row, column)->text();
  }
};

TEST_F(RoomTableWindowTest, ShownBesideTheSchroederDecayOnly) {
  TMlsMainForm& w = MeasureTheRoom();
  RoomTableWidget* room = w.RoomTable();
  ASSERT_NE(room, nullptr);
  EXPECT_FALSE(room->isVisible());
  w.Button("TimeTB")->click();
  EXPECT_FALSE(room->isVisible());  // the impulse
  w.Button("ShrTB")->click();
  ASSERT_TRUE(room->isVisible());
  // Beside the decay, not over it.
  const QWidget* graphs = w.findChild<QWidget*>("GraphArea");
  EXPECT_GE(room->geometry().left(), graphs->geometry().right());
  EXPECT_GT(graphs->width(), room->width());
  ASSERT_EQ(room->Table()->rowCount(), 9);
  ASSERT_EQ(room->Table()->columnCount(), 8);
  EXPECT_EQ(room->Table()->horizontalHeaderItem(2)->text(), "T20 s");
  for (int row = 0; row < 9; ++row) {
    // Every band carries a T30 at this decay range; the whole band's is the room's own.
    EXPECT_NE(Cell(room, row, 3), "-") << row;
  }
  EXPECT_EQ(Cell(room, 8, 0), "Lin");
  EXPECT_NEAR(Cell(room, 8, 3).toDouble(), 0.6, 0.018);
  EXPECT_NEAR(Cell(room, 8, 2).toDouble(), 0.6, 0.018);
  // Another room measured while the decay is on show: the table follows.
  CurrentVirtualLab()->SetDut("room:t60=1.0");
  w.GoButtonClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsMeasuring(); }, 60000));
  EXPECT_TRUE(room->isVisible());
  EXPECT_NEAR(Cell(room, 8, 2).toDouble(), 1.0, 0.03);
  w.Button("EtcTB")->click();
  EXPECT_FALSE(room->isVisible());
  w.Button("ShrTB")->click();
  EXPECT_TRUE(room->isVisible());
  w.Button("FreqTB")->click();
  EXPECT_FALSE(room->isVisible());
}

// The time labels as the decay's graph draws them: no two texts meet. Beside the table the
// graph is too narrow for a label at each of its ten divisions, so they thin out; without
// the table every division is labelled again.
TEST_F(RoomTableWindowTest, TimeLabelsKeepApartBesideTheTable) {
  TMlsMainForm& w = MeasureTheRoom(800);
  w.Button("TimeTB")->click();
  w.Button("ShrTB")->click();
  ASSERT_TRUE(w.RoomTable()->isVisible());
  TAudioGraphLin* graph = w.TimeGraph();
  (void)graph->Canvas();  // drawn at its present size
  const auto labels_apart = [](const std::vector<TAudioGraphLin::AxisLabel>& labels) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      for (std::size_t j = i + 1; j < labels.size(); ++j)
        if (labels[i].rect.intersects(labels[j].rect)) {
          ADD_FAILURE() << labels[i].text.toStdString() << " meets "
                        << labels[j].text.toStdString();
          return false;
        }
    return true;
  };
  const std::vector<TAudioGraphLin::AxisLabel> narrow = graph->TimeAxisLabels();
  EXPECT_TRUE(labels_apart(narrow)) << "graph " << graph->width() << " px";
  EXPECT_LT(narrow.size(), 12u) << "graph " << graph->width() << " px";
  EXPECT_GE(narrow.size(), 3u);
  EXPECT_EQ(narrow.front().text, "0");
  const int narrow_width = graph->width();
  w.Button("EtcTB")->click();
  ASSERT_FALSE(w.RoomTable()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return graph->width() > narrow_width; }));
  (void)graph->Canvas();
  const std::vector<TAudioGraphLin::AxisLabel> wide = graph->TimeAxisLabels();
  EXPECT_TRUE(labels_apart(wide));
  EXPECT_EQ(wide.size(), 12u) << "graph " << graph->width() << " px";  // ten divisions and "ms"
}

TEST_F(RoomTableWindowTest, ExportWritesTheTableShown) {
  TMlsMainForm& w = MeasureTheRoom();
  w.Button("TimeTB")->click();
  w.Button("ShrTB")->click();
  RoomTableWidget* room = w.RoomTable();
  const auto path = root.path() / "room.csv";
  dialogs.QueueFileName(path.string());
  room->findChild<QPushButton*>("RoomExportButton")->click();
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_TRUE(dialogs.FileRequests()[0].save);
  std::ifstream in(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, RoomTableText(room->Parameters(), true));
  // A cancelled dialog writes nothing.
  dialogs.QueueFileName(std::nullopt);
  room->findChild<QPushButton*>("RoomExportButton")->click();
  EXPECT_EQ(dialogs.FileRequests().size(), 2u);
}

}  // namespace
}  // namespace vorn
