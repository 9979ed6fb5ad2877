#pragma once
// Acquisition: the board's playback and capture devices, looping playback, block capture,
// capture synchronised to the looping output, the continuous double-buffered capture of
// the analyser and the synchronous play-and-capture cycle with its latency measurement.
// Every wait is bounded: a device that stops delivering ends the call with AudioError.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hardware/backend.h"

namespace vorn {

// The device stopped for good in the middle of a transfer (unplugged or switched off).
inline constexpr const char* kDeviceGoneText =
    "The audio device has gone (unplugged or switched off), so the measurement was stopped. "
    "Reconnect it and choose it again in Options > Hardware (or restart the program).";
// Every attempt of a transfer lost samples to an overrun or underrun.
inline constexpr const char* kStreamGapText =
    "The audio stream lost samples (an overrun or underrun) in every attempt, so the "
    "measurement was refused: its samples would not fit together. Close other programs that "
    "use the audio device and measure again.";
// How often a transfer interrupted by a gap is made again before it is refused.
inline constexpr int kGapAttempts = 3;

// A transfer that could not be made without a gap in its samples.
class StreamGapError : public AudioError {
 public:
  StreamGapError() : AudioError(kStreamGapText) {}
};

// A device belongs to the board when its name contains this.
inline constexpr const char* kBoardName = "VORN KT3906";

// True when the board's capture device exists (every operation here does nothing while
// it is false).
bool AudioPresent();
void SetAudioPresent(bool present);

// Product names (at most 32 characters) of all capture devices.
std::vector<std::string> ListInputDevices();
// True when a capture device's name contains the board name; sets AudioPresent.
bool FindBoardAudio();
// Selects the capture and playback devices whose names contain the board name (the last
// match wins).
void LocateBoardAudio();
// The board name in force: kBoardName, or the ALSA device chosen in the settings.
const std::string& BoardDeviceName();
void SetBoardDeviceName(const std::string& name);

void OpenOutput(int rate);
void CloseOutput();
void OpenInputMono(int rate);
void OpenInputStereo(int rate);
void CloseInput();
// Closes and reopens the capture device with its last format.
void ReopenInput();

// Plays `n` samples of `buffer` endlessly until StopPlay. The buffer is read while it
// plays (rewriting it in place changes the sound) and must outlive the playback.
void PlayLoop(std::size_t n, const std::int16_t* buffer);
void StopPlay();

// Captures `n` frames (stereo: A, B interleaved) into `buffer` and returns when they are
// all recorded.
void CaptureBlock(std::size_t n, bool stereo, std::int16_t* buffer);
// Captures `n` frames starting near a period boundary of the looping output (period in
// samples); returns the capture index that corresponds to the boundary.
int CaptureSynced(std::size_t period, std::size_t n, bool stereo, std::int16_t* buffer);

// Endless double-buffered capture into `buffer`: two halves of halfBytes/2 frames each,
// the second starting right after the first. `buffer` must outlive StopContinuous.
void StartContinuous(int half_bytes, int rate, bool stereo, std::int16_t* buffer);
// Frames recorded since StartContinuous. Throws AudioError when the position has not moved
// for longer than a half of the buffer and the stall margin (the device stopped delivering).
std::int64_t ContinuousPosition();
// The half filled last (0 or 1), -1 before the first is complete.
int ContinuousHalfFilled();
bool ContinuousRunning();
// True when the streams were interrupted (an overrun...) since the last call or since
// StartContinuous: the halves filled around it do not hold one piece of signal.
bool ContinuousGap();
void StopContinuous();

// Frames of the looping output that have reached the converter since PlayLoop started it
// (on a calibrated generic interface: that have come out of it, its converter latency
// counted): negative while its first sample is still on the way (the output's latency).
// Nothing while no loop plays.
std::optional<std::int64_t> LoopPosition();
// The continuous capture's position at which the looping output's first sample reaches the
// input. Both streams run on one clock, so their positions read together differ by the lag
// between them (plus a calibrated generic interface's converter latency, which the
// positions do not show). Nothing while no loop plays or no continuous capture runs.
std::optional<std::int64_t> LoopArrivalInContinuous();

// The synchronous cycle: plays `signal` (n samples) `loops` times while capturing, measures
// the latency, keeps the last captured period, reduces it to mono (channel_mode 0 = A,
// 1 = B, 2 = A - B held to +-32767) at the start of `capture` (room for 2n samples), rotates
// it left by the delay so that index 0 is the first played sample, and returns the peak
// absolute value. `delay` receives the latency used: the streams' lag (0 ... 2047) plus the
// converter latency of a calibrated generic interface. A cycle interrupted by an overrun
// is made again (StreamGapError when every attempt was); a device that goes away ends it
// with AudioError(kDeviceGoneText).
int PlayAndCapture(std::size_t n, int loops, int channel_mode, const std::int16_t* signal,
                   std::int16_t* capture, int& delay);
// The same cycle keeping both channels: `capture` (2n samples) holds the last period as n
// stereo frames (A, B interleaved), rotated left by the delay; returns the peak of either
// channel. Without hardware both channels hold the played signal.
int PlayAndCaptureStereo(std::size_t n, int loops, const std::int16_t* signal,
                         std::int16_t* capture, int& delay);
// Copies n samples and returns their largest absolute value.
int PeakOf(std::size_t n, const std::int16_t* source, std::int16_t* dest);

// The latency from the position-difference entries of one cycle: entries above max - 2 or
// below min + 2 are replaced by the mean, the result is the rounded mean after that.
int DelayFromEntries(const std::vector<std::int64_t>& entries);
// Takes the A, B or A - B channel of `frames` stereo frames into mono (in place allowed).
void ReduceToMono(std::size_t frames, int channel_mode, const std::int16_t* stereo,
                  std::int16_t* mono);
// Rotates the first n samples left by `delay`.
void RotateLeft(std::size_t n, int delay, std::int16_t* samples);

// ---- Signal buffers ----------------------------------------------------------------------

struct SignalBuffers {
  std::vector<std::int16_t> capture;  // 2n samples: n stereo frames
  std::vector<std::int16_t> play;     // 2n samples
  std::size_t play_length = 0;        // samples of the loaded signal
  bool loaded = false;                // a signal is loaded in the play buffer
};
SignalBuffers& Signals();
// Multiplies the loaded play signal by scale / Board().AppliedScale (rounded, held to the
// 16-bit range) and records scale as the applied one. A looping signal is rewritten under
// the playback stream's lock, so the output never reads a half-written buffer.
void RescaleLoadedSignal(float scale);
// (Re)allocates both buffers for n frames (zeroed); the loaded flag is cleared.
void AllocSignalBuffers(std::size_t n);
void FreeSignalBuffers();

}  // namespace vorn
