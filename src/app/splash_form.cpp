/*
 * Builds the splash and About dialog as one fixed-size column: the picture label above the centred
 * version line. An event filter on the picture label closes the dialog on a mouse release.
 */
#include "app/splash_form.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "app/app_icons.h"
#include "core/version.h"

namespace vorn {

QString SplashVersionText() {
  return QStringLiteral("Version: ") + QString::fromLatin1(VersionText());
}

TSplashForm::TSplashForm(QWidget* parent) : QDialog(parent) {
  InitAppResources();
  setObjectName("TSplashForm");
  setWindowTitle("About VORNwin");
  image_ = new QLabel(this);
  image_->setObjectName("SplashImage");
  image_->setPixmap(QIcon(":/icons/app/splash.svg").pixmap(QSize(420, 220)));
  image_->setToolTip("Click to close");
  image_->installEventFilter(this);
  version_ = new QLabel(SplashVersionText(), this);
  version_->setObjectName("SplashVersion");
  version_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(image_);
  layout->addWidget(version_);
  // The fixed-size constraint sizes the dialog to its layout's size hint and keeps the user from
  // resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TSplashForm::VersionText() const {
  return version_->text();
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* e) {
  // Closes on release rather than press, and returning true keeps the click from reaching the
  // label; every other event goes to the default filter.
  if (watched == image_ && e->type() == QEvent::MouseButtonRelease) {
    close();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace vorn
