#pragma once
// Faults the virtual lab can play, so that every measurement is proven to end with a clear
// message, keep the previous result and work again on a retry. They live only in the lab's
// devices: the program's own code paths are the real ones.
//
// A fault is named like a device under test: KIND or KIND:after=FRAMES. It fires once the
// lab has captured FRAMES frames (default 4096) since it was set, i.e. in the middle of a
// measurement, and stays until it is cleared:
//   stall       the audio device hangs: capture and playback positions stop moving;
//   short       reads return fewer frames than asked and then none: the capture position
//               stops short of the transfer while the output plays on;
//   overrun     the capture keeps falling into overruns (the machine cannot keep up):
//               frames are lost between any two looks at its position, each loss is
//               reported as a gap of the streams, and the stream recovers and runs on;
//   unplug      the device disappears: both streams stop, it is no longer listed and
//               cannot be opened until it is back;
//   box-garbage the box answers with wrong bytes;
//   box-silent  the box stops answering;
//   box-late    every reply of the box comes after the read time-out.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hardware/backend.h"

namespace vorn {

enum class LabFaultKind { None, Stall, Short, Overrun, Unplug, BoxGarbage, BoxSilent, BoxLate };

struct LabFault {
  LabFaultKind kind = LabFaultKind::None;
  std::int64_t after = 4096;  // captured frames before it fires
};

// Parses a fault's name ("" = none). Throws std::invalid_argument naming the fault.
LabFault ParseLabFault(const std::string& text);

// The fault state shared by the lab's faulty devices.
struct LabFaultState;

// Wraps the lab's devices; with no fault set they pass everything through unchanged.
// `sleep_ms` waits on the lab's clock (a read time-out of the box).
std::shared_ptr<LabFaultState> MakeLabFaultState(const LabFault& fault);
std::unique_ptr<AudioStreams> FaultyStreams(std::unique_ptr<AudioStreams> inner,
                                            std::shared_ptr<LabFaultState> state);
std::unique_ptr<SerialLink> FaultySerial(std::unique_ptr<SerialLink> inner,
                                         std::shared_ptr<LabFaultState> state,
                                         std::function<void(double)> sleep_ms);

// Sets the fault of the running virtual lab ("" clears it; a cleared fault leaves the
// devices working again at once). Throws std::invalid_argument for an unknown fault, and
// std::logic_error while no virtual lab runs.
void SetLabFault(const std::string& text);

}  // namespace vorn
