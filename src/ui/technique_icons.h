#pragma once
// Toolbar icons of the technique windows. Each technique keeps its SVGs under
// :/icons/<folder>/light and :/icons/<folder>/dark; the dark set is taken while the
// application's window colour is dark, so the glyphs stay visible on either theme.
// The resource file holding the icons must be registered (Q_INIT_RESOURCE) before the
// first lookup.

#include <QIcon>
#include <QString>

namespace vorn {

// The icon `name` of the technique folder `folder` ("mls", "fft", ...) for the current
// palette; a null icon when the glyph does not exist.
QIcon TechniqueIcon(const QString& folder, const QString& name);

}  // namespace vorn
