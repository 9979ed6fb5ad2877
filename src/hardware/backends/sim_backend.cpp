// The virtual lab's devices. One core holds the simulated board: its sample clock (time
// moves only when the program waits or polls), codec registers, mixer, the box firmware on
// a pseudo-terminal and the device under test between output and input. Audio is computed
// in whole blocks as time moves, so a cycle costs about the same as copying its samples.
// The output signal is computed as far ahead as the device under test lags (its models
// are centred filters), so the device's output lines up with its input exactly.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

#include "hardware/backends/lab_faults.h"
#include "hardware/backends/termios_link.h"
#include "hardware/generic_lab.h"
#include "hardware/virtual_lab.h"

namespace vorn {

namespace {

constexpr const char* kSimDeviceName = "VORN KT3906 (virtual lab)";
constexpr std::int64_t kBlock = 8192;
// Position reads without any wait in between before the clock is moved by the reads
// themselves (a busy-waiting caller still sees time pass).
constexpr int kSpinReads = 4096;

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

double VolumeDb(std::uint16_t v) {
  return -1.5 * (65535.0 - v) / 1024.0;
}

class SimCore;
SimCore* g_lab = nullptr;

class SimCore : public VirtualLab {
 public:
  explicit SimCore(const VirtualLabOptions& o)
      : opts_(o),
        gains_(o.ideal_board ? NominalLabBoard() : LabBoard()),
        dut_(Dut::Parse(o.dut, 48000)),
        rng_(o.seed) {
    fw_.SetVref(static_cast<float>(gains_.vref));
    ResetAhead();
    regs_[8] = static_cast<std::uint8_t>(DriverNibble(48000));
    for (auto& v : vol_) v = 0;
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
  void SetDut(const std::string& text) override {
    dut_ = Dut::Parse(text, codec_rate_);
    opts_.dut = text;
    ResetAhead();
  }
  const std::string& DutText() const override { return opts_.dut; }
  void SetNoise(double v) override { opts_.noise = v; }
  std::uint8_t CodecRegister(int index) const override { return regs_[index & 31]; }
  int AutoCalibrations() const override { return autocals_; }
  std::int64_t Now() const override { return now_; }
  double OutputGain() const override {
    if (!out_open_) return 0.0;
    double g = gains_.max_out * gains_.Attenuator((65535.0 - vol_[0]) / 1024.0);
    g *= mute_[1] ? 0.0 : std::pow(10.0, VolumeDb(vol_[1]) / 20.0);
    if ((fw_.RegA() & 0xC0) == 0xC0) g *= gains_.pad;
    return g;
  }
  double InputGain() const override {
    const std::uint8_t a = fw_.RegA(), b = fw_.RegB();
    const bool p = (a & 0x03) == 0x03, q = (b & 0x03) == 0x03, r = (b & 0x0C) == 0;
    return 32767.0 / std::numbers::sqrt2 * gains_.InputFactor(p, q, r, mute_[3] ? 0 : vol_[3]);
  }
  const LabBoardGains& Gains() const override { return gains_; }
  void SetPortInputs(std::uint8_t bits) override { lpt_inputs_ = bits & 0x0F; }
  const std::vector<PortWrite>& PortWrites() const override { return lpt_writes_; }

  // ---- Parallel port
  void LptWrite(int lpt, std::uint8_t v) {
    lpt_data_[lpt & 1] = v;
    lpt_writes_.push_back({lpt, now_ms_, v});
  }
  std::uint8_t LptData(int lpt) const { return lpt_data_[lpt & 1]; }
  std::uint8_t LptStatus() const { return static_cast<std::uint8_t>(lpt_inputs_ << 3); }

  // ---- Clock
  void SleepMs(double ms) {
    spin_ = 0;
    if (!(ms > 0)) return;
    now_ms_ += ms;
    const double f = ms * codec_rate_ / 1000.0 + frac_;
    const auto whole = static_cast<std::int64_t>(std::floor(f));
    frac_ = f - static_cast<double>(whole);
    Advance(whole);
  }
  double NowMs() const { return now_ms_; }

  // ---- Ports: the codec's index and data registers; other ports keep what was written.
  std::uint8_t Read(std::uint16_t port) {
    if (port == 0x300) return static_cast<std::uint8_t>(index_ | (mce_ ? 0x40 : 0));
    if (port == 0x301) {
      std::uint8_t v = regs_[index_];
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
      index_ = v & 31;
      mce_ = (v & 0x40) != 0;
      if (was && !mce_) EndModeChange();
    } else if (port == 0x301) {
      if (index_ != 11) regs_[index_] = v;
    } else {
      other_[port] = v;
    }
  }

  // ---- Mixer
  void SetVolume(MixerLine line, std::uint16_t v) { vol_[static_cast<int>(line)] = v; }
  void SetMute(MixerLine line, bool m) { mute_[static_cast<int>(line)] = m; }

  // ---- Streams
  bool OpenOutput(int rate) {
    SetDriverRate(rate);
    out_open_ = true;
    return true;
  }
  void CloseOutput() {
    StopPlayback();
    out_open_ = false;
  }
  bool OpenInput(int rate, int channels) {
    if (channels != 1 && channels != 2) return false;
    StopCapture();
    SetDriverRate(rate);
    channels_ = channels;
    in_open_ = true;
    return true;
  }
  void CloseInput() {
    StopCapture();
    in_open_ = false;
  }
  int Channels() const { return in_open_ ? channels_ : 0; }
  int StreamRate() const { return out_open_ || in_open_ ? driver_rate_ : 0; }

  void StartPlayback(const std::int16_t* s, std::size_t n, std::uint32_t loops) {
    if (!out_open_ || n == 0) return;
    play_ = s, play_n_ = n, play_loops_ = loops, tp_ = now_;
    playing_ = true;
    spin_ = 0;  // a new transfer: its position sampling runs on a still clock
  }
  void StopPlayback() {
    playing_ = false;
    play_ = nullptr;
  }
  void StartCapture(std::int16_t* buffer, std::size_t ring, std::uint64_t total) {
    if (!in_open_ || ring == 0) return;
    cap_ = buffer, ring_ = ring, total_ = static_cast<std::int64_t>(total), tc_ = now_;
    capturing_ = true;
    spin_ = 0;
    cap_last_ = 0;
  }
  void StopCapture() {
    if (capturing_) cap_last_ = CapturedFrames();
    capturing_ = false;
    cap_ = nullptr;
  }
  std::int64_t PlayPosition() {
    Spin();
    if (!playing_) return 0;
    std::int64_t k = now_ - tp_ - opts_.latency;
    const auto end = static_cast<std::int64_t>(play_n_) * play_loops_;
    if (play_loops_ != 0 && k > end) k = end;
    return k;
  }
  std::int64_t CapturePosition() {
    Spin();
    return capturing_ ? CapturedFrames() : cap_last_;
  }

  // ---- Box link
  const std::string& SlavePath() const { return slave_path_; }
  // Hands one byte sent by the program to the firmware; returns how many reply bytes went
  // back on the line.
  int ServiceBox() {
    if (master_ < 0) return 0;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return 0;
    std::uint8_t b;
    if (::read(master_, &b, 1) != 1) return 0;
    fw_.SetOutputRms(OutputRms());
    const std::vector<std::uint8_t> reply = fw_.Receive(b);
    if (!reply.empty() &&
        ::write(master_, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
      return 0;
    return static_cast<int>(reply.size());
  }

 private:
  void OpenPty() {
    char name[256] = {};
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

  void SetDriverRate(int rate) {
    driver_rate_ = rate;
    regs_[8] = static_cast<std::uint8_t>((regs_[8] & 0xF0) | DriverNibble(rate));
    SetCodecRate(rate);
  }

  void SetCodecRate(int rate) {
    if (rate == codec_rate_) return;
    codec_rate_ = rate;
    dut_ = Dut::Parse(opts_.dut, rate);
    ResetAhead();
  }

  void EndModeChange() {
    SetCodecRate(NibbleRate(regs_[8] & 0x0F, driver_rate_));
    if (regs_[9] & 0x08) {
      calib_reads_ = 3;
      ++autocals_;
    }
  }

  void Spin() {
    if (++spin_ > kSpinReads) Advance(opts_.poll_frames);
  }

  std::int64_t CapturedFrames() const {
    const std::int64_t j = now_ - tc_;
    return total_ > 0 ? std::min(j, total_) : j;
  }

  double OutputRms() const {
    if (!playing_ || !play_ || play_n_ == 0) return 0.0;
    double sum = 0;
    for (std::size_t i = 0; i < play_n_; ++i) sum += static_cast<double>(play_[i]) * play_[i];
    return std::sqrt(sum / static_cast<double>(play_n_)) * OutputGain() * std::numbers::sqrt2 /
           32767.0;
  }

  // The output computed ahead for the frames the device under test lags: silence.
  void ResetAhead() { ahead_.assign(static_cast<std::size_t>(dut_.Latency()), 0.0); }

  // Paced: waits until the wall clock has caught up with the simulated time. A lab left
  // idle does not bank the time it stood still (it never runs faster than a board).
  void Pace(std::int64_t frames) {
    if (!opts_.paced) return;
    using Clock = std::chrono::steady_clock;
    const auto wall = Clock::now();
    const auto slack = std::chrono::milliseconds(20);
    if (due_ < wall - slack) due_ = wall - slack;
    due_ += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / codec_rate_));
    if (due_ > wall) std::this_thread::sleep_until(due_);
  }

  void Advance(std::int64_t frames) {
    if (frames <= 0) return;
    Pace(frames);
    if (!playing_ && !capturing_) {
      now_ += frames;
      dut_.Reset();
      ResetAhead();
      return;
    }
    while (frames > 0) {
      const std::int64_t m = std::min(frames, kBlock);
      Generate(m);
      now_ += m;
      frames -= m;
    }
  }

  std::int16_t Adc(double v) const {
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
  }

  void Generate(std::int64_t m) {
    // The output for frames now + lead ... : what the device under test takes in now.
    const auto lead = static_cast<std::int64_t>(ahead_.size());
    dut_out_.assign(static_cast<std::size_t>(m), 0.0);
    const double og = OutputGain() * std::numbers::sqrt2 / 32767.0;  // volts per count
    if (playing_ && play_ && og != 0.0) {
      const auto n = static_cast<std::int64_t>(play_n_);
      const std::int64_t end = play_loops_ == 0 ? INT64_MAX : n * play_loops_;
      for (std::int64_t i = 0; i < m; ++i) {
        const std::int64_t k = now_ + lead + i - tp_ - opts_.latency;
        if (k >= 0 && k < end) dut_out_[static_cast<std::size_t>(i)] = play_[k % n] * og;
      }
    }
    ahead_.insert(ahead_.end(), dut_out_.begin(), dut_out_.end());
    out_.assign(ahead_.begin(), ahead_.begin() + m);
    ahead_.erase(ahead_.begin(), ahead_.begin() + m);
    dut_.Process(dut_out_.data(), dut_out_.size());
    if (!capturing_ || !cap_) return;
    const double ig = InputGain();
    const bool loop_a = (fw_.RegA() & 0x10) != 0;
    const double noise = opts_.noise;
    for (std::int64_t i = 0; i < m; ++i) {
      const std::int64_t j = now_ + i - tc_;
      if (j < 0 || (total_ > 0 && j >= total_)) continue;
      double a = loop_a ? out_[i] : dut_out_[i];
      double b = out_[i];
      if (noise > 0) {
        a += noise * normal_(rng_);
        b += noise * normal_(rng_);
      }
      std::int16_t* frame =
          cap_ + static_cast<std::size_t>(j % static_cast<std::int64_t>(ring_)) * channels_;
      frame[0] = Adc(a * ig);
      if (channels_ == 2) frame[1] = Adc(b * ig);
    }
  }

  VirtualLabOptions opts_;
  LabBoardGains gains_;
  Dut dut_;
  std::mt19937_64 rng_;
  std::normal_distribution<double> normal_{0.0, 1.0};
  BoxFirmware fw_;

  std::int64_t now_ = 0;
  double now_ms_ = 0, frac_ = 0;
  int spin_ = 0;
  int driver_rate_ = 48000, codec_rate_ = 48000;

  std::uint8_t regs_[32] = {};
  int index_ = 0;
  bool mce_ = false;
  int calib_reads_ = 0, autocals_ = 0;
  std::vector<std::uint8_t> other_ = std::vector<std::uint8_t>(65536, 0);

  std::uint16_t vol_[4];
  bool mute_[4] = {};

  bool out_open_ = false, in_open_ = false, playing_ = false, capturing_ = false;
  int channels_ = 2;
  const std::int16_t* play_ = nullptr;
  std::size_t play_n_ = 0;
  std::uint32_t play_loops_ = 0;
  std::int64_t tp_ = 0;
  std::int16_t* cap_ = nullptr;
  std::size_t ring_ = 0;
  std::int64_t total_ = 0, tc_ = 0, cap_last_ = 0;
  std::vector<double> out_, dut_out_;
  std::vector<double> ahead_;  // output already given to the DUT, for the frames it lags
  std::chrono::steady_clock::time_point due_{};

  int master_ = -1, slave_ = -1;
  std::string slave_path_;

  std::uint8_t lpt_data_[2] = {};
  std::uint8_t lpt_inputs_ = 0;
  std::vector<PortWrite> lpt_writes_;
};

class SimPorts : public PortIo {
 public:
  explicit SimPorts(std::shared_ptr<SimCore> c) : c_(std::move(c)) {}
  bool Present() const override { return true; }
  std::uint8_t PortRead(std::uint16_t port) override { return c_->Read(port); }
  void PortWrite(std::uint16_t port, std::uint8_t v) override { c_->Write(port, v); }

 private:
  std::shared_ptr<SimCore> c_;
};

class SimMixer : public Mixer {
 public:
  explicit SimMixer(std::shared_ptr<SimCore> c) : c_(std::move(c)) {}
  bool Open() override { return open_ = true; }
  bool Present() const override { return open_; }
  void SetVolume(MixerLine line, std::uint16_t left, std::uint16_t) override {
    c_->SetVolume(line, left);
  }
  void SetMute(MixerLine line, bool mute) override { c_->SetMute(line, mute); }
  void SelectRecordSource(int) override {}

 private:
  std::shared_ptr<SimCore> c_;
  bool open_ = false;
};

class SimStreams : public AudioStreams {
 public:
  explicit SimStreams(std::shared_ptr<SimCore> c) : c_(std::move(c)) {}
  std::vector<std::string> CaptureDeviceNames() override { return {kSimDeviceName}; }
  std::vector<std::string> PlaybackDeviceNames() override { return {kSimDeviceName}; }
  void SelectDevices(int, int) override {}
  bool OpenOutput(int rate) override { return c_->OpenOutput(rate); }
  void CloseOutput() override { c_->CloseOutput(); }
  bool OpenInput(int rate, int channels) override { return c_->OpenInput(rate, channels); }
  void CloseInput() override { c_->CloseInput(); }
  int InputChannels() const override { return c_->Channels(); }
  int StreamRate() const override { return c_->StreamRate(); }
  void StartPlayback(const std::int16_t* s, std::size_t n, std::uint32_t loops) override {
    c_->StartPlayback(s, n, loops);
  }
  void StopPlayback() override { c_->StopPlayback(); }
  void StartCapture(std::int16_t* b, std::size_t ring, std::uint64_t total) override {
    c_->StartCapture(b, ring, total);
  }
  void StopCapture() override { c_->StopCapture(); }
  std::int64_t PlaybackPosition() override { return c_->PlayPosition(); }
  std::int64_t CapturePosition() override { return c_->CapturePosition(); }

 private:
  std::shared_ptr<SimCore> c_;
};

class SimClock : public Clock {
 public:
  explicit SimClock(std::shared_ptr<SimCore> c) : c_(std::move(c)) {}
  void SleepMs(double ms) override { c_->SleepMs(ms); }
  double NowMs() override { return c_->NowMs(); }

 private:
  std::shared_ptr<SimCore> c_;
};

class SimParallel : public ParallelPort {
 public:
  explicit SimParallel(std::shared_ptr<SimCore> c) : c_(std::move(c)) {}
  bool Open(int lpt) override {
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
    pending_ = 0;
    return link_.Open(path, s);
  }
  void Close() override { link_.Close(); }
  bool IsOpen() const override { return link_.IsOpen(); }
  void SendByte(std::uint8_t b) override {
    if (!link_.IsOpen()) return;
    link_.SendByte(b);
    pending_ += c_->ServiceBox();
  }
  int ReceiveByte() override {
    if (!link_.IsOpen()) return -1;
    if (pending_ == 0) {
      c_->SleepMs(100);
      return -1;
    }
    const int r = link_.ReceiveByte();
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

std::optional<std::string> VirtualLabDut() {
  if (!VirtualLabActive()) return std::nullopt;
  if (GenericLab* generic = CurrentGenericLab()) return generic->DutText();
  if (!g_lab) return std::nullopt;
  return g_lab->DutText();
}

Backend MakeSimBackend(const VirtualLabOptions& options) {
  auto core = std::make_shared<SimCore>(options);
  const auto faults = MakeLabFaultState(ParseLabFault(options.fault));
  Backend b;
  b.name = "sim";
  b.ports = std::make_unique<SimPorts>(core);
  b.mixer = std::make_unique<SimMixer>(core);
  b.streams = FaultyStreams(std::make_unique<SimStreams>(core), faults);
  b.serial = FaultySerial(std::make_unique<SimSerial>(core), faults,
                          [core](double ms) { core->SleepMs(ms); });
  b.clock = std::make_unique<SimClock>(core);
  b.parallel = std::make_unique<SimParallel>(core);
  // The virtual box hangs on the port the settings name when the lab starts; the other
  // ports have nothing.
  b.serial_path = [core, port = BoxPortSettings().port.substr(0, 4)](const std::string& name) {
    return name == port ? core->SlavePath() : std::string();
  };
  return b;
}

}  // namespace vorn
