#pragma once
// The result arrays of the MLS technique: the impulse response with its gated and windowed
// spectrum and time view (the shared impulse-response model), and whether a calibration
// file was applied.

#include "impulse/impulse_response.h"

namespace vorn {

struct TMlsArrays : ImpulseResponse {
  bool calibrated = false;  // the last spectrum step applied a calibration file

  friend bool operator==(const TMlsArrays&, const TMlsArrays&) = default;
};

}  // namespace vorn
