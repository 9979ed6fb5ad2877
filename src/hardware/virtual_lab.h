#pragma once
// The virtual lab: a software model of the board for demonstration, training and tests.
// Codec registers, mixer gains, the front end driven by the box registers, the box
// firmware answering on a pseudo-terminal, sample-accurate streams on one simulated clock
// and a device under test (DUT) between output and input.
//
// Physical scale (nominal, see LabBoardGains): a full-scale sine at the output is MaxOut =
// +12 dBu rms with the pad off and no attenuation; a full-scale sine at the input on range r
// is 10^(r/2) V rms. Channel A reads the DUT's output, channel B the DUT's input (the
// generator's output). With a loop switch on, its channel reads the generator's output
// directly. The output pad brings the full-scale output to 0.1 V rms, the full scale of
// input range -2: on an ideal board, with the pad on, attenuation step 0 and range -2
// (SetOutputPad(true), SetPlaybackAttenuation(0), SetInputRange(-2)) a wire returns every
// sample unchanged.
// Time moves only when the program waits (HardwareSleepMs, the bounded waits of the
// acquisition operations) or keeps polling positions, so results are exactly repeatable;
// paced, those waits also take the real time they stand for.

#include <complex>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hardware/backend.h"

namespace vorn {

// The source resistance of the board's internal divider for impedance DUTs.
inline constexpr double kDividerOhms = 149.65;
// The board's nominal full-scale output: +12 dBu rms.
inline constexpr double kSimMaxOutVolts = 0.775 * 3.9810717055349722;

// The analog gains of a board. The nominal ones are the design that the default gain
// tables describe. A real board is a few percent off its design in every stage, which is
// what the level calibration measures; the virtual lab's own board (LabBoard()) is off
// like that, so the lab reads a few percent wrong until it is calibrated. Tests of the
// acquisition path run an ideal board (VirtualLabOptions::ideal_board), whose gains are
// exactly the nominal ones.
struct LabBoardGains {
  double vref;       // comparator threshold in volts rms; the box's memory holds it
  double max_out;    // rms volts of a full-scale sine: attenuation step 0, pad off
  double pad;        // factor of the output pad
  double converter;  // range 0: a 1 V rms sine peaks at 32767 * converter counts
  double stage_p;    // input stage factors (P: -30 dB, Q: -10 dB, R: +20 dB nominal)
  double stage_q;
  double stage_r;
  double mixer_db;      // recording gain at full volume, dB (linear in dB over the volume)
  double atten_db;      // playback attenuation per 1024 volume steps, dB
  double atten_ripple;  // relative deviation of the attenuator's steps from atten_db

  // The output attenuator's factor at volume 65535 - 1024 * step (1 at step 0).
  double Attenuator(double step) const;
  // The recording gain's factor at volume `value` (1 while the line is off, value 0).
  double RecordGain(std::uint16_t value) const;
  // Peak counts / 32767 of a 1 V rms sine at the converter with these stages switched:
  // the board's true conversion factor (the RangeGain of a range).
  double InputFactor(bool p, bool q, bool r, std::uint16_t record_gain) const;
  // The true RangeGain of input range -4 ... +4, when the +10 dB mixer stage is the
  // recording value `mixer_mid`.
  double RangeGain(int range, int mixer_mid) const;
};
LabBoardGains NominalLabBoard();
LabBoardGains LabBoard();

// One part of a DUT chain: a stretch of linear devices or the nonlinearity. Processes
// whole blocks of volts; the output lags the input by Latency() frames.
class DutSegment {
 public:
  virtual ~DutSegment() = default;
  virtual void Process(double* samples, std::size_t n) = 0;
  virtual void Reset() = 0;
  virtual int Latency() const = 0;
  // The response of a device known by its samples (the room), which the chain's analytic
  // response leaves out; 1 for the others.
  virtual std::complex<double> SampledResponse(double) const { return 1.0; }
};
struct AnalogResponse;

// A parsed DUT: devices applied in order. Names: wire, lowpass1:fc, highpass1:fc,
// lowpass2:fc,q, highpass2:fc,q, delay:ms, resistor:r, capacitor:c, inductor:l,r,
// speaker:re,le,fs,qms,qes,vas,sd[,mass,box], distort:h2,h3, room:t60[,drr,position] (a direct
// sound and a seeded exponential noise tail: hardware/backends/lab_room.h); joined with '+'.
// Each linear device is its analog self (its analytic response from DC to 0.45 of the
// rate); a delay is exact to a fraction of a sample.
class Dut {
 public:
  // Throws std::invalid_argument with a message naming the fault.
  static Dut Parse(const std::string& text, double rate);
  // Runs a block through the chain. The output lags by Latency() frames: the caller feeds
  // the input that much ahead of the output it wants.
  void Process(double* samples, std::size_t n);
  void Reset();
  int Latency() const;
  // The small-signal response of the chain at `hz` (the nonlinearity counts 1): the
  // analytic one, times a room's own.
  std::complex<double> Response(double hz) const;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::shared_ptr<DutSegment>> segments_;
  std::shared_ptr<const AnalogResponse> response_;
};

// Electrical impedance of a moving-coil driver from its small-signal parameters
// (ohms; re, le in H, fs Hz, vas litres, sd m^2, mass grams added, box litres or 0).
struct SpeakerParams {
  double re = 6, le = 0.5e-3, fs = 50, qms = 5, qes = 0.5, vas = 20, sd = 0.0133;
  double mass = 0, box = 0;
};
std::complex<double> SpeakerImpedance(const SpeakerParams& p, double hz);

// The box firmware: answers the byte protocol. Fed byte by byte.
class BoxFirmware {
 public:
  BoxFirmware();
  // Replies to one received byte (0, 1 or 2 bytes go back).
  std::vector<std::uint8_t> Receive(std::uint8_t b);
  std::uint8_t RegA() const { return reg_a_; }
  std::uint8_t RegB() const { return reg_b_; }
  // Comparator input: the rms volts at the output (set by the lab before a status read).
  void SetOutputRms(double v) { output_rms_ = v; }
  void SetMemory(const std::uint8_t (&bytes)[12]);
  // The comparator's reference, also written to the memory's first four bytes.
  void SetVref(float volts);
  // A faulty comparator for tests: stuck reporting "above" (1) or "not above" (0); -1
  // compares again.
  void SetComparatorStuck(int state) { stuck_ = state; }
  void SetTemperatureReading(std::uint8_t a) { temperature_ = a; }
  float Vref() const;
  // Every register write received: 'A' or 'B' and the value, oldest first.
  struct RegisterWrite {
    char reg;
    std::uint8_t value;
  };
  const std::vector<RegisterWrite>& Writes() const { return writes_; }
  void ClearWrites() { writes_.clear(); }
  // Every byte received on the line, oldest first.
  const std::vector<std::uint8_t>& Received() const { return received_; }
  void ClearReceived() { received_.clear(); }

