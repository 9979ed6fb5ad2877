#pragma once
// The board's control layer: codec registers through the port interface, the sampling
// clock, the input range (front-end relays plus the mixer's recording gain), the generator
// output level (attenuator, pad and a fine digital scale), automatic ranging, the phantom
// supply and the gain tables that turn steps into exact factors. The state lives in the
// hardware session (HardwareSession) and is used from the GUI thread only.

#include <cstdint>
#include <functional>

namespace vorn {

// ---- Platform family and unit start-up -------------------------------------------------

// On Linux the board is reached through a kernel device (/dev/port) and the audio streams
// report sample-accurate positions, which is the newer platform family's way of working:
// IsNT() is always true. It means the play-and-capture latency rules of that family
// (delay 0 ... 2047) and default gain tables that describe the board's mixer as the
// virtual lab models it, so levels read right before any calibration.
bool IsNT();
// Selects the default gain tables.
void UnitStartup();
// Frees the shared analysis buffers and the signal buffers.
void UnitShutdown();

// ---- Codec registers --------------------------------------------------------------------

inline constexpr std::uint16_t kCodecIndexPort = 0x300;
inline constexpr std::uint16_t kCodecDataPort = 0x301;

// One register access through the active backend (nothing happens, and reads give 0, when
// the backend has no board ports).
std::uint8_t PortRead(std::uint16_t port);
void PortWrite(std::uint16_t port, std::uint8_t value);

void CodecDisable();
void CodecEnable();
// Starts the codec's auto-calibration and waits (at most 101 status reads, 10 ms apart)
// until its status bit clears.
void CodecAutoCalibrate();
// Programs the clock for `rate` and re-calibrates, unless it is already current.
void SetCodecRate(int rate);
// The rate the audio devices were last opened with (48000 in no-hardware mode).
int CurrentRate();
// Records the rate the streams were opened with (the acquisition layer calls it).
void SetCurrentRate(int rate);

// ---- Board state ---------------------------------------------------------------------------

// The board's gain tables (linear factors), its input range and output level and the
// generator's fine scale. One instance belongs to the hardware session in force; a new
// session starts from the default tables, range 0 and level 0 dBu (or the values its
// options name).
struct BoardState {
  BoardState();  // the default gain tables

  float OutAtten[64];  // output factor at attenuation step j (volume 65535 - 1024*j)
  float InGain[16];    // input factor at recording gain 4096*i
  // Conversion factor of each input range, index range + 4: a sine of peak s (samples) on
  // range r is s / (32767 * RangeGain[r + 4]) volts rms.
  float RangeGain[9];
  std::int32_t MixerMid;  // recording gain value of the +10 dB mixer stage
  float MaxOut;           // rms volts of a full-scale sine, no attenuation, pad off
  float PadFactor;        // the output pad's factor
  float LevelScale;       // kept with the level calibration

  int InputRange = 0;          // -4 ... +4, 10 dB steps, larger = less sensitive
  float OutputLevel = 0.0f;    // generator level in dBu
  float SignalScale = 0.775f;  // fine digital amplitude factor s (<= 1) of the generator
  float AppliedScale = 1.0f;   // the factor already applied to the loaded play signal
  int current_rate = 48000;    // the rate the streams were last opened with
};

// The board of the hardware session in force. Process-wide because the measurement
// engines read the range and the gains and the main window's level controls set them;
// GUI thread only.
BoardState& Board();

// Loads the default tables for the running platform family into the session's board.
void SelectGainTables();

// ---- Input range, output level ----------------------------------------------------------

// Sets the front-end stages and the recording gain for range -4 ... +4 (others: nothing).
// Does not change Board().InputRange.
void SetInputRange(int range);
// One step of automatic ranging; true when Board().InputRange changed and the capture must be
// repeated. `frequency` in Hz, 0 for broadband signals. Throws AudioError when the box
// stopped answering while it switched the range.
bool AutoRange(int peak, float frequency);
// Makes a play-and-capture `cycle` (which returns its peak) and, with `autorange`, makes it
// again after each range step AutoRange takes for `frequency` (at most the nine ranges),
// then tells `range_shown` (when set) the range it ends on. Returns the last peak.
int CaptureAutoRanged(const std::function<int()>& cycle, bool autorange, float frequency,
                      const std::function<void(int)>& range_shown);
// Sets attenuation, pad and SignalScale for `level` dBu and rescales the loaded signal
// (under the playback stream's lock: the audio I/O thread may be reading it). Does not
// change Board().OutputLevel.
void SetOutputLevel(float level);

// True when hardware is present and the phantom supply is on.
bool PhantomOn();
void SetPhantom(bool on);

// ---- Mixer -------------------------------------------------------------------------------

// Finds the board's mixer and zeroes its volumes; 1 when there is none, else 0.
int MixerInit();
void SelectRecordSource(int index);
void SetPlaybackAttenuation(int step);
void SetPlaybackLine(std::uint16_t value);
void SetRecordGain(std::uint16_t value);

// ---- Presence test ----------------------------------------------------------------------

// Start-up probe: +1 when the board's capture device is missing, + the serial port's open
// result (2, 4 or 8), +16 when the box does not answer. A non-zero code enters the
// no-hardware mode and marks the board audio and the box absent.
int PresenceTest();
// The options window's variant: +1 audio device missing, +2 box not answering.
int PresenceTestOptions();

}  // namespace vorn
