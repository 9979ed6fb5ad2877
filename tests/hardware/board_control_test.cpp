// Codec, ranges, output level and gain tables against the virtual board.
#include "hw_fixture.h"

namespace vorn::test {
namespace {

class BoardControl : public SimLab {};

// Register 8's low four bits hold the codec clock; the 48000 value is kept so the later switch
// back can show that 48000 writes no clock bits of its own.
TEST_F(BoardControl, CodecRateProgramsTheClockAndRecalibrates) {
  StartLab("wire");
  ASSERT_EQ(CurrentRate(), 48000);
  const std::uint8_t clock48 = lab_->CodecRegister(8) & 0x0F;
  const int before = lab_->AutoCalibrations();
  // Comparing the calibration count before and after shows that asking for the rate already in use
  // starts no calibration.
  SetCodecRate(48000);  // already current: nothing happens
  EXPECT_EQ(lab_->AutoCalibrations(), before);

  OpenOutput(24000);
  OpenInputStereo(24000);
  ASSERT_EQ(CurrentRate(), 24000);
  const std::uint8_t clock24 = lab_->CodecRegister(8) & 0x0F;
  ASSERT_NE(clock24, clock48);
  // After this call, register 8 still holds the 24000 clock bits, yet the count of calibrations
  // has risen.
  SetCodecRate(48000);  // no clock bits for 48000, but a full re-calibration
  const int after48 = lab_->AutoCalibrations();
  EXPECT_GT(after48, before);
  EXPECT_EQ(lab_->CodecRegister(8) & 0x0F, clock24);
  EXPECT_EQ(lab_->CodecRegister(9) & 0x03, 0x03);  // enabled again
  EXPECT_EQ(PortRead(kCodecDataPort) & 0x20, 0);   // calibration finished

  // 25600 writes clock bits 0x7 and calibrates again, so the count rises past after48.
  SetCodecRate(25600);
  EXPECT_EQ(lab_->CodecRegister(8) & 0x0F, 0x7);
  EXPECT_GT(lab_->AutoCalibrations(), after48);
}

TEST_F(BoardControl, DefaultRangeGainsMatchTheBoard) {
  StartLab("wire");
  // Range r reads RangeGain[r + 4], so -4 to 4 covers indices 0 to 8; the input gain is checked as
  // 32767 * G / sqrt(2) counts per volt.
  for (int r = -4; r <= 4; ++r) {
    Board().InputRange = r;
    SetInputRange(r);
    // Counts per volt of peak = 32767 * G / sqrt(2).
    EXPECT_NEAR(lab_->InputGain() * std::numbers::sqrt2 / 32767.0 / Board().RangeGain[r + 4], 1.0,
                1e-4)
        << "range " << r;
  }
  // The loop ended on range 4, so the gain must still match RangeGain[8].
  SetInputRange(5);  // out of range: nothing changes
  EXPECT_NEAR(lab_->InputGain() * std::numbers::sqrt2 / 32767.0, Board().RangeGain[8], 1e-6);
}

TEST_F(BoardControl, RangeRelaysFollowTheTable) {
  StartLab("wire");
  struct Row {
    int range;
    bool p, q, r;
  };
  for (const Row& row :
       {Row{4, true, true, false}, Row{3, true, false, false}, Row{1, false, true, false},
        Row{0, false, false, false}, Row{-2, false, false, true}, Row{-4, false, false, true}}) {
    // After each range change, the firmware's registers A and B must equal the copies that Box()
    // keeps.
    SetInputRange(row.range);
    EXPECT_EQ(StageP(), row.p) << row.range;
    EXPECT_EQ(StageQ(), row.q) << row.range;
    EXPECT_EQ(StageR(), row.r) << row.range;
    // The box received the same images.
    EXPECT_EQ(lab_->Firmware().RegA(), Box().reg_a);
    EXPECT_EQ(lab_->Firmware().RegB(), Box().reg_b);
  }
}

// The register writes the box received, as "A:hex B:hex ...".
std::string WriteLog(const BoxFirmware& fw) {
  std::string log;
  char item[8];
  for (const auto& w : fw.Writes()) {
    // "%c:%02X " is five characters plus the terminator, which fits in item[8].
    std::snprintf(item, sizeof item, "%c:%02X ", w.reg, w.value);
    log += item;
  }
  return log;
}

TEST_F(BoardControl, RelaysSwitchInOrderOneBitAtATime) {
  StartLab("wire");
  SetInputRange(0);
  lab_->Firmware().ClearWrites();
  // Range +1 from 0: Q on (bit 0, then bit 1), R already off, P already off.
  SetInputRange(1);
  // Each stage's bits are written one at a time, and stages that do not change are still written,
  // so the expected log lists every write in order.
  EXPECT_EQ(WriteLog(lab_->Firmware()), "B:2D B:2F B:2F B:2F A:0C A:0C ");
  lab_->Firmware().ClearWrites();
  // Range +4 from +1: P on, Q stays on, R stays off; order P, Q, R.
  SetInputRange(4);
  EXPECT_EQ(WriteLog(lab_->Firmware()), "A:0D A:0F B:2F B:2F B:2F B:2F ");
  lab_->Firmware().ClearWrites();
  SetLoops(true, true);
  SetPhantom(true);  // cleared bits switch the supply on
  // Each call adds two writes to register A.
  EXPECT_EQ(WriteLog(lab_->Firmware()), "A:1F A:3F A:3B A:33 ");
  EXPECT_TRUE(PhantomOn());
}

TEST_F(BoardControl, OutputLevelsComeOutAtTheirVoltage) {
  StartLab("wire");
  for (float level : {12.0f, 6.3f, 0.0f, -9.7f, -20.0f, -47.3f, -90.0f}) {
    SetOutputLevel(level);
    EXPECT_LE(Board().SignalScale, 1.0f);
    // The voltage is OutputGain times SignalScale and must equal 0.775 * 10^(level / 20); for
    // example, -20 dB gives 0.0775 V.
    const double volts = lab_->OutputGain() * Board().SignalScale;
    EXPECT_NEAR(volts / (0.775 * std::pow(10.0, level / 20.0)), 1.0, 1e-4) << level;
  }
}

TEST_F(BoardControl, OutputLevelAboveTheMaximumClampsToStepZero) {
  StartLab("wire");
  // 20 dB lies above the maximum, so the result is full scale, no pad, and the simulator's largest
  // output voltage.
  SetOutputLevel(20.0f);
  EXPECT_EQ(Board().SignalScale, 1.0f);
  EXPECT_FALSE(OutputPad());
  EXPECT_NEAR(lab_->OutputGain(), kSimMaxOutVolts, 1e-9);
}

TEST_F(BoardControl, OutputLevelRescalesTheLoadedSignal) {
  StartLab("wire");
  SetOutputLevel(0.0f);
  AllocSignalBuffers(4);
  SignalBuffers& sb = Signals();
  sb.play = {10000, -10000, 15000, 0};
  sb.play_length = 4;
  sb.loaded = true;
  // The buffer counts as loaded at scale 0.5, so the level change multiplies each sample by
  // SignalScale / 0.5; AppliedScale then takes the new scale.
  Board().AppliedScale = 0.5f;
  SetOutputLevel(-6.0f);
  const double k = Board().SignalScale / 0.5;
  EXPECT_EQ(sb.play[0], std::lround(10000 * k));
  EXPECT_EQ(sb.play[1], -std::lround(10000 * k));
  EXPECT_EQ(sb.play[2], std::lround(15000 * k));
  EXPECT_EQ(Board().AppliedScale, Board().SignalScale);
  FreeSignalBuffers();
}

TEST_F(BoardControl, AutoRangeCases) {
  StartLab("wire");
  struct Case {
    int range;
    int peak;
    float frequency;
    bool changed;
    int after;
  };
  // A near-full peak at range 0 moves up to 1, while at range 4 it cannot move. A peak of 100
  // drops to -4. At 19000 Hz, 9000 stays put but 25000 moves up.
  for (const Case& c :
       {Case{4, 32500, 1000, false, 4}, Case{0, 32500, 1000, true, 1}, Case{0, 100, 1000, true, -4},
        Case{0, 9000, 19000, false, 0}, Case{0, 25000, 19000, true, 1},
        Case{-4, 10, 1000, false, -4}, Case{2, 3000, 1000, true, 0}}) {
    Board().InputRange = c.range;
    EXPECT_EQ(AutoRange(c.peak, c.frequency), c.changed) << c.range << " " << c.peak;
    EXPECT_EQ(Board().InputRange, c.after) << c.range << " " << c.peak;
  }
}

TEST_F(BoardControl, NothingMovesWithoutHardware) {
  HardwareOptions o;
  // With backend "none" there is no hardware, so AutoRange reports no change and the output level
  // leaves SignalScale as it was.
  o.backend = "none";
  HardwareSession hw(o);
  Board().InputRange = 0;
  EXPECT_FALSE(AutoRange(100, 1000));
  EXPECT_EQ(Board().InputRange, 0);
  const float s = Board().SignalScale;
  SetOutputLevel(-30.0f);
  EXPECT_EQ(Board().SignalScale, s);
}

}  // namespace
}  // namespace vorn::test
