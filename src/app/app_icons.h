#pragma once
// The program's own toolbar and menu icons (SVG, in a light and a dark set chosen by the
// palette in force).

#include <QIcon>
#include <QString>

namespace vorn {

// Registers the icon resources of the static library; call once before using AppIcon.
void InitAppResources();
// The icon `name` (e.g. "open") of the set that suits the current palette.
QIcon AppIcon(const QString& name);

}  // namespace vorn
