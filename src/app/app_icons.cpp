/*
 * Registers the library's icon resources once and looks up icons in the "app" technique set.
 */
#include "app/app_icons.h"

#include "ui/technique_icons.h"

static void InitAppResourcesOutsideNamespace() {
  Q_INIT_RESOURCE(app);
}

namespace vorn {

void InitAppResources() {
  // A function-local static runs the registration exactly once, even if the first calls arrive
  // from several threads.
  static const bool done = (InitAppResourcesOutsideNamespace(), true);
  (void)done;
}

QIcon AppIcon(const QString& name) {
  InitAppResources();
  return TechniqueIcon("app", name);
}

}  // namespace vorn
