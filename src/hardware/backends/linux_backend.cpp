#include "hardware/backends/backends.h"

namespace vorn {

Backend MakeLinuxBackend(const std::string&) {
  Backend b = MakeNoneBackend();
  b.name = "linux";
  return b;
}

}  // namespace vorn
