// The serial box: protocol over the virtual box on a pseudo-terminal, and the handshake's
// recovery path over a scripted link.
#include <cmath>
#include <cstring>
#include <deque>

#include "hardware/backends/lab_faults.h"
#include "hw_fixture.h"

namespace vorn::test {
namespace {

class BoxOnPty : public SimLab {};

TEST_F(BoxOnPty, HandshakeFindsTheBoxAndResetReadsItsMemory) {
  StartLab("wire");
  EXPECT_TRUE(BoxPresent());
  EXPECT_FLOAT_EQ(Box().vref, static_cast<float>(lab_->Gains().vref));
  lab_->Firmware().SetVref(1.7625f);
  BoxReset();
  EXPECT_FLOAT_EQ(Box().vref, 1.7625f);  // from the box's memory, not the 1.78 default
  EXPECT_FLOAT_EQ(Box().adc_ref, 5.4f);
  // After the reset: pad on, stages P and R off, auxiliary switches in their reset states.
  EXPECT_TRUE(OutputPad());
  EXPECT_FALSE(StageR());
  EXPECT_EQ(lab_->Firmware().RegB() & kBoxAux4, 0);
  EXPECT_EQ(lab_->Firmware().RegB() & kBoxAux5, kBoxAux5);
  // The phantom supply stays off until asked for.
  EXPECT_EQ(lab_->Firmware().RegA() & kBoxPhantom, kBoxPhantom);
  EXPECT_FALSE(PhantomOn());
}

TEST_F(BoxOnPty, PortSettingsThatCannotBeAppliedGiveFour) {
  StartLab("wire");
  SerialSettings s = BoxPortSettings();
  s.baud = 12345;
  EXPECT_EQ(OpenBoxPort(s), 4);
  EXPECT_EQ(OpenBoxPort(BoxPortSettings()), 0);
  EXPECT_TRUE(BoxHandshake());
}

TEST_F(BoxOnPty, BlankMemoryKeepsTheReferences) {
  StartLab("wire");
  std::uint8_t blank[12];
  std::fill(std::begin(blank), std::end(blank), 0xFF);
  lab_->Firmware().SetMemory(blank);
  Box().vref = 1.5f;
  Box().adc_ref = 5.0f;
  BoxReset();
  EXPECT_FLOAT_EQ(Box().vref, 1.5f);
  EXPECT_FLOAT_EQ(Box().adc_ref, 5.0f);
  EXPECT_TRUE(BoxPresent());
}

// A memory image whose references are not positive numbers leaves those references as
// they were; a usable one beside it is still taken.
TEST_F(BoxOnPty, UnusableReferencesInMemoryAreNotTaken) {
  StartLab("wire");
  struct Case {
    float vref, adc_ref, want_vref, want_adc_ref;
  } cases[] = {{std::nanf(""), 5.0f, 1.5f, 5.0f},
               {-1.0f, 0.0f, 1.5f, 4.0f},
               {INFINITY, 4.5f, 1.5f, 4.5f},
               {1.7f, -INFINITY, 1.7f, 4.0f}};
  for (const Case& c : cases) {
    std::uint8_t memory[12] = {};
    std::memcpy(memory, &c.vref, 4);
    std::memcpy(memory + 4, &c.adc_ref, 4);
    lab_->Firmware().SetMemory(memory);
    Box().vref = 1.5f;
    Box().adc_ref = 4.0f;
    BoxReset();
    EXPECT_FLOAT_EQ(Box().vref, c.want_vref) << c.vref;
    EXPECT_FLOAT_EQ(Box().adc_ref, c.want_adc_ref) << c.adc_ref;
  }
}

TEST_F(BoxOnPty, OptionsProbeReopensThePort) {
  StartLab("wire");
  EXPECT_EQ(PresenceTestOptions(), 0);
  EXPECT_TRUE(BoxPresent());
  BoxPortSettings().port = "COM2";  // nothing on that port
  EXPECT_EQ(PresenceTestOptions(), 2);
  EXPECT_TRUE(NoHardware());
  BoxPortSettings().port = "COM1";
}

TEST_F(BoxOnPty, TemperatureOfReading219) {
  StartLab("wire");
  lab_->Firmware().SetTemperatureReading(219);
  EXPECT_NEAR(BoxTemperature(), 24.3, 0.05);
  EXPECT_NEAR(TemperatureFromReading(219, 5.4), 24.285, 0.001);
}

TEST_F(BoxOnPty, ComparatorReportsTheOutputAgainstVref) {
  StartLab("wire");
  SetPlaybackAttenuation(0);
  SetOutputPad(false);
  const auto tone = Sine(512, 11, 32767 * 0.5);  // 0.5 * 3.085 V = 1.54 V rms
  PlayLoop(tone.size(), tone.data());
  EXPECT_FALSE(BoxStatus());
  const auto louder = Sine(512, 11, 32767 * 0.6);  // 1.85 V rms, above 1.7625
  PlayLoop(louder.size(), louder.data());
  EXPECT_TRUE(BoxStatus());
  StopPlay();
  EXPECT_TRUE(BoxPresent());
}

TEST_F(BoxOnPty, WatchShowsTemperatureAndReconnects) {
  StartLab("wire");
  BoxWatch watch;
  auto r = watch.Tick();
  EXPECT_EQ(r.temperature,
            "24.3 \xC2\xB0"
            "C");
  EXPECT_FALSE(r.show_not_responding);
  Box().present = false;  // as after a wrong echo
  Board().InputRange = 2;
  r = watch.Tick();
  EXPECT_TRUE(r.show_not_responding);
  EXPECT_EQ(r.temperature,
            "65.7 \xC2\xB0"
            "C");  // (5 * 24.285 + 273) / 6
  r = watch.Tick();
  EXPECT_FALSE(r.show_not_responding);
  EXPECT_FALSE(r.reconnected);
  r = watch.Tick();
  EXPECT_TRUE(r.reconnected);
  EXPECT_TRUE(BoxPresent());
  EXPECT_TRUE(StageP());  // range +2 applied again
  EXPECT_EQ(watch.MissedTicks(), 0);
}

TEST_F(BoxOnPty, WrongEchoMarksTheBoxAbsent) {
  StartLab("wire");
  // Leave the firmware waiting for an argument: the next command byte is taken as one.
  SendByte(7);
  EXPECT_EQ(ReceiveByte(), 8);
  BoxWriteA(0x10);  // 1 is read as the address: the echo is a memory byte, not 2
  EXPECT_FALSE(BoxPresent());
  EXPECT_EQ(BoxReadMemory(0), 0);  // commands do nothing while absent
  EXPECT_TRUE(BoxHandshake());
}

// A box that falls silent while the output level changes outside a measurement: the
// change says so, a retry while it is still silent asks for it again and says so again,
// and once it answers, the retry finds it and the level's pad switch reaches it. A program
// that never had a box does not go looking for one.
TEST_F(BoxOnPty, AFailedLevelChangeIsReportedAndARetryFindsTheBoxAgain) {
  StartLab("wire");
  ASSERT_TRUE(BoxPresent());
  auto quieter = [] { SetOutputLevel(-30.0f); };  // below the pad's threshold
  auto louder = [] { SetOutputLevel(0.0f); };
  SetLabFault("box-silent:after=0");
  EXPECT_FALSE(ChangeBoxSwitches(quieter));
  EXPECT_FALSE(BoxPresent());
  EXPECT_FALSE(ChangeBoxSwitches(quieter));
  EXPECT_FALSE(BoxPresent());
  EXPECT_EQ(lab_->Firmware().RegA() & kBoxOutputPad, 0);  // it never heard of the pad

  SetLabFault("");
  EXPECT_TRUE(ChangeBoxSwitches(quieter));
  EXPECT_TRUE(BoxPresent());
  EXPECT_TRUE(OutputPad());
  EXPECT_EQ(lab_->Firmware().RegA() & kBoxOutputPad, kBoxOutputPad);
  EXPECT_TRUE(ChangeBoxSwitches(louder));
  EXPECT_EQ(lab_->Firmware().RegA() & kBoxOutputPad, 0);

  Box().present = false;  // as after a start that found no box
  Box().lost = false;
  EXPECT_TRUE(ChangeBoxSwitches(quieter));
  EXPECT_FALSE(BoxPresent());
}

// A link that answers from a script and records what was sent.
class ScriptedLink : public SerialLink {
 public:
  explicit ScriptedLink(std::deque<int> replies) : replies_(std::move(replies)) {}
  int Open(const std::string&, const SerialSettings&) override { return 0; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  void SendByte(std::uint8_t b) override { sent.push_back(b); }
  int ReceiveByte() override {
    if (replies_.empty()) return -1;
    const int r = replies_.front();
    replies_.pop_front();
    return r;
  }
  std::vector<int> sent;

 private:
  std::deque<int> replies_;
};

class CountingClock : public Clock {
 public:
  void SleepMs(double ms) override { slept += ms; }
  double NowMs() override { return slept; }
  double slept = 0;
};

struct HandshakeCase {
  std::deque<int> replies;
  bool present;
  double slept_ms;
};
void PrintTo(const HandshakeCase& c, std::ostream* os) {
  *os << c.replies.size() << " replies";
}

class Handshake : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(Handshake, FollowsTheProtocol) {
  const HandshakeCase& c = GetParam();
  HardwareOptions none;
  none.backend = "none";
  HardwareSession hw(none);
  Backend& active = ActiveBackend();
  auto link = std::make_unique<ScriptedLink>(c.replies);
  auto clock = std::make_unique<CountingClock>();
  ScriptedLink* l = link.get();
  CountingClock* k = clock.get();
  active.serial = std::move(link);
  active.clock = std::move(clock);
  EXPECT_EQ(BoxHandshake(), c.present);
  EXPECT_EQ(BoxPresent(), c.present);
  EXPECT_EQ(k->slept, c.slept_ms);
  ASSERT_GE(l->sent.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Handshake,
    ::testing::Values(
        // drain, 0 -> 1 (resync: 0 -> any), 0 -> 1, 170 -> 169
        HandshakeCase{{-1, 1, 255, 1, 169}, true, 2000},
        // out of step: 0 -> 255, then 0 -> 1 and 170 -> 169
        HandshakeCase{{-1, 255, 1, 169}, true, 2000},
        // wrong answer, then 255: a second chance after one second, which succeeds
        HandshakeCase{{-1, 0, 255, 255, 255, 1, 255}, true, 1000},
        // the second chance fails
        HandshakeCase{{-1, 0, 255, 255, 255, 1, 7}, false, 1000},
        // silence
        HandshakeCase{{}, false, 0}));

TEST(BoxAbsent, DefaultsWithoutABox) {
  HardwareOptions none;
  none.backend = "none";
  HardwareSession hw(none);
  EXPECT_FALSE(BoxPresent());
  EXPECT_EQ(BoxTemperature(), 273.0f);
  EXPECT_FALSE(BoxStatus());
  EXPECT_EQ(BoxReadMemory(3), 0);
  EXPECT_FLOAT_EQ(Box().vref, 1.78f);
  EXPECT_FLOAT_EQ(Box().adc_ref, 5.4f);
}

TEST(BoxPort, OpenResults) {
  HardwareOptions none;
  none.backend = "none";
  HardwareSession hw(none);
  ActiveBackend().serial = std::make_unique<ScriptedLink>(std::deque<int>{});
  ActiveBackend().serial_path = SerialDevicePath;
  SerialSettings s;
  s.port = "COM9";  // no such port name
  EXPECT_EQ(OpenBoxPort(s), 2);
  EXPECT_EQ(SerialDevicePath("COM2"),
            std::getenv("VORN_COM2") ? std::getenv("VORN_COM2") : std::string("/dev/ttyS1"));
}

TEST(BoxPort, DevicePathsFromSettingsAndEnvironment) {
  HardwareOptions o;
  o.backend = "none";
  o.serial_devices[2] = "/dev/ttyUSB0";
  HardwareSession hw(o);
  ::unsetenv("VORN_COM3");
  EXPECT_EQ(SerialDevicePath("COM3"), "/dev/ttyUSB0");
  ::setenv("VORN_COM3", "/dev/ttyACM1", 1);
  EXPECT_EQ(SerialDevicePath("COM3"), "/dev/ttyACM1");
  ::unsetenv("VORN_COM3");
  EXPECT_EQ(SerialDevicePath("COM4"), "/dev/ttyS3");
  EXPECT_EQ(SerialDevicePath("LPT1"), "");
}

// The end of a session is the program's closing order: the box is pinged (0, 170) and,
// as it answers, reset: register B bit 4 cleared, stage P off, pad on, stage R off, both
// loops off, register B bit 5 set, then the twelve memory bytes read (7, 0, address).
// The phantom supply is left as it is. Afterwards the port is closed.
TEST_F(BoxOnPty, SessionEndPingsAndResetsTheBox) {
  StartLab("wire");
  // Every switch on: stage P, phantom (bits cleared), both loops, pad; stage Q on,
  // stage R off (bits set), auxiliary 4 on (set), auxiliary 5 on (cleared).
  BoxWriteA(0xF3);
  BoxWriteB(0x1F);
  BoxFirmware& fw = lab_->Firmware();
  fw.ClearReceived();
  session_->Shutdown();
  std::vector<std::uint8_t> expected = {
      0, 170,            // ping
      2, 0x0F,           // B: auxiliary 4 off
      1, 0xF2, 1, 0xF0,  // A: stage P off, lower bit first
      1, 0xF0, 1, 0xF0,  // A: pad on (already on; both writes go out)
      2, 0x0F, 2, 0x0F,  // B: stage R off (already off)
      1, 0xE0, 1, 0xC0,  // A: loop A off, then loop B off
      2, 0x2F,           // B: auxiliary 5 off (set)
  };
  for (std::uint8_t address = 0; address < 12; ++address) {
    expected.insert(expected.end(), {7, 0, address});  // memory byte `address`
  }
  EXPECT_EQ(fw.Received(), expected);
  EXPECT_EQ(fw.RegA(), 0xC0);  // phantom still on, pad on, everything else off
  EXPECT_EQ(fw.RegB(), 0x2F);
  EXPECT_FALSE(ActiveBackend().serial->IsOpen());
  // Ending the session again sends nothing more.
  fw.ClearReceived();
  session_->Shutdown();
  EXPECT_TRUE(fw.Received().empty());
}

// A box that does not answer the ping at the end is not sent the reset sequence (each
// command would only wait for its time-out); one that answers is.
TEST(BoxAtSessionEnd, OnlyABoxThatAnswersThePingIsReset) {
  struct Case {
    std::deque<int> replies;
    std::size_t bytes_sent;
  };
  // A box that answers: the ping, then the echo of each register write (B, A, A, A, A,
  // B, B, A, A, B) and of each memory read.
  std::deque<int> answering = {1, 169};
  for (char reg : std::string("BAAAABBAAB")) {
    answering.push_back(reg == 'A' ? 2 : 3);
    answering.push_back(0);
  }
  for (int i = 0; i < 12; ++i) answering.insert(answering.end(), {8, 0, 0xFF});
  // 255 to the ping's 0: absent, only the ping goes out. Answering: the ping and the
  // whole reset (10 register writes of 2 bytes, 12 memory reads of 3 bytes).
  for (const Case& c : {Case{{255, 255}, 2u}, Case{answering, 2u + 20u + 36u}}) {
    HardwareOptions none;
    none.backend = "none";
    HardwareSession hw(none);
    auto link = std::make_unique<ScriptedLink>(c.replies);
    ScriptedLink* l = link.get();
    ActiveBackend().serial = std::move(link);
    Box().present = true;
    hw.Shutdown();
    ASSERT_GE(l->sent.size(), 2u);
    EXPECT_EQ(l->sent[0], 0);
    EXPECT_EQ(l->sent[1], 170);
    EXPECT_EQ(l->sent.size(), c.bytes_sent) << c.replies.front();
    EXPECT_EQ(BoxPresent(), c.replies.front() == 1);
  }
}

// The saved microphone power is switched on by the session's start-up.
TEST_F(BoxOnPty, SavedMicrophonePowerIsAppliedAtStart) {
  for (bool on : {true, false}) {
    HardwareOptions o;
    o.backend = "sim";
    o.noise = 0;
    o.mic_power = on;
    session_ = std::make_unique<HardwareSession>(o);
    lab_ = CurrentVirtualLab();
    ASSERT_NE(lab_, nullptr);
    EXPECT_EQ(PhantomOn(), on);
    EXPECT_EQ(Box().phantom, on);
    EXPECT_EQ(lab_->Firmware().RegA() & kBoxPhantom, on ? 0 : kBoxPhantom);  // cleared = on
    session_.reset();
  }
}

}  // namespace
}  // namespace vorn::test
