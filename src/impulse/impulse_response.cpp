/*
 * Sizing and peak upkeep for ImpulseResponse; Resize leaves contents and peak alone when N and the
 * arrays already match, otherwise zeroes all five arrays.
 */
#include "impulse/impulse_response.h"

#include <cmath>

namespace vorn {

void ImpulseResponse::Resize(int n) {
  if (n == N && static_cast<int>(impulse_re.size()) == n) return;
  N = n;
  for (auto* v : {&impulse_re, &impulse_im, &spectrum_re, &spectrum_im, &time_view})
    v->assign(static_cast<std::size_t>(n), 0.0f);
  peak_impulse = 0.0f;
}

void ImpulseResponse::RecomputePeak() {
  float p = 0.0f;
  for (float v : impulse_re) p = std::fmax(p, std::fabs(v));
  peak_impulse = p;
}

}  // namespace vorn
