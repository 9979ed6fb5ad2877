#pragma once
// The no-hardware mode: set when the start-up presence test (audio device, serial port,
// box handshake) fails, and again by the options window's probe. While it is set every
// codec and mixer operation returns without action, the current sample rate reads 48000,
// and play-and-capture returns the played signal as its capture.

namespace vorn {

// True while the program runs without its measurement hardware (false at start).
bool NoHardware();
// Changed only by the presence test.
void SetNoHardware(bool on);

}  // namespace vorn
