// The virtual lab's devices. One core holds the simulated board: its sample clock and
// streams (paced_stream.h: time moves only when the program waits or polls), codec
// registers, mixer, the box firmware on a pseudo-terminal and the device under test
// between output and input.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hardware/backends/lab_faults.h"
#include "hardware/backends/paced_stream.h"
#include "hardware/backends/termios_link.h"
#include "hardware/generic_lab.h"
#include "hardware/virtual_lab.h"

namespace vorn {

namespace {

constexpr const char* kSimDeviceName = "VORN KT3906 (virtual lab)";
constexpr std::int64_t kBlock = 8192;

// Maps the driver's rate to the low nibble it shows in codec register 8. 24000, 12000 and 8000
// have their own values; every other rate, 48000 included, shows 0xC.
int DriverNibble(int rate) {
  switch (rate) {
    case 24000:
      return 0xE;
    case 12000:
      return 0xA;
    case 8000:
      return 0x8;
    default:
      return 0xC;
  }
}

// Decodes register 8's low nibble into the clock rate when a mode change ends. Six nibbles give
// 1600 ... 51200 Hz, the same pairs SetCodecRate writes; any other keeps the rate the stream was
// opened with.
int NibbleRate(int nibble, int driver_rate) {
  switch (nibble) {
    case 0x0:
      return 1600;
    case 0x2:
      return 3200;
    case 0x1:
      return 6400;
    case 0x3:
      return 12800;
    case 0x7:
      return 25600;
    case 0xB:
      return 51200;
    default:
      return driver_rate;
  }
}

// Gives 1.5 dB per 1024 steps below 65535: 65535 gives 0 dB, 64511 gives -1.5 dB, and 0 gives
// about -96 dB.
double VolumeDb(std::uint16_t v) {
  return -1.5 * (65535.0 - v) / 1024.0;
}

class SimCore;
// Points at the most recently constructed SimCore; a destructor clears it only while it still
// points at that core.
SimCore* g_lab = nullptr;

PacedStream::Options StreamOptions(const VirtualLabOptions& o) {
  auto s = PacedStream::Options::Of(o, kSimDeviceName, kBlock);
  // Copies the lab options' latency into the stream options.
  s.latency = o.latency;
  return s;
}

// Implements both the lab's inspection interface and the paced audio streams. The port, mixer,
// parallel and serial adapters below each hold a shared pointer to one core and forward to it.
class SimCore : public VirtualLab, public PacedStream {
 public:
  explicit SimCore(const VirtualLabOptions& o)
      : PacedStream(StreamOptions(o)), gains_(o.ideal_board ? NominalLabBoard() : LabBoard()) {
    fw_.SetVref(static_cast<float>(gains_.vref));
    // Register 8 starts with DriverNibble(48000), which is 0xC; the clock itself changes only when
    // a mode change ends.
    regs_[8] = static_cast<std::uint8_t>(DriverNibble(48000));
    for (auto& v : vol_) v = 0;
    // If the pseudo-terminal cannot be made, master_ and slave_ stay -1 and ServiceBox returns no
    // replies.
    OpenPty();
    g_lab = this;
  }
  ~SimCore() override {
    if (g_lab == this) g_lab = nullptr;
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  // ---- VirtualLab
  BoxFirmware& Firmware() override { return fw_; }
  void SetDut(const std::string& text) override { ChangeDut(text); }
  const std::string& DutText() const override { return DutName(); }
  void SetNoise(double v) override { ChangeNoise(v); }
  // index & 31 wraps any index into the 32 registers.
  std::uint8_t CodecRegister(int index) const override { return regs_[index & 31]; }
  int AutoCalibrations() const override { return autocals_; }
  std::int64_t Now() const override { return Frames(); }
  double OutputGain() const override {
    if (!OutputOpen()) return 0.0;
    // Slot 0's volume becomes (65535 - v) / 1024 steps for the board's attenuator; a closed output
    // gives 0.
    double g = gains_.max_out * gains_.Attenuator((65535.0 - vol_[0]) / 1024.0);
    // A muted slot 1 zeroes the gain; otherwise its volume adds VolumeDb as an amplitude factor.
    g *= mute_[1] ? 0.0 : std::pow(10.0, VolumeDb(vol_[1]) / 20.0);
    // Both bits of 0xC0 in firmware register A must be set for the pad to apply.
    if ((fw_.RegA() & 0xC0) == 0xC0) g *= gains_.pad;
    return g;
  }
  double InputGain() const override {
    const std::uint8_t a = fw_.RegA(), b = fw_.RegB();
    const bool p = (a & 0x03) == 0x03, q = (b & 0x03) == 0x03, r = (b & 0x0C) == 0;
    // p is set when register A's two low bits are set, q when B's are, and r when B's bits 0x0C
    // are both clear. Slot 3's volume (0 when muted) completes the factor. Dividing 32767 by
    // sqrt(2) turns a full-scale sine's peak into rms counts.
    return 32767.0 / std::numbers::sqrt2 * gains_.InputFactor(p, q, r, mute_[3] ? 0 : vol_[3]);
  }
  const LabBoardGains& Gains() const override { return gains_; }
  // Only four input bits are kept; LptStatus shows them in bits 3 ... 6.
  void SetPortInputs(std::uint8_t bits) override { lpt_inputs_ = bits & 0x0F; }
  const std::vector<PortWrite>& PortWrites() const override { return lpt_writes_; }

  // ---- Parallel port
  void LptWrite(int lpt, std::uint8_t v) {
    // lpt & 1 puts LPT1 in slot 1 and LPT2 in slot 0. Each write is also logged with its time for
    // PortWrites().
    lpt_data_[lpt & 1] = v;
    lpt_writes_.push_back({lpt, NowMs(), v});
  }
  std::uint8_t LptData(int lpt) const { return lpt_data_[lpt & 1]; }
  // Inputs 0x0F read as status 0x78.
  std::uint8_t LptStatus() const { return static_cast<std::uint8_t>(lpt_inputs_ << 3); }

  // ---- Ports: the codec's index and data registers; other ports keep what was written.
  std::uint8_t Read(std::uint16_t port) {
    // The index port reads back the selected register, with bit 0x40 set while a mode change is
    // open.
    if (port == 0x300) return static_cast<std::uint8_t>(index_ | (mce_ ? 0x40 : 0));
    if (port == 0x301) {
      std::uint8_t v = regs_[index_];
      // Register 11's bit 0x20 shows busy only for the reads left after a calibration started. A
      // polling loop sees it set three times and clear on the fourth read.
      if (index_ == 11) {
        v = static_cast<std::uint8_t>(v & ~0x20);
        if (calib_reads_ > 0) {
          --calib_reads_;
          v |= 0x20;
        }
      }
      return v;
    }
    return other_[port];
  }
  void Write(std::uint16_t port, std::uint8_t v) {
    if (port == 0x300) {
      const bool was = mce_;
      // Bit 0x40 of an index write opens a mode change. A write that clears it while one is open
      // ends it, which applies registers 8 and 9.
      index_ = v & 31;
      mce_ = (v & 0x40) != 0;
      if (was && !mce_) EndModeChange();
    } else if (port == 0x301) {
      // Register 11 ignores writes; only a calibration drives its busy bit.
      if (index_ != 11) regs_[index_] = v;
    } else {
      // Any other port stores the byte and reads it back unchanged.
      other_[port] = v;
    }
  }

  // ---- Mixer
  void SetVolume(MixerLine line, std::uint16_t v) { vol_[static_cast<int>(line)] = v; }
  void SetMute(MixerLine line, bool m) { mute_[static_cast<int>(line)] = m; }

  // ---- Streams: the driver's rate also stands in the codec's data format register.
  bool OpenOutput(int rate) override {
    if (!PacedStream::OpenOutput(rate)) return false;
    SetDriverNibble(rate);
    return true;
  }
  bool OpenInput(int rate, int channels) override {
    if (!PacedStream::OpenInput(rate, channels)) return false;
    SetDriverNibble(rate);
    return true;
  }

  // ---- Box link
  const std::string& SlavePath() const { return slave_path_; }
  // Hands one byte sent by the program to the firmware; returns how many reply bytes went
  // back on the line.
  int ServiceBox() {
    if (master_ < 0) return 0;
    // Waits up to one second of real time for a byte from the program; if none arrives, or the
    // read fails, the result is 0.
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return 0;
    std::uint8_t b;
    if (::read(master_, &b, 1) != 1) return 0;
    // The firmware's output rms is refreshed from the playing signal and OutputGain before each
    // byte is handled.
    fw_.SetOutputRms(PlayingRms() * OutputGain() * std::numbers::sqrt2 / 32767.0);
    const std::vector<std::uint8_t> reply = fw_.Receive(b);
    // A short write of the reply reports 0 bytes, so SimSerial counts none of it as pending.
    if (!reply.empty() &&
        ::write(master_, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
      return 0;
    return static_cast<int>(reply.size());
  }

 private:
  double OutputVoltsPerCount() const override {
    return OutputGain() * std::numbers::sqrt2 / 32767.0;
  }
  // Channel A reads the device under test, or with its loop switch on the output itself;
  // channel B reads the output. Each channel's converter adds its own noise.
  InputWiring Wiring() const override {
    InputWiring w;
    w.counts_per_volt = InputGain();
    // Bit 0x10 of firmware register A switches channel A's source from 0 to 1; channel B always
    // reads source 1.
    w.source[0] = (fw_.RegA() & 0x10) != 0 ? 1 : 0;
    w.source[1] = 1;
    w.channel_noise = true;
    return w;
  }

  void OpenPty() {
    char name[256] = {};
    // The slave is set raw so bytes pass unchanged, and both ends are closed on exec. The slave's
    // name is kept for the backend's serial_path.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
      master_ = slave_ = -1;
      return;
    }
    termios t{};
    if (::tcgetattr(slave_, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(slave_, TCSANOW, &t);
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slave_path_ = name;
  }

  void SetDriverNibble(int rate) {
    // Keeps register 8's high nibble and replaces only the low one.
    regs_[8] = static_cast<std::uint8_t>((regs_[8] & 0xF0) | DriverNibble(rate));
  }

  void EndModeChange() {
    // For example, a low nibble 0x7 sets 25600 Hz, while 0xC, the driver's value, keeps the opened
    // rate. Bit 0x08 of register 9 then starts a calibration: three busy reads and one more count
    // in autocals_.
    SetRate(NibbleRate(regs_[8] & 0x0F, OpenedRate()));
    if (regs_[9] & 0x08) {
      calib_reads_ = 3;
      ++autocals_;
    }
  }

  LabBoardGains gains_;
  BoxFirmware fw_;

  std::uint8_t regs_[32] = {};
  int index_ = 0;
  bool mce_ = false;
  // calib_reads_ is how many more register-11 reads show busy; autocals_ counts the calibrations
  // started.
  int calib_reads_ = 0, autocals_ = 0;
  // Holds one byte for each of the 65536 port numbers, so any port can be written and read back.
  std::vector<std::uint8_t> other_ = std::vector<std::uint8_t>(65536, 0);

  // Per-line volumes and mutes, indexed by the MixerLine value; the constructor zeroes vol_.
  std::uint16_t vol_[4];
  bool mute_[4] = {};

  int master_ = -1, slave_ = -1;
  std::string slave_path_;

  // Holds the last byte written to each parallel port, and the four input bits the test sets.
  std::uint8_t lpt_data_[2] = {};
  std::uint8_t lpt_inputs_ = 0;
  std::vector<PortWrite> lpt_writes_;
};

class SimPorts : public PortIo {
 public:
  explicit SimPorts(std::shared_ptr<SimCore> c) : c_(std::move(c)) {}
  // The simulated board's ports are always present.
  bool Present() const override { return true; }
  std::uint8_t PortRead(std::uint16_t port) override { return c_->Read(port); }
  void PortWrite(std::uint16_t port, std::uint8_t v) override { c_->Write(port, v); }

 private:
  std::shared_ptr<SimCore> c_;
};

class SimMixer : public Mixer {
 public:
  explicit SimMixer(std::shared_ptr<SimCore> c) : c_(std::move(c)) {}
  // Opening always succeeds; until it is called, Present() is false.
  bool Open() override { return open_ = true; }
  bool Present() const override { return open_; }
  // Only the left value is kept; the right one is dropped.
  void SetVolume(MixerLine line, std::uint16_t left, std::uint16_t) override {
    c_->SetVolume(line, left);
  }
  void SetMute(MixerLine line, bool mute) override { c_->SetMute(line, mute); }
  void SelectRecordSource(int) override {}

 private:
  std::shared_ptr<SimCore> c_;
  bool open_ = false;
};

class SimParallel : public ParallelPort {
 public:
  explicit SimParallel(std::shared_ptr<SimCore> c) : c_(std::move(c)) {}
  bool Open(int lpt) override {
    // Only 1 and 2 open; any other number leaves the port closed (0).
    lpt_ = lpt == 1 || lpt == 2 ? lpt : 0;
    return lpt_ != 0;
  }
  void Close() override { lpt_ = 0; }
  bool IsOpen() const override { return lpt_ != 0; }
  void WriteData(std::uint8_t v) override {
    if (lpt_) c_->LptWrite(lpt_, v);
  }
  std::uint8_t ReadData() override { return lpt_ ? c_->LptData(lpt_) : 0; }
  std::uint8_t ReadStatus() override { return lpt_ ? c_->LptStatus() : 0; }

 private:
  std::shared_ptr<SimCore> c_;
  int lpt_ = 0;
};

// The program's side of the box link is a real terminal (the pty's slave, opened and set up
// through termios); the firmware answers on the master side as each byte arrives. A read
// with no reply pending times out at once on the simulated clock.
class SimSerial : public SerialLink {
 public:
  explicit SimSerial(std::shared_ptr<SimCore> c) : c_(std::move(c)) {}
  int Open(const std::string& path, const SerialSettings& s) override {
    // A fresh open forgets any reply bytes still counted.
    pending_ = 0;
    return link_.Open(path, s);
  }
  void Close() override { link_.Close(); }
  bool IsOpen() const override { return link_.IsOpen(); }
  void SendByte(std::uint8_t b) override {
    if (!link_.IsOpen()) return;
    link_.SendByte(b);
    // The firmware answers each byte at once, and the length of its reply is added to the bytes
    // ReceiveByte may read.
    pending_ += c_->ServiceBox();
  }
  int ReceiveByte() override {
    if (!link_.IsOpen()) return -1;
    // With nothing pending, the read never touches the pty. It advances the simulated clock by 100
    // ms, the link's own time-out, and returns -1.
    if (pending_ == 0) {
      c_->SleepMs(100);
      return -1;
    }
    const int r = link_.ReceiveByte();
    // Only a byte actually read lowers the count; a time-out leaves it.
    if (r >= 0) --pending_;
    return r;
  }

 private:
  std::shared_ptr<SimCore> c_;
  TermiosLink link_;
  int pending_ = 0;
};

}  // namespace

VirtualLab* CurrentVirtualLab() {
  return g_lab;
}

// Gives nothing unless the virtual lab is active; a generic lab's device under test takes
// precedence over the simulated core's.
std::optional<std::string> VirtualLabDut() {
  if (!VirtualLabActive()) return std::nullopt;
  if (GenericLab* generic = CurrentGenericLab()) return generic->DutText();
  if (!g_lab) return std::nullopt;
  return g_lab->DutText();
}

Backend MakeSimBackend(const VirtualLabOptions& options) {
  // One core is shared by every part of the backend, so ports, mixer, streams, clock and links all
  // see the same board.
  auto core = std::make_shared<SimCore>(options);
  const auto faults = MakeLabFaultState(ParseLabFault(options.fault));
  Backend b;
  b.name = "sim";
  b.ports = std::make_unique<SimPorts>(core);
  b.mixer = std::make_unique<SimMixer>(core);
  // The fault state parsed from options.fault wraps both the streams and the serial link. The
  // serial wrapper's waits advance the simulated clock.
  b.streams = FaultyStreams(MakeLabStreams(core), faults);
  b.serial = FaultySerial(std::make_unique<SimSerial>(core), faults,
                          [core](double ms) { core->SleepMs(ms); });
  b.clock = MakeLabClock(core);
  b.parallel = std::make_unique<SimParallel>(core);
  // The virtual box hangs on the port the settings name when the lab starts; the other
  // ports have nothing.
  b.serial_path = [core, port = BoxPortSettings().port.substr(0, 4)](const std::string& name) {
    return name == port ? core->SlavePath() : std::string();
  };
  return b;
}

}  // namespace vorn
