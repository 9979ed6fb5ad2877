// The lab's room measured by MLS, as a user measures a room: the longest sequence (2.7 s
// at 48 kHz, longer than the 0.6 s room's decay to the lab's noise and most of the 2 s
// room's), the lab's input noise on. The parameters agree with those of the room's own
// response and with the closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "hardware/backend.h"
#include "hardware/backends/lab_room.h"
#include "hardware/board.h"
#include "mls/mls_engine.h"
#include "room/room_parameters.h"
#include "room_truth.h"
#include "test_support.h"

namespace vorn {
namespace {

RoomParameters MeasuredByMls(const std::string& dut) {
  test::TempDataRoot root;
  const int range = Board().InputRange;
  TMlsSettings s;
  s.Size = 131072;
  s.Rate = 48000;
  s.WindowStart = 0;
  s.WindowStop = s.Size - 1;
  RoomParameters p;
  {
    HardwareSession hw({.backend = "sim", .dut = dut});
    TMlsEngine e;
    e.autorange = true;
    e.Measure(s);
    p = ComputeRoomParameters(e.arrays.impulse_re, s.Rate);
  }
  Board().InputRange = range;
  return p;
}

TEST(RoomInTheLab, MlsMeasuresTheRoomsParameters) {
  for (const double t60 : {0.6, 2.0}) {
    const std::string dut = "room:t60=" + std::to_string(t60);
    const RoomParameters m = MeasuredByMls(dut);
    const std::vector<double> h = LabRoomImpulse({t60, 0.0, 1}, 48000);
    const RoomParameters own = ComputeRoomParameters(std::vector<float>(h.begin(), h.end()), 48000);
    const test::AnalyticRoom truth{t60, 0.0, 48000};
    ASSERT_EQ(m.bands.size(), own.bands.size());
    for (std::size_t b = 0; b < m.bands.size(); ++b) {
      const RoomBand &x = m.bands[b], &y = own.bands[b];
      SCOPED_TRACE(testing::Message()
                   << dut << ", band " << x.label << ", decay range " << x.decay_range_db << " dB");
      // The lab's noise leaves at least T20's range everywhere.
      ASSERT_TRUE(x.t20 && x.edt && x.c80 && x.d50 && x.ts);
      EXPECT_NEAR(*x.t20 / *y.t20, 1.0, 0.03);
      if (x.t30) {
        EXPECT_NEAR(*x.t30 / *y.t30, 1.0, 0.03);
      }
      EXPECT_NEAR(*x.edt / *y.edt, 1.0, 0.03);
      EXPECT_NEAR(*x.c80, *y.c80, 0.2);
      EXPECT_NEAR(*x.d50, *y.d50, 0.01);
      std::printf("%s %-3s: range %5.1f dB  T20 %.3f s (own %.3f)  T30 %s  C80 %.2f dB  D50 %.3f\n",
                  dut.c_str(), x.label.c_str(), x.decay_range_db, *x.t20, *y.t20,
                  x.t30 ? std::to_string(*x.t30).c_str() : "-", *x.c80, *x.d50);
    }
    const RoomBand& lin = m.bands.back();
    ASSERT_TRUE(lin.t30);
    EXPECT_NEAR(*lin.t20 / t60, 1.0, 0.03);
    EXPECT_NEAR(*lin.t30 / t60, 1.0, 0.03);
    EXPECT_NEAR(*lin.c80, truth.C(0.08), 0.2);
    EXPECT_NEAR(*lin.d50, truth.D50(), 0.01);
    EXPECT_NEAR(*lin.ts, truth.Ts(), 0.03 * truth.Ts());
  }
}

}  // namespace
}  // namespace vorn
