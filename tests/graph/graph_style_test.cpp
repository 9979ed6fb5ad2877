#include "graph/graph_style.h"

#include <gtest/gtest.h>

#include <QToolButton>
#include <set>

#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "graph_test_support.h"

namespace vorn {
namespace {

// Every toolbar button of both graphs has its glyph in both variants; a name without a
// glyph gives a null icon rather than a blank one.
TEST(GraphGlyphs, EveryToolbarButtonHasBothVariants) {
  test::EnsureApp();
  QWidget owner;
  auto* freq = new TAudioGraph(&owner);
  auto* time = new TAudioGraphLin(&owner);
  std::set<QString> names;
  for (QWidget* g : {static_cast<QWidget*>(freq), static_cast<QWidget*>(time)})
    for (QToolButton* b : g->findChildren<QToolButton*>()) {
      EXPECT_FALSE(b->icon().isNull()) << b->toolTip().toStdString();
      names.insert(b->property("glyph").toString());
    }
  EXPECT_EQ(names.size(), 14u);  // four scale, two zoom, five overlay, three window
  for (const QString& n : names)
    for (bool dark : {false, true})
      EXPECT_FALSE(GraphGlyph(n, dark).isNull()) << n.toStdString() << (dark ? " W" : "");
  EXPECT_TRUE(GraphGlyph(QStringLiteral("NOSUCH"), false).isNull());
}

}  // namespace
}  // namespace vorn
