// The help table "help/helppci.tab" that maps help contexts to manual pages.

#include "files/help_table.h"
#include "fuzz_support.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::Root() / "helppci.tab";
  fuzz::WriteInput(path, {data, size});
  if (const std::optional<HelpTable> t = ReadHelpTable(path)) {
    for (int key : {0, 1, 100, -1, 2147483647}) HelpPage(*t, key);
  }
  return 0;
}
