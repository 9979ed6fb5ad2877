#include "ui/status_panels.h"

#include <QLabel>
#include <QStatusBar>

namespace vorn {

StatusPanels MakeStatusPanels(QWidget* owner, const QString& info_name) {
  StatusPanels p;
  p.bar = new QStatusBar(owner);
  p.bar->setObjectName("StatusBar");
  p.bar->setSizeGripEnabled(false);
  p.file = new QLabel(p.bar);
  p.file->setObjectName("StatusFile");
  p.file->setMinimumWidth(220);
  p.info = new QLabel(p.bar);
  p.info->setObjectName(info_name);
  p.bar->addWidget(p.file);
  p.bar->addWidget(p.info, 1);
  return p;
}

void ShowFileName(QLabel* file_panel, const std::string& name) {
  file_panel->setText("Filename: " + QString::fromStdString(name));
}

void ShowStatusBar(QStatusBar* bar, bool shown) {
  bar->setVisible(shown);
  if (shown) bar->setFixedHeight(kStatusBarHeight);
}

}  // namespace vorn
