/*
 * Builds a technique window's toolbar. The constructor makes the bar with a tight horizontal
 * layout and runs the icon registration once. Each Button, Separator, Combo or Add call then
 * appends a control to the right of the previous one, and Finish closes the row with a stretch.
 * Every widget is made with the bar as its parent, so the bar owns them.
 */
#include "ui/toolbar_row.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <set>

#include "ui/technique_icons.h"

namespace vorn {

ToolbarRow::ToolbarRow(QWidget* parent, const QString& bar_name, const QString& icon_folder,
                       void (*init_icons)())
    : bar_(new QWidget(parent)), row_(new QHBoxLayout(bar_)), icon_folder_(icon_folder) {
  static std::set<void (*)()> registered;  // windows are built on the GUI thread only
  // insert(...).second is true only the first time a function is seen, so each registration runs
  // once however many bars share it; a null function skips it.
  if (init_icons && registered.insert(init_icons).second) init_icons();
  bar_->setObjectName(bar_name);
  row_->setContentsMargins(4, 2, 4, 2);
  row_->setSpacing(2);
}

QToolButton* ToolbarRow::Button(const QString& name, const QString& hint, const QString& icon,
                                bool checkable) {
  auto* b = new QToolButton(bar_);
  b->setObjectName(name);
  b->setToolTip(hint);
  // The icon is picked for the palette in force at this call.
  b->setIcon(TechniqueIcon(icon_folder_, icon));
  b->setIconSize(QSize(22, 22));
  b->setCheckable(checkable);
  b->setAutoRaise(true);
  row_->addWidget(b);
  return b;
}

void ToolbarRow::Separator() {
  auto* line = new QFrame(bar_);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  row_->addWidget(line);
}

QComboBox* ToolbarRow::Combo(const QString& name, const QString& hint,
                             std::span<const char* const> items) {
  auto* c = new QComboBox(bar_);
  c->setObjectName(name);
  c->setToolTip(hint);
  for (const char* item : items) c->addItem(item);
  c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  row_->addWidget(c);
  return c;
}

void ToolbarRow::Add(QWidget* w) {
  row_->addWidget(w);
}

void ToolbarRow::Finish() {
  // Controls added after this land to the right of the stretch, so Finish must come last.
  row_->addStretch(1);
}

}  // namespace vorn
