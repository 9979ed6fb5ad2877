/*
 * Builds a titled QGroupBox whose layout, horizontal for Row and vertical for Column, holds the
 * given widgets in list order.
 */
#include "ui/group_box.h"

#include <QBoxLayout>
#include <QGroupBox>

namespace vorn {

QGroupBox* MakeGroupBox(const QString& title, GroupLayout layout,
                        std::initializer_list<QWidget*> items, QWidget* parent) {
  auto* g = new QGroupBox(title, parent);
  QBoxLayout* l;
  if (layout == GroupLayout::Row) {
    l = new QHBoxLayout(g);
  } else {
    l = new QVBoxLayout(g);
  }
  for (QWidget* w : items) l->addWidget(w);
  return g;
}

}  // namespace vorn
