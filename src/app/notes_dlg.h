#pragma once
// The Notes dialog ("Notes about measurement (check boxes to print):"): the active
// window's company, measurement, file, date and settings lines, its notes text to edit,
// and the six print switches that say which of them printed and exported pages carry.

#include <QDialog>
#include <array>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace vorn {

class MeasurementWindow;

// What the dialog edits: the print switches (measure title, date and time, file name,
// company name, settings text, notes text) and the notes text.
struct NotesChoice {
  std::array<bool, 6> PrintSwitches{};
  std::string Text;
};

class TNotesDlg : public QDialog {
  Q_OBJECT
 public:
  TNotesDlg(const MeasurementWindow& window, const std::string& company,
            const std::array<bool, 6>& print_switches, QWidget* parent = nullptr);

  NotesChoice Choice() const;
  QPlainTextEdit* Memo() const { return memo_; }
  QCheckBox* Switch(int i) const { return switches_[static_cast<std::size_t>(i)]; }
  QLabel* Line(int i) const { return lines_[static_cast<std::size_t>(i)]; }

 private:
  void LimitMemo();

  QPlainTextEdit* memo_ = nullptr;
  std::array<QCheckBox*, 6> switches_{};
  std::array<QLabel*, 5> lines_{};  // company, measure, file, date, settings
};

// File > Notes on `window`: nothing when it holds no measurement; otherwise the dialog, and
// on "&Ok" the switches go into the general settings and the text to the window. True when
// the notes were taken.
bool EditNotes(MeasurementWindow& window, QWidget* parent);

}  // namespace vorn
