#pragma once
// TSplashForm: the start-up picture and the About box ("About VORNwin"). At start it shows
// without waiting while the main window is built; from the Help menu it is modal. A click
// on the picture closes it.

#include <QDialog>

class QLabel;

namespace vorn {

class TSplashForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* parent = nullptr);
  QString VersionText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QLabel* image_;
  QLabel* version_;
};

// "Version: 6.50": the release number with two decimals.
QString SplashVersionText();

}  // namespace vorn
