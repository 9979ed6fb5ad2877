#pragma once
// The sweep's linear response as the MLS response views take it: the impulse and gated
// spectrum arrays and a view settings record, so magnitude, phase, group delay, step,
// Schroeder and ETC are drawn by the one set of view functions (mls/mls_views.h).

#include "mls/mls_arrays.h"
#include "mls/mls_file.h"
#include "mls/mls_settings.h"
#include "sweep/sweep_file.h"
#include "sweep/sweep_result.h"
#include "sweep/sweep_settings.h"

namespace vorn {

// A view settings record for a sweep: its size, rate, channel, unit and dBRel reference,
// the log span and displayed ranges of the rate, the gate over the whole response
// (rectangular window).
TMlsSettings SweepViewSettings(const TSweepSettings& s);

// The linear response in the arrays (impulse_re = the response, impulse_im zero), gated,
// windowed and transformed as the MLS spectrum step does with `view` (its size must be
// the result's N; no calibration, no impedance).
TMlsArrays SweepViewArrays(const TSweepResult& r, const TMlsSettings& view);

// The linear response of a sweep file as an MLS document (its view settings, the arrays
// above, the unsmoothed magnitude curve, name and notes): what the MLS exports (text, FRD,
// CSV, WAV) write for it.
MlsDocument SweepLinearDocument(const SweepDocument& d);

}  // namespace vorn
