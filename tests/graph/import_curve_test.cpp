/*
 * Feeds ImportTextCurve small text files written to a temp dir: a header line with an optional
 * unit word, then frequency-level pairs. A usable file fills ImportRecord and returns true; a
 * refused or missing file returns false and leaves the earlier record as it was.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "graph/audio_graph.h"
#include "graph_test_support.h"
#include "test_support.h"

namespace vorn {
namespace {

class ImportCurveTest : public test::WithApp, public ::testing::Test {
 protected:
  QWidget owner;
  // Declared after owner, so the owner exists when the graph is created as its child.
  TAudioGraph* graph = new TAudioGraph(&owner);
  test::TempDir dir;

  std::filesystem::path Write(const char* name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return dir / name;
  }
};

TEST_F(ImportCurveTest, UsableFileFillsTheImportRecordAndBadOnesLeaveIt) {
  ASSERT_TRUE(graph->ImportTextCurve(Write("a.txt", "Freq dBSPL\n50 80\n500 90\n5000 85\n")));
  const TCurveRecord first = graph->ImportRecord;
  EXPECT_EQ(first.UnitCode, kUnitDbspl);
  EXPECT_EQ(first.FirstX, 50.0f);
  EXPECT_EQ(first.LastX, 5000.0f);
  // Point 1024 is the middle of the log range 50..5000 Hz, sqrt(50*5000) = 500 Hz, where the file
  // gives 90.
  EXPECT_NEAR(first.Points[1024], 90.0f, 0.01f);
  for (const auto& [name, text] :
       std::vector<std::pair<const char*, std::string>>{{"zero.txt", "Freq dBV\n0 1\n100 2\n"},
                                                        {"down.txt", "Freq dBV\n1000 1\n100 2\n"},
                                                        {"words.txt", "Freq dBV\nhello world\n"},
                                                        {"empty.txt", ""}}) {
    EXPECT_FALSE(graph->ImportTextCurve(Write(name, text))) << name;
    EXPECT_EQ(graph->ImportRecord, first) << name;
  }
  EXPECT_FALSE(graph->ImportTextCurve(dir / "none.txt"));
  EXPECT_EQ(graph->ImportRecord, first);
  // Without a unit in the header the previous unit stays.
  ASSERT_TRUE(graph->ImportTextCurve(Write("b.txt", "Frequency Level\n100 1\n200 2\n")));
  EXPECT_EQ(graph->ImportRecord.UnitCode, kUnitDbspl);
}

}  // namespace
}  // namespace vorn
