/*
 * Carries out the board control layer over the active backend: register accesses go to its port
 * interface and volume and mute settings to its mixer. The codec routines and the mixer setters
 * first check NoHardware and the interface's presence. The codec is programmed through an index
 * port and a data port, and bit 0x40 of an index write holds a mode change open while clock and
 * calibration bits are set. The range and level setters turn a target into front-end stages, mixer
 * steps and a digital scale, using the session's BoardState tables that DefaultGainTables fills.
 */
#include "hardware/board.h"

#include <algorithm>
#include <cmath>

#include "core/transform_buffers.h"
#include "hardware/audio.h"
#include "hardware/backend.h"
#include "hardware/box.h"
#include "hardware/generic_interface.h"
#include "hardware/hardware_state.h"
#include "hardware/run_mode.h"
#include "hardware/virtual_lab.h"

namespace vorn {

namespace {

// The board's mixer on this platform: the playback volume attenuates 1.5 dB per 1024
// steps, the recording gain rises linearly in dB to +20 dB at full volume, so the
// recording value 32768 is the +10 dB stage. Full scale on range r is 10^(r/2) V rms; the
// output's maximum and pad are the board's nominal ones. A board is a few percent off
// these until its level calibration is loaded.
void DefaultGainTables(BoardState& b) {
  const LabBoardGains nominal = NominalLabBoard();
  // Step j is -1.5j dB: j = 0 gives 1.0 and j = 20 gives about 0.0316 (-30 dB).
  for (int j = 0; j < 64; ++j) b.OutAtten[j] = static_cast<float>(std::pow(10.0, -1.5 * j / 20.0));
  for (int i = 0; i < 16; ++i)
    b.InGain[i] = static_cast<float>(std::pow(10.0, 4096.0 * i / 65535.0));
  b.MixerMid = 32768;
  // Range r scales by 10^(-r/2): r = -4 gives 100, r = 0 gives 1 and r = +4 gives 0.01.
  for (int r = -4; r <= 4; ++r) b.RangeGain[r + 4] = static_cast<float>(std::pow(10.0, -r / 2.0));
  b.MaxOut = static_cast<float>(nominal.max_out);
  b.PadFactor = static_cast<float>(nominal.pad);
  b.LevelScale = 1.0f;
}

PortIo& Ports() {
  return *ActiveBackend().ports;
}
Mixer& BoardMixer() {
  return *ActiveBackend().mixer;
}

// The codec is reachable: hardware present and the board's own ports exist. On a generic
// audio interface there are no board ports and nothing is ever written.
bool CodecReachable() {
  return !NoHardware() && Ports().Present();
}
bool MixerReachable() {
  return !NoHardware() && BoardMixer().Present();
}

// Selects register `index` on the index port, then reads its value from the data port.
std::uint8_t SelectAndRead(std::uint8_t index) {
  PortWrite(kCodecIndexPort, index);
  return PortRead(kCodecDataPort);
}

}  // namespace

BoardState::BoardState() {
  DefaultGainTables(*this);
}

BoardState& Board() {
  return CurrentHardware().board;
}

bool IsNT() {
  return true;
}

void UnitStartup() {
  SelectGainTables();
}

void UnitShutdown() {
  SharedTransform() = TransformBuffers{};
  FreeSignalBuffers();
}

std::uint8_t PortRead(std::uint16_t port) {
  PortIo& p = Ports();
  return p.Present() ? p.PortRead(port) : 0;
}

void PortWrite(std::uint16_t port, std::uint8_t value) {
  PortIo& p = Ports();
  if (p.Present()) p.PortWrite(port, value);
}

void CodecDisable() {
  if (!CodecReachable()) return;
  // Register 9's two low bits are the ones this pair clears and sets; its other bits are written
  // back unchanged.
  const std::uint8_t v = SelectAndRead(9);
  PortWrite(kCodecDataPort, v & ~0x03);
}

void CodecEnable() {
  if (!CodecReachable()) return;
  const std::uint8_t v = SelectAndRead(9);
  PortWrite(kCodecDataPort, v | 0x03);
}

void CodecAutoCalibrate() {
  if (!CodecReachable()) return;
  // The steps run in this order: disable, select register 9 with the mode-change bit 0x40, set its
  // 0x08 bit, then select register 11 without 0x40, which ends the mode change. In the virtual lab
  // that last step starts the calibration.
  CodecDisable();
  HardwareSleepMs(10);
  PortWrite(kCodecIndexPort, 0x40 | 9);
  HardwareSleepMs(10);
  PortWrite(kCodecDataPort, PortRead(kCodecDataPort) | 0x08);
  HardwareSleepMs(10);
  PortWrite(kCodecIndexPort, 11);
  // The status bit clears when the calibration is done; give up after about a second.
  for (int reads = 0; reads < 101; ++reads) {
    // At most 101 reads, 10 ms apart; the codec is re-enabled whether or not the bit cleared.
    if ((PortRead(kCodecDataPort) & 0x20) == 0) break;
    HardwareSleepMs(10);
  }
  CodecEnable();
}

void SetCodecRate(int rate) {
  // Skipped when the rate equals the one the streams were opened with; this function does not
  // record the new rate.
  if (!CodecReachable() || CurrentRate() == rate) return;
  CodecDisable();
  PortWrite(kCodecIndexPort, 0x40 | 8);
  int nibble = -1;
  // These six rates have their own clock codes; for any other rate the low nibble the driver put
  // in register 8 stays.
  switch (rate) {
    case 1600:
      nibble = 0x0;
      break;
    case 3200:
      nibble = 0x2;
      break;
    case 6400:
      nibble = 0x1;
      break;
    case 12800:
      nibble = 0x3;
      break;
    case 25600:
      nibble = 0x7;
      break;
    case 51200:
      nibble = 0xB;
      break;
    default:
      break;  // the rate the audio driver set stands
  }
  if (nibble >= 0) {
    const std::uint8_t v = PortRead(kCodecDataPort);
    PortWrite(kCodecDataPort, static_cast<std::uint8_t>((v & 0xF0) | nibble));
  }
  // Selecting register 0 without 0x40 ends the mode change; in the virtual lab this is where the
  // new rate is applied. The codec then gets 200 ms before it is enabled and calibrated.
  PortWrite(kCodecIndexPort, 0);
  HardwareSleepMs(200);
  CodecEnable();
  CodecAutoCalibrate();
}

int CurrentRate() {
  return NoHardware() ? 48000 : Board().current_rate;
}
void SetCurrentRate(int rate) {
  Board().current_rate = static_cast<std::uint16_t>(rate);
}

void SelectGainTables() {
  // An ordinary interface standing in for the board has no box and none of its stages.
  if (!ActiveBackend().expects_box) {
    GenericDefaultTables(Board());
  } else {
    DefaultGainTables(Board());
  }
}

void SetInputRange(int range) {
  struct Row {
    bool p, q, r;
    int gain;  // -1: MixerMid
  };
  // Rows are indexed by range + 4; a gain of -1 stands for Board().MixerMid. For example, range -3
  // sets only stage r and a recording gain of MixerMid (32768 with the default tables).
  static const Row kRows[9] = {
      {false, false, true, 65535},  // -4
      {false, false, true, -1},     // -3
      {false, false, true, 0},      // -2
      {false, false, false, -1},    // -1
      {false, false, false, 0},     // 0
      {false, true, false, 0},      // +1
      {true, false, false, -1},     // +2
      {true, false, false, 0},      // +3
      {true, true, false, 0},       // +4
  };
  // Ranges outside -4 ... +4 change nothing.
  if (range < -4 || range > 4) return;
  const Row& row = kRows[range + 4];
  // Range +1 switches Q and R before P; every other range switches P first.
  if (range == 1) {
    SetStageQ(row.q);
    SetStageR(row.r);
    SetStageP(row.p);
  } else {
    SetStageP(row.p);
    SetStageQ(row.q);
    SetStageR(row.r);
  }
  SetRecordGain(static_cast<std::uint16_t>(row.gain < 0 ? Board().MixerMid : row.gain));
}

bool AutoRange(int peak, float frequency) {
  if (NoHardware()) return false;
  const long f = static_cast<long>(frequency);
  // The thresholds narrow above 18 kHz: at 20000 Hz a peak above 24000 steps up and one below 6000
  // steps down. Above 25 kHz they widen again to 32766 and 7000.
  int upper = 32000, lower = 7000;
  if (f <= 18000) {
    upper = 32000, lower = 7000;
  } else if (f <= 20000) {
    upper = 24000, lower = 6000;
  } else if (f <= 21800) {
    upper = 18000, lower = 4500;
  } else if (f <= 25000) {
    upper = 10000, lower = 2500;
  } else {
    upper = 32766, lower = 7000;
  }
  int& range = Board().InputRange;
  const bool box = BoxPresent();
  // Going up moves one range at most, and only from +3 or below; the box must still answer, then
  // 100 ms pass before the next capture.
  if (peak > upper && range <= 3) {
    range += 1;
    SetInputRange(range);
    RequireBoxAnswering(box);
    HardwareSleepMs(100);
    return true;
  }
  if (peak < lower && range >= -3) {
    // Going down jumps by the headroom in 10 dB steps, floored at -4. A peak of 1000 gives
    // trunc(2*log10(32767/1001)) = trunc(3.03) = 3 steps. Any peak from 0 up to the lower
    // threshold gives at least 1 step.
    const int steps = static_cast<int>(std::trunc(2.0 * std::log10(32767.0 / (peak + 1.0))));
    range = std::max(-4, range - steps);
    SetInputRange(range);
    RequireBoxAnswering(box);
    HardwareSleepMs(100);
    return true;
  }
  return false;
}

int CaptureAutoRanged(const std::function<int()>& cycle, bool autorange, float frequency,
                      const std::function<void(int)>& range_shown) {
  constexpr int kMaxRangeSteps = 9;  // -4 ... +4: autoranging cannot need more
  int peak = cycle();
  if (!autorange) return peak;
  // The cycle is repeated after each range change, at most nine times, so the returned peak is one
  // taken at the final range.
  for (int i = 0; i < kMaxRangeSteps && AutoRange(peak, frequency); ++i) peak = cycle();
  if (range_shown) range_shown(Board().InputRange);
  return peak;
}

void SetOutputLevel(float level) {
  if (NoHardware()) return;
  BoardState& b = Board();
  // e is the wanted level as a fraction of MaxOut, 0 dBu being 0.775 V rms; the pad is used only
  // when e lies below PadFactor.
  double e = 0.775 * std::pow(10.0, level / 20.0) / b.MaxOut;
  const bool pad = e < b.PadFactor;
  const double d = pad ? b.PadFactor : 1.0;
  if (e > b.OutAtten[0]) e = b.OutAtten[0];
  int h = 0;
  // Picks the most attenuation that still reaches e and leaves the rest to SignalScale. With the
  // pad off and e = 0.05, it stops at j = 17 (0.0531), so s = 0.05 / 0.0531, about 0.94.
  for (int j = 63; j >= 0; --j) {
    if (b.OutAtten[j] * d >= e) {
      h = j;
      break;
    }
  }
  // The pad is switched on before the attenuator changes, and switched off only after it changes.
  if (pad) {
    SetOutputPad(true);
    SetPlaybackAttenuation(h);
  } else {
    SetPlaybackAttenuation(h);
    SetOutputPad(false);
  }
  const float s = static_cast<float>(std::min(1.0, e / (d * b.OutAtten[h])));
  b.SignalScale = s;
  RescaleLoadedSignal(s);
}

bool PhantomOn() {
  return !NoHardware() && BoxPresent() && Box().phantom;
}

void SetPhantom(bool on) {
  if (NoHardware() || !BoxPresent()) return;
  if (Box().phantom != on) SetPhantomSwitch(on);
}

// All four lines start at volume 0, and every line except PlaybackWave is muted; SetPlaybackLine
// mutes that line whenever its value is 0.
int MixerInit() {
  Mixer& m = BoardMixer();
  if (!m.Open()) return 1;
  for (MixerLine line : {MixerLine::PlaybackMaster, MixerLine::PlaybackWave,
                         MixerLine::RecordMaster, MixerLine::RecordSource}) {
    m.SetVolume(line, 0, 0);
  }
  m.SetMute(MixerLine::PlaybackMaster, true);
  m.SetMute(MixerLine::RecordMaster, true);
  m.SetMute(MixerLine::RecordSource, true);
  return 0;
}

void SelectRecordSource(int index) {
  if (MixerReachable()) BoardMixer().SelectRecordSource(index);
}

void SetPlaybackAttenuation(int step) {
  if (!MixerReachable()) return;
  step = std::clamp(step, 0, 63);
  // Step 0 is full volume 65535; step 63 gives 65535 - 64512 = 1023.
  const auto v = static_cast<std::uint16_t>(65535 - 1024 * step);
  BoardMixer().SetVolume(MixerLine::PlaybackMaster, v, v);
}

void SetPlaybackLine(std::uint16_t value) {
  if (!MixerReachable()) return;
  BoardMixer().SetVolume(MixerLine::PlaybackWave, value, value);
  BoardMixer().SetMute(MixerLine::PlaybackWave, value == 0);
}

void SetRecordGain(std::uint16_t value) {
  if (!MixerReachable()) return;
  BoardMixer().SetVolume(MixerLine::RecordSource, value, value);
  BoardMixer().SetMute(MixerLine::RecordSource, value == 0);
}

}  // namespace vorn
