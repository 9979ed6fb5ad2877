/*
 * Builds each window's status bar and keeps its calibration notice the same across windows.
 * MakeStatusPanels registers every calibration label in a process-wide list. SetLevelsNotice
 * updates the shared flag and text, then applies them to every registered label that still exists.
 */
#include "ui/status_panels.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <cmath>
#include <vector>

#include "files/lab_notes.h"
#include "graph/model/curve_record.h"

namespace vorn {

namespace {

// The panels are QPointers, so labels destroyed along with their windows read as null and can be
// pruned.
struct LevelsNotice {
  bool uncalibrated = false;
  QString text;
  std::vector<QPointer<QLabel>> panels;
};
LevelsNotice& Notice() {
  static LevelsNotice notice;
  return notice;
}

void ShowNotice(QLabel* panel) {
  panel->setVisible(Notice().uncalibrated);
  panel->setToolTip(Notice().text);
}

}  // namespace

QString UnitStatusItem(std::uint8_t unit, float rel_ref_db) {
  // Only dBrel gets a reference voltage; every other unit shows just its name.
  if (unit != kUnitDbrel) return QString(UnitName(unit)) + "   ";
  // The reference in dB becomes volts as 10^(dB/20), shown with four decimals: 0 dB gives 1.0000
  // V, and 6 dB gives 1.9953 V.
  const double volts = std::pow(10.0, static_cast<double>(rel_ref_db) / 20.0);
  return QString("%1 %2V").arg(UnitName(unit)).arg(volts, 0, 'f', 4) + "  ";
}

void SetLevelsNotice(bool uncalibrated, const QString& text) {
  LevelsNotice& n = Notice();
  n.uncalibrated = uncalibrated;
  n.text = text;
  // Dead labels are dropped first, so ShowNotice never touches a deleted widget.
  std::erase_if(n.panels, [](const QPointer<QLabel>& p) { return p.isNull(); });
  for (const QPointer<QLabel>& p : n.panels) ShowNotice(p);
}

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
  p.origin = new QLabel(p.bar);
  p.origin->setObjectName("StatusOrigin");
  p.origin->setStyleSheet("QLabel { color: white; background: #b00000; padding: 0 6px; }");
  p.bar->addWidget(p.file);
  p.bar->addWidget(p.info, 1);
  p.bar->addPermanentWidget(p.origin);
  p.origin->hide();
  p.calibration = new QLabel(QStringLiteral("LEVELS NOT CALIBRATED"), p.bar);
  p.calibration->setObjectName("StatusCalibration");
  p.calibration->setStyleSheet("QLabel { color: white; background: #8a5a00; padding: 0 6px; }");
  p.bar->addPermanentWidget(p.calibration);
  // A new bar shows the current notice at once, without waiting for the next SetLevelsNotice.
  ShowNotice(p.calibration);
  // Pruning here as well keeps the list from growing as windows open and close.
  std::erase_if(Notice().panels, [](const QPointer<QLabel>& q) { return q.isNull(); });
  Notice().panels.emplace_back(p.calibration);
  return p;
}

void AddStatusPanels(QWidget* owner, QBoxLayout* layout, const QString& info_name,
                     const StatusPanelMembers& members) {
  const StatusPanels p = MakeStatusPanels(owner, info_name);
  members.bar = p.bar;
  members.file = p.file;
  members.info = p.info;
  members.origin = p.origin;
  // The fixed height is set only here; MakeStatusPanels leaves the bar's height to its layout.
  p.bar->setFixedHeight(kStatusBarHeight);
  layout->addWidget(p.bar);
}

void ShowDataOrigin(QLabel* origin_panel, const std::string& notes) {
  const std::optional<std::string> dut = LabDutOf(notes);
  // When the notes name no lab device, the mark is hidden and its old text stays.
  origin_panel->setVisible(dut.has_value());
  if (!dut) return;
  origin_panel->setText(QStringLiteral("VIRTUAL LAB: simulated"));
  // The information panel gives way: the mark stays whole however narrow the window.
  origin_panel->setMinimumWidth(origin_panel->sizeHint().width());
  origin_panel->setToolTip(QStringLiteral("These data come from the virtual lab, a software "
                                          "model of the board, not from a measurement of a "
                                          "real device.\nDevice under test: %1")
                               .arg(QString::fromStdString(*dut)));
}

void ShowFileName(QLabel* file_panel, const std::string& name) {
  file_panel->setText("Filename: " + QString::fromStdString(name));
}

void ShowStatusBar(QStatusBar* bar, bool shown) {
  bar->setVisible(shown);
  // Hiding the bar leaves its height alone; showing it pins the height again.
  if (shown) bar->setFixedHeight(kStatusBarHeight);
}

}  // namespace vorn
