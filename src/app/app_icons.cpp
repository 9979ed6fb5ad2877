#include "app/app_icons.h"

#include <QApplication>
#include <QFile>
#include <QPalette>

static void InitAppResourcesOutsideNamespace() {
  Q_INIT_RESOURCE(app);
}

namespace vorn {

void InitAppResources() {
  static const bool done = (InitAppResourcesOutsideNamespace(), true);
  (void)done;
}

bool DarkPalette() {
  return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

QIcon AppIcon(const QString& name) {
  InitAppResources();
  const QString path =
      QStringLiteral(":/icons/app/%1/%2.svg").arg(DarkPalette() ? "dark" : "light", name);
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace vorn
