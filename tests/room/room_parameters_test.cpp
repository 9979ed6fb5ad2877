// Room-acoustic parameters against the virtual lab's room, whose decay is known: T20 and
// T30 equal its reverberation time, and EDT, clarity, definition and centre time follow
// from the direct-to-reverberant ratio and the decay in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "hardware/backends/lab_room.h"
#include "room/room_parameters.h"
#include "room_truth.h"

namespace vorn {
namespace {

constexpr double kLabRate = 48000;

RoomParameters OwnResponse(double t60, double drr, int position = 1) {
  const std::vector<double> h = LabRoomImpulse({t60, drr, position}, kLabRate);
  return ComputeRoomParameters(std::vector<float>(h.begin(), h.end()), kLabRate);
}

// The whole band of one position: every figure against its closed form.
TEST(RoomParameters, TheWholeBandOfTheLabRoomMatchesItsClosedForm) {
  struct Case {
    double t60, drr;
  };
  for (const Case c : {Case{0.6, 0.0}, Case{2.0, 0.0}, Case{1.0, -6.0}, Case{1.0, 6.0}}) {
    const test::AnalyticRoom truth{c.t60, c.drr, kLabRate};
    const RoomParameters p = OwnResponse(c.t60, c.drr);
    ASSERT_EQ(p.bands.size(), 9u);
    const RoomBand& lin = p.bands.back();
    SCOPED_TRACE(testing::Message() << "t60 " << c.t60 << ", drr " << c.drr);
    EXPECT_EQ(lin.label, "Lin");
    EXPECT_EQ(p.onset, 0u);
    ASSERT_TRUE(lin.edt && lin.t20 && lin.t30 && lin.c50 && lin.c80 && lin.d50 && lin.ts);
    EXPECT_NEAR(*lin.t20 / c.t60, 1.0, 0.01);
    EXPECT_NEAR(*lin.t30 / c.t60, 1.0, 0.01);
    EXPECT_NEAR(*lin.edt / truth.Edt(), 1.0, 0.03);
    EXPECT_NEAR(*lin.c50, truth.C(0.05), 0.15);
    EXPECT_NEAR(*lin.c80, truth.C(0.08), 0.15);
    EXPECT_NEAR(*lin.d50, truth.D50(), 0.01);
    EXPECT_NEAR(*lin.ts, truth.Ts(), 0.02 * truth.Ts());
  }
}

// Per octave band, one impulse response of a diffuse tail is one sample of a random
// decay: its T20 scatters by several per cent in the low bands (B T is small there), as
// ISO 3382-2 says. The room's own decay shows in the average over twelve positions, as
// the standard averages source and microphone positions.
TEST(RoomParameters, EveryBandOfTheLabRoomDecaysAtItsReverberationTime) {
  constexpr int kPositions = 12;
  for (const double t60 : {0.6, 2.0}) {
    std::vector<double> t20(9), t30(9), edt(9);
    for (int position = 1; position <= kPositions; ++position) {
      const RoomParameters p = OwnResponse(t60, 0.0, position);
      for (std::size_t b = 0; b < 9; ++b) {
        ASSERT_TRUE(p.bands[b].t20 && p.bands[b].t30 && p.bands[b].edt) << p.bands[b].label;
        t20[b] += *p.bands[b].t20 / kPositions;
        t30[b] += *p.bands[b].t30 / kPositions;
        edt[b] += *p.bands[b].edt / kPositions;
      }
    }
    for (std::size_t b = 0; b < 9; ++b) {
      std::printf("t60 %.1f band %-3s: T20 %+.2f %%, T30 %+.2f %%, EDT %+.2f %% (mean of %d)\n",
                  t60, b < 8 ? test::kOctaveLabel(b) : "Lin", 100 * (t20[b] / t60 - 1),
                  100 * (t30[b] / t60 - 1), 100 * (edt[b] / t60 - 1), kPositions);
      EXPECT_NEAR(t20[b] / t60, 1.0, 0.03) << b;
      EXPECT_NEAR(t30[b] / t60, 1.0, 0.03) << b;
      EXPECT_NEAR(edt[b] / t60, 1.0, 0.1) << b;
    }
  }
}

}  // namespace
}  // namespace vorn
