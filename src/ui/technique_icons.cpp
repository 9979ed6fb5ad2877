#include "ui/technique_icons.h"

#include <QApplication>
#include <QFile>
#include <QPalette>

namespace vorn {

QIcon TechniqueIcon(const QString& folder, const QString& name) {
  const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
  const QString path =
      QStringLiteral(":/icons/%1/%2/%3.svg").arg(folder, dark ? "dark" : "light", name);
  // A missing glyph gives a null icon, so a button falls back to its text instead of
  // showing an empty square.
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace vorn
