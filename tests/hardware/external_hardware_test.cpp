// The accessories on the parallel port: the switch box's output codes, the entry fields'
// ranges, and the port operations against the virtual lab's port model and its clock.
#include <gtest/gtest.h>

#include "hardware/parallel_port.h"
#include "hardware/switch_box.h"
#include "hw_fixture.h"

namespace vorn {
namespace {

// Each case keeps the high nibble of the byte before and sets only bits 0 to 3: 0xA3 becomes 0xAF.
// The model here is zero-based, so the message prints it one higher.
TEST(SwitchBox, OutputCodesChangeOnlyTheLowNibble) {
  struct Case {
    int model;
    BoxSelection sel;
    int input;
    std::uint8_t before, after;
  };
  const Case cases[] = {
      {2, BoxSelection::Input, 8, 0xA3, 0xAF},  // model 3, input 8: low nibble 15
      {2, BoxSelection::Input, 1, 0x50, 0x58},
      {3, BoxSelection::Input, 4, 0x00, 0x0B},
      {1, BoxSelection::Input, 2, 0xF0, 0xF9},
      {1, BoxSelection::ImpInternal, 0, 0x3D, 0x35},  // bit 3 cleared
      {3, BoxSelection::ImpSense, 0, 0x7F, 0x78},     // as input 1
      {0, BoxSelection::Input, 1, 0xC7, 0xC0},        // model 1: bits 0-2 cleared
      {0, BoxSelection::Input, 2, 0xC6, 0xC1},        // bits 0-2 = 001
      {0, BoxSelection::ImpInternal, 0, 0x11, 0x17},  // bits 1 and 2 set
      {0, BoxSelection::ImpSense, 0, 0x11, 0x11},     // model 1 has none
  };
  for (const Case& c : cases)
    EXPECT_EQ(SwitchBoxOutput(c.before, c.model, c.sel, c.input), c.after)
        << "model " << c.model + 1 << " input " << c.input;
}

// Models 2 and 5 switch on the selection. The sense button moves 2 to 5, and input or internal
// moves 5 back. Model 0 has no sense mode, so it stays. Each output code must then decode to the
// choice that made it.
TEST(SwitchBox, ModesAndTheButtonThatMatchesTheOutput) {
  EXPECT_EQ(BoxModelAfter(2, BoxSelection::ImpSense), 5);
  EXPECT_EQ(BoxModelAfter(5, BoxSelection::Input), 2);
  EXPECT_EQ(BoxModelAfter(5, BoxSelection::ImpInternal), 2);
  EXPECT_EQ(BoxModelAfter(0, BoxSelection::ImpSense), 0);
  for (int model = 0; model < kBoxModels; ++model) {
    for (int k = 1; k <= BoxModelInputs(model); ++k) {
      const auto out = SwitchBoxOutput(0x30, model, BoxSelection::Input, k);
      EXPECT_EQ(ChoiceFromOutput(out, model).input, k) << model << " " << k;
    }
    const auto internal = SwitchBoxOutput(0x38, model, BoxSelection::ImpInternal, 0);
    EXPECT_TRUE(ChoiceFromOutput(internal, model).internal) << model;
    if (BoxModelHasSense(model)) {
      const auto sense = SwitchBoxOutput(0x30, model, BoxSelection::ImpSense, 0);
      // The sense code reads as sense only under the model three higher. Under the plain model the
      // same code decodes as input 1.
      EXPECT_TRUE(ChoiceFromOutput(sense, model + 3).sense) << model;
      EXPECT_EQ(ChoiceFromOutput(sense, model).input, 1) << model;
    }
  }
}

// Each field returns a value only for plain decimal text in its range: the sense resistor from
// 0.05 to 0.2, the speed above 0 up to 15000, and the resolution from 1 to 360. Empty text, a
// second point, a minus sign or an exponent all fail.
TEST(SwitchBox, FieldsAcceptOnlyNumbersInTheirRange) {
  struct Case {
    std::optional<float> (*field)(const std::string&);
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {SenseResistorValue, "0.3", false},
      {SenseResistorValue, "0.2", true},
      {SenseResistorValue, "0.05", true},
      {SenseResistorValue, "0.049", false},
      {SenseResistorValue, "", false},
      {SenseResistorValue, "0.1.2", false},
      {SenseResistorValue, "-0.1", false},
      {SenseResistorValue, ".", false},
      {RpmValue, "0.01", true},
      {RpmValue, "15000", true},
      {RpmValue, "15000.5", false},
      {RpmValue, "0", false},
      {RpmValue, "1e3", false},
      {ResolutionValue, "1", true},
      {ResolutionValue, "360", true},
      {ResolutionValue, "360.1", false},
      {ResolutionValue, "0.5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.field(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(*SenseResistorValue("0.2"), 0.2f);
  // 6 deg is a sixtieth of a turn, and at 1 RPM a turn takes 60000 ms, so the step takes 1000 ms.
  EXPECT_DOUBLE_EQ(TurntableTurnMs(1.0f, 6.0f), 1000.0);
}

// The port settings are shared state reached through ExternalHardware(), so each test starts and
// ends with the defaults. The lab runs a plain wire, and its clock stamps each port write.
class PortLab : public test::SimLab {
 protected:
  void SetUp() override {
    ExternalHardware() = ExternalHardwareSettings{};
    StartLab("wire");
  }
  void TearDown() override {
    ExternalHardware() = ExternalHardwareSettings{};
    SimLab::TearDown();
  }
  double Now() { return ActiveBackend().clock->NowMs(); }
};

TEST_F(PortLab, TurntableStepPulsesThenWaitsForTheTurn) {
  ExternalHardware().port = 1;
  ExternalHardware().TurntableRpm = 1.0f;
  ExternalHardware().TurntableStep = 6.0f;
  // A known output byte is written first, so the pulse can be checked against it.
  LptWrite(0x15);
  const std::size_t before = lab_->PortWrites().size();
  const double t0 = Now();
  TurntableStep();
  const double t1 = Now();
  const auto& w = lab_->PortWrites();
  ASSERT_EQ(w.size(), before + 2);
  // The pulse sets bit 7 on top of the current byte (0x15 | 0x80 = 0x95), then restores 0x15.
  EXPECT_EQ(w[before].value, 0x95);
  EXPECT_EQ(w[before + 1].value, 0x15);
  EXPECT_DOUBLE_EQ(w[before].ms, t0);
  EXPECT_DOUBLE_EQ(w[before + 1].ms - w[before].ms, 500.0);  // the pulse
  EXPECT_DOUBLE_EQ(t1 - w[before + 1].ms, 1000.0);           // 6 deg at 1 RPM
  EXPECT_EQ(LptOutput(), 0x15);

  // Linked, a measurement window's call steps; unlinked it does nothing.
  TurntableStepIfLinked();
  // Unlinked, so no new writes.
  EXPECT_EQ(w.size(), before + 2);
  ExternalHardware().LinkToMeasurement = true;
  TurntableStepIfLinked();
  // Linked, so one more pulse: two writes.
  EXPECT_EQ(w.size(), before + 4);
}

TEST_F(PortLab, WritesBitsAndInputsOnTheSelectedPortOnly) {
  // "OFF": nothing written, no time spent.
  const double t0 = Now();
  LptWrite(0x42);
  TurntableStep();
  EXPECT_TRUE(lab_->PortWrites().empty());
  EXPECT_EQ(Now(), t0);
  EXPECT_EQ(LptOutput(), 0);
  lab_->SetPortInputs(0x0F);
  EXPECT_EQ(LptReadInputs(), (std::array<int, 4>{0, 0, 0, 0}));

  // Once port 2 is selected, each write lands on it and takes simulated time.
  ExternalHardware().port = 2;
  LptWrite(0x42);
  EXPECT_EQ(Now() - t0, 200.0);  // the relays' time
  ASSERT_EQ(lab_->PortWrites().size(), 1u);
  EXPECT_EQ(lab_->PortWrites()[0].lpt, 2);
  // 0x42 with bit 0 set is 0x43, and clearing bit 6 leaves 0x03. Each change is written out to the
  // port.
  LptSetBit(0, true);
  LptSetBit(6, false);
  EXPECT_EQ(LptOutput(), 0x03);
  EXPECT_EQ(lab_->PortWrites().back().value, 0x03);
  lab_->SetPortInputs(0x05);
  // The inputs are listed from bit 0 up, so 0x05 sets bits 0 and 2.
  EXPECT_EQ(LptReadInputs(), (std::array<int, 4>{1, 0, 1, 0}));
  lab_->SetPortInputs(0x0A);
  EXPECT_EQ(LptReadInputs(), (std::array<int, 4>{0, 1, 0, 1}));
}

TEST(PortWithoutHardware, NothingIsWritten) {
  // With no backend, a selected port still writes nothing and reports itself inactive.
  HardwareSession hw(HardwareOptions{.backend = "none"});
  ExternalHardware().port = 1;
  LptWrite(0x42);
  TurntableStep();
  EXPECT_EQ(LptOutput(), 0);
  EXPECT_FALSE(LptActive());
  // No fixture restores the shared settings here, so the test resets them itself.
  ExternalHardware() = ExternalHardwareSettings{};
}

}  // namespace
}  // namespace vorn
