#pragma once

namespace vorn {

// The program's version as shown to the user and written into file headers ("6.50").
const char* VersionText();

}  // namespace vorn
