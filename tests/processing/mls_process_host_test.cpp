// The MLS window's processing state without the window: history, "Execute Process" on and
// off, re-applying to new data, and the unprocessed state that comes back byte for byte.
#include <gtest/gtest.h>

#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "process_test_support.h"
#include "processing/mls_process_host.h"
#include "processing/saved_unprocessed.h"
#include "record_bytes.h"
#include "test_support.h"

namespace vorn {
namespace {

std::vector<std::uint8_t> Bytes(const TMlsArrays& a) {
  RecordWriter w;
  for (const auto* v : {&a.impulse_re, &a.impulse_im, &a.spectrum_re, &a.spectrum_im})
    w.F32Array(*v);
  return w.Take();
}

test::MlsData Pulse(int at, float v = 1.0f) {
  return test::MakeMls(test::MlsSettingsFor(4096, 48000),
                       [=](int k) { return k == at ? v : 0.0f; });
}

class MlsHost : public ::testing::Test {
 protected:
  test::TempDataRoot root_;
  RecordingDialogs dialogs_;
  ScopedDialogs scoped_{dialogs_};
  MlsProcessHost host_;
  test::MlsData d_ = Pulse(10);
  TMlsSettings edited_ = d_.s;
  MlsProcessData Data() { return {d_.s, edited_, d_.a}; }
};

TEST_F(MlsHost, HistoryWrapsAfterElevenSlots) {
  ProcessHistory h;
  TProcessRecord r;
  r.Code = kProcDbShift;
  for (int i = 1; i <= 11; ++i) {
    r.Value1 = static_cast<float>(i);
    EXPECT_EQ(h.Push(r), i);
  }
  r.Value1 = 12.0f;
  EXPECT_EQ(h.Push(r), 1);
  EXPECT_EQ(h.Slots[0].Value1, 12.0f);
  EXPECT_EQ(h.Slots[10].Value1, 11.0f);
  h.Clear();
  EXPECT_EQ(h.Count, 0);
  EXPECT_EQ(h.Slots[0], TProcessRecord{});
}

TEST_F(MlsHost, ToolsThenOffGivesBackTheExactData) {
  const auto unprocessed = Bytes(d_.a);
  host_.BeginTools(Data());
  host_.current.Code = kProcDbShift;
  host_.current.Value1 = 6.0f;
  ASSERT_TRUE(host_.ApplyFromTools(Data()).ok);
  EXPECT_TRUE(host_.ExecuteOn());
  EXPECT_EQ(host_.history.Count, 1);
  EXPECT_EQ(d_.s.ProcessCount, 1);
  EXPECT_EQ(edited_.ProcessCount, 1);
  // A second process on top (the tools again while processing is on): the history grows,
  // the unprocessed state stays the first one.
  host_.BeginTools(Data());
  host_.current.Code = kProcTimeShift;
  host_.current.Value1 = 0.5f;
  ASSERT_TRUE(host_.ApplyFromTools(Data()).ok);
  EXPECT_EQ(host_.history.Count, 2);
  EXPECT_NE(Bytes(d_.a), unprocessed);
  ASSERT_TRUE(host_.SwitchOff(Data()));
  EXPECT_FALSE(host_.ExecuteOn());
  EXPECT_EQ(Bytes(d_.a), unprocessed);
  // Tools again from the unprocessed state: the history starts again.
  host_.BeginTools(Data());
  EXPECT_EQ(host_.history.Count, 0);
}

TEST_F(MlsHost, ExecuteProcessReappliesToEveryNewResult) {
  host_.current.Code = kProcDbShift;
  host_.current.Value1 = 20.0f;
  ASSERT_TRUE(host_.SwitchOn(Data()).ok);
  EXPECT_NEAR(d_.a.spectrum_re[0], 10.0f, 1e-5);
  // A new measurement arrives: processed as it comes, and off gives back that measurement,
  // not the one before.
  d_ = Pulse(0, 0.25f);
  const auto fresh = Bytes(d_.a);
  ASSERT_TRUE(host_.NewData(Data()).ok);
  for (int k = 0; k < 2048; ++k) ASSERT_NEAR(d_.a.spectrum_re[k], 2.5f, 1e-5) << k;
  ASSERT_TRUE(host_.SwitchOff(Data()));
  EXPECT_EQ(Bytes(d_.a), fresh);
  // With processing off new data stay as they are.
  d_ = Pulse(3);
  const auto plain = Bytes(d_.a);
  EXPECT_TRUE(host_.NewData(Data()).ok);
  EXPECT_EQ(Bytes(d_.a), plain);
}

TEST_F(MlsHost, RelativeResultAndUnitComeBackWhenSwitchedOff) {
  const auto self = test::SaveMls(root_ / "self.mls", d_);
  host_.current.Code = kProcCi;
  host_.current.Source = kSourceFile;
  host_.current.Value3 = 10.0f;
  host_.current.FileName = (root_ / "half.mls").string();
  test::SaveMls(root_ / "half.mls", Pulse(10, 2.0f));
  ASSERT_TRUE(host_.SwitchOn(Data()).ok);
  EXPECT_EQ(d_.s.Unit, kMlsOhm);
  ASSERT_TRUE(host_.SwitchOff(Data()));
  EXPECT_EQ(d_.s.Unit, kMlsDbv);

  host_.current = {};
  host_.current.Code = kProcDiv;
  host_.current.Source = kSourceFile;
  host_.current.FileName = self.string();
  ASSERT_TRUE(host_.SwitchOn(Data()).ok);
  EXPECT_EQ(d_.s.ProcessedRelative, 1);
  ASSERT_TRUE(host_.SwitchOff(Data()));
  EXPECT_EQ(d_.s.ProcessedRelative, 0);
}

TEST_F(MlsHost, FailedProcessLeavesProcessingOffAndTheDataAlone) {
  const auto before = Bytes(d_.a);
  host_.current.Code = kProcFilter;
  host_.current.Value1 = 10.0f;  // below 2 f1
  host_.current.Value2 = 1.0f;
  EXPECT_FALSE(host_.SwitchOn(Data()).ok);
  EXPECT_FALSE(host_.ExecuteOn());
  EXPECT_EQ(Bytes(d_.a), before);
  host_.BeginTools(Data());
  EXPECT_FALSE(host_.ApplyFromTools(Data()).ok);
  EXPECT_EQ(host_.history.Count, 0);
  EXPECT_FALSE(host_.ExecuteOn());
}

// Moving the gate with processing on gates the unprocessed impulse and processes again: a
// process of the time data (the octave filter) is never applied twice.
TEST_F(MlsHost, RegateProcessesTheUnprocessedImpulseOnce) {
  d_ = test::MakeMls(test::MlsSettingsFor(4096, 48000),
                     [](int k) { return test::Ringing(k, 48000, 1000, 1, 1) + (k == 0); });
  test::MlsData reference = d_;
  host_.current.Code = kProcFilter;
  host_.current.Value1 = 1000.0f;
  host_.current.Value2 = 1.0f;
  ASSERT_TRUE(host_.SwitchOn(Data()).ok);
  TMlsSettings gate = d_.s;
  gate.WindowStop = 1000;
  ASSERT_TRUE(host_.Regate(Data(), gate).ok);
  // The same as filtering once and gating at 1000.
  ProcessPlace place;
  reference.s.WindowStop = 1000;
  ASSERT_TRUE(ExecuteMlsProcess(host_.current, reference.s, reference.a, place).ok);
  EXPECT_EQ(Bytes(d_.a), Bytes(reference.a));
  EXPECT_EQ(d_.s.WindowStop, 1000);
}

TEST_F(MlsHost, SavedStateFileLayout) {
  SaveMlsUnprocessed(d_.s, d_.a);
  const auto bytes = ReadFileBytes(MlsSavedUnprocessedPath());
  ASSERT_EQ(bytes.size(), 184u + 16u * 4096u);
  EXPECT_EQ(test::At<float>(bytes, 184 + 4 * 0), d_.a.spectrum_re[0]);
  // The impulse's real part follows the spectrum.
  EXPECT_EQ(test::At<float>(bytes, 184 + 4 * 4096 * 2 + 4 * 10), 1.0f);
  // A file cut short is no saved state.
  WriteFileAtomic(MlsSavedUnprocessedPath(), {bytes.begin(), bytes.end() - 4});
  EXPECT_FALSE(ReadMlsUnprocessed());

  std::array<std::uint8_t, kSinSettingsBytes> settings{};
  settings[19] = 5;
  const std::vector<SinPoint> points = {{100, 1, 2}, {200, 3, 4}};
  SaveSinUnprocessed(settings, points);
  EXPECT_EQ(ReadFileBytes(SinSavedUnprocessedPath()).size(), 184u + 7212u);
  const auto sin = ReadSinUnprocessed();
  ASSERT_TRUE(sin);
  EXPECT_EQ(sin->settings, settings);
  EXPECT_EQ(sin->points, points);
}

}  // namespace
}  // namespace vorn
