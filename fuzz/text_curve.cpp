// Reference curves imported from text files: a curve the reader accepts is a whole
// log-spaced record with a usable frequency span.

#include <cmath>
#include <cstdlib>

#include "fuzz_support.h"
#include "graph/model/text_curve.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::Root() / "curve.txt";
  fuzz::WriteInput(path, {data, size});
  const std::optional<TCurveRecord> c = ReadTextCurve(path, 1);
  if (c && !(c->FirstX > 0 && c->LastX >= c->FirstX)) std::abort();
  return 0;
}
