/*
 * Returns the version text fixed at build time by VORN_VERSION_TEXT.
 */
#include "core/version.h"

namespace vorn {

const char* VersionText() {
  return VORN_VERSION_TEXT;
}

}  // namespace vorn
