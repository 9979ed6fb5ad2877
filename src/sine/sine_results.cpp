/*
 * Counts, reads, writes and checks the result tables; a table's length is found by scanning for
 * its first zero frequency.
 */
#include "sine/sine_results.h"

#include <cmath>

namespace vorn {

int SinTableCount(const TSinTable& t) {
  int n = 0;
  while (n < kSinMaxSteps && t[n].Freq != 0.0f) ++n;
  return n;
}

void WriteSinTable(RecordWriter& w, const TSinTable& t) {
  SinTableCoding::Put(w.Extend(kSinResultTableSize).data(), t);
}

TSinTable ReadSinTable(RecordReader& r) {
  if (!r.Has(kSinResultTableSize)) throw FileError("sinusoidal result table truncated");
  TSinTable t{};
  SinTableCoding::Get(r.Block(kSinResultTableSize).data(), t);
  for (TSinPoint& p : t) {
    if (!std::isfinite(p.Re)) p.Re = 0.0f;
    if (!std::isfinite(p.Im)) p.Im = 0.0f;
    // A non-finite frequency becomes 0 and so ends the table at that entry for SinTableCount.
    if (!std::isfinite(p.Freq)) p.Freq = 0.0f;
  }
  return t;
}

bool SinTableValid(const TSinTable& t) {
  const int n = SinTableCount(t);
  for (int i = 0; i < n; ++i) {
    if (!(t[i].Freq > 0.0f && t[i].Freq <= 24000.0f)) return false;
    // Entries after the first zero frequency are not checked.
    if (i > 0 && !(t[i].Freq > t[i - 1].Freq)) return false;
  }
  return true;
}

}  // namespace vorn
