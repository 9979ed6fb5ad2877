#include "ui/technique_icons.h"

#include <QApplication>
#include <QPalette>

namespace vorn {

QIcon TechniqueIcon(const QString& folder, const QString& name) {
  const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
  return QIcon(QStringLiteral(":/icons/%1/%2/%3.svg").arg(folder, dark ? "dark" : "light", name));
}

}  // namespace vorn
