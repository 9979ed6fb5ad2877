#pragma once
// TSweepSetDlg: the "Log Sweep Settings" dialog. Edits the settings of the next sweep;
// OK applies the sweep's own rules (SweepSettingsProblem) and stays open with their text
// while a field breaks one; Cancel leaves the settings as they were.

#include <QDialog>

#include "sweep/sweep_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vorn {

class TSweepSetDlg : public QDialog {
  Q_OBJECT
 public:
  TSweepSetDlg(TSweepSettings& settings, QWidget* parent = nullptr);

  void OkClick();
  void DefaultClick();

 private:
  void FillControls(const TSweepSettings& s);
  TSweepSettings& settings_;
  QLineEdit* start_;
  QLineEdit* stop_;
  QLineEdit* seconds_;
  QLineEdit* tail_;
  QLineEdit* averages_;
  QComboBox* size_cb_;
  QComboBox* channel_cb_;
  QComboBox* unit_cb_;
  QComboBox* align_cb_;
  QCheckBox* save_cb_;
};

}  // namespace vorn
