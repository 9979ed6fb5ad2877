// Microphone correction tables (the text files "micA.cal", "micB.cal").

#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "hardware/mic_tables.h"

using namespace vorn;

// Parses the bytes directly as table text and aborts on more than kMicMaxPoints + 1 points or
// kMicMaxPoints + 2 used records. Only then is the data root made, the bytes written as microphone
// A's file and the tables loaded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MicTableText t = ParseMicTable(std::string_view(reinterpret_cast<const char*>(data), size));
  if (t.points > kMicMaxPoints + 1) std::abort();
  if (UsedMicRecords(t.table).size() > kMicMaxPoints + 2) std::abort();
  fuzz::Root();
  fuzz::WriteInput(MicTablePath(MicInput::A), {data, size});
  LoadMicTables();
  UsedMicRecords(MicTable(MicInput::A));
  return 0;
}
