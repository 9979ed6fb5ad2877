#pragma once
// Whether the analyser window is open, for the multi-meter: while it is, the meter reads
// that window's spectra ("Multi-Meter (FFT Slave)") and runs no analyser of its own. The
// window says so before it touches the shared analysis buffers and after it is gone, so a
// meter that captures into those buffers stops first.

#include <functional>

namespace vorn {

void AnalyserWindowOpened();
void AnalyserWindowClosed();
bool AnalyserWindowOpen();

// The one listener (the meter window while it exists); nullptr removes it.
void SetAnalyserWindowListener(std::function<void(bool open)> listener);

}  // namespace vorn
