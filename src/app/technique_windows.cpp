/*
 * Registers the MLS and FFT window factories while the object lives, and the destructor
 * unregisters exactly those two techniques.
 */
#include "app/technique_windows.h"

#include "app/window_registry.h"
#include "fft/ui/fft_main_form.h"
#include "mls/ui/mls_main_form.h"

namespace vorn {

TechniqueWindows::TechniqueWindows() {
  RegisterMeasurementWindow(Technique::Mls, [] { return new TMlsMainForm; });
  RegisterMeasurementWindow(Technique::Fft, [] { return new TFFTMainForm; });
}

TechniqueWindows::~TechniqueWindows() {
  UnregisterMeasurementWindow(Technique::Mls);
  UnregisterMeasurementWindow(Technique::Fft);
}

}  // namespace vorn