 private:
  enum class State { Command, Arg, Address };
  State state_ = State::Command;
  std::uint8_t command_ = 0;
  std::uint8_t reg_a_ = 0, reg_b_ = 0;
  std::uint8_t memory_[12] = {};
  std::uint8_t temperature_ = 219;
  double output_rms_ = 0;
  int stuck_ = -1;
  std::vector<RegisterWrite> writes_;
  std::vector<std::uint8_t> received_;
};

class VirtualLab;
struct VirtualLabOptions {
  std::string dut = "wire";
  double noise = 0;  // volts rms at each input
  int latency = 300;
  std::uint64_t seed = 1;
  // The board's gains are exactly the nominal ones (NominalLabBoard()) instead of the
  // lab board's own (LabBoard()).
  bool ideal_board = false;
  // Frames the simulated clock moves per position read (the time a poll costs).
  int poll_frames = 4;
  // Keep the pace of a real board: simulated time never runs ahead of the wall clock (the
  // window program, so averaging, loops and meters look as they will on a board). Off, the
  // lab runs as fast as it computes (tests, the command line).
  bool paced = false;
  // A fault the lab's devices play (hardware/backends/lab_faults.h), "" for none.
  std::string fault;
};

// Builds the sim backend. The lab itself stays reachable through CurrentVirtualLab()
// while that backend is installed.
Backend MakeSimBackend(const VirtualLabOptions& options);
// The lab behind the installed sim backend, or null.
VirtualLab* CurrentVirtualLab();
// The device under test while the virtual lab stands in for the board, else nothing: what
// a measurement made now records about its origin.
std::optional<std::string> VirtualLabDut();

// Inspection and configuration of the lab (tests, demonstrations).
class VirtualLab {
 public:
  virtual ~VirtualLab() = default;
  virtual BoxFirmware& Firmware() = 0;
  virtual void SetDut(const std::string& text) = 0;
  // The device under test as it was named.
  virtual const std::string& DutText() const = 0;
  virtual void SetNoise(double volts_rms) = 0;
  // The codec register file (index 0 ... 31).
  virtual std::uint8_t CodecRegister(int index) const = 0;
  // Number of auto-calibrations the codec ran.
  virtual int AutoCalibrations() const = 0;
  // Simulated time in frames at the base rate.
  virtual std::int64_t Now() const = 0;
  // Rms volts of a full-scale sine at the output in the current state.
  virtual double OutputGain() const = 0;
  // Sample value of a 1 V peak at channel A's input in the current state.
  virtual double InputGain() const = 0;
  // The board's true analog gains (what a level calibration should find).
  virtual const LabBoardGains& Gains() const = 0;
  // The parallel port's model (LPT1 and LPT2 exist): the levels at its four inputs (bits
  // 0 ... 3), and every byte written to its data register with the lab time, ms.
  virtual void SetPortInputs(std::uint8_t bits) = 0;
  struct PortWrite {
    int lpt;
    double ms;
    std::uint8_t value;
  };
  virtual const std::vector<PortWrite>& PortWrites() const = 0;
};

}  // namespace vorn
