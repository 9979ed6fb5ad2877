/*
 * A modeless dialog reports how far a long operation has got. ShowProgress fills a wrapped title
 * label, a bar with no text of its own and a centred percent label. The accessors read those
 * widgets back, so a caller can check what the window shows.
 */
#include "app/progress_form.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/qt_dialogs.h"

namespace vorn {

TProgressForm::TProgressForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TProgressForm");
  setWindowTitle("Progress indicator");
  setModal(false);
  title_ = new QLabel(this);
  title_->setObjectName("ProgressTitle");
  title_->setWordWrap(true);
  title_->setMinimumWidth(360);
  bar_ = new QProgressBar(this);
  // The 0..100 range matches the percents ShowProgress passes; the bar's own text is hidden
  // because the percent label under it shows the number.
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  percent_ = new QLabel(this);
  percent_->setObjectName("ProgressPercent");
  percent_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(bar_);
  layout->addWidget(percent_);
}

void TProgressForm::ShowProgress(int percent, const QString& title) {
  emit progressShown(percent, title);
  if (percent > 99) {
    hide();
    return;
  }
  // The bar takes no value below 0, so -5 leaves it empty, while the label reads "-5%".
  bar_->setValue(std::max(0, percent));
  percent_->setText(QString::number(percent) + "%");
  title_->setText(DialogText(title.toStdString()));
  show();
  QApplication::processEvents();
}

QString TProgressForm::TitleText() const {
  return title_->text();
}
QString TProgressForm::PercentText() const {
  return percent_->text();
}
int TProgressForm::Percent() const {
  return bar_->value();
}

}  // namespace vorn
