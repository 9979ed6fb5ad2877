#pragma once
// The progress window of long operations (calibrations): a title, a bar and its percent.

#include <QDialog>

class QLabel;
class QProgressBar;

namespace vorn {

class TProgressForm : public QDialog {
  Q_OBJECT
 public:
  explicit TProgressForm(QWidget* parent = nullptr);
  // A percent above 99 hides the window; otherwise it shows the bar at `percent`, the text
  // "<percent>%" and the title, and lets pending events run so it repaints.
  void ShowProgress(int percent, const QString& title);
  QString TitleText() const;
  QString PercentText() const;
  int Percent() const;

 signals:
  // Every progress report as it is shown (a percent above 99 hides the window).
  void progressShown(int percent, const QString& title);

 private:
  QLabel* title_;
  QLabel* percent_;
  QProgressBar* bar_;
};

}  // namespace vorn
