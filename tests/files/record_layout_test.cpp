/*
 * Tests compile-time record layouts, whose rows map struct members to byte offsets in a fixed-size
 * record through a chosen coding. Every byte no row covers is written as zero, and reading uses
 * the same offsets. A layout can nest another layout and hold wide booleans and arrays of
 * fixed-capacity texts. The gap-keeping form copies uncovered bytes into a named byte array, so
 * unknown bytes survive a decode followed by an encode.
 */
#include "files/record_layout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorn {
namespace {

enum class ToyKind : std::uint8_t { A = 1, B = 2 };

struct TInner {
  std::int16_t Value = -2;
  float Gain = 1.5f;
  bool operator==(const TInner&) const = default;
};
// TInner takes 8 bytes: the int16 at 0, the float at 4, and an uncovered gap at 2..3.
inline constexpr auto kInnerLayout =
    RecordLayout<TInner, 8>(Row(0, &TInner::Value), Row(4, &TInner::Gain));

struct TToy {
  ToyKind Kind = ToyKind::B;
  bool On = true;
  bool Active = false;
  std::string Name = "toy";
  std::array<std::uint16_t, 3> Counts{7, 8, 9};
  std::array<std::string, 2> Ports{"p1", "p2"};
  TInner Inner;
  // Gaps has as many bytes as the 40-byte record, so each kept gap byte sits at the index of its
  // own offset.
  std::array<std::uint8_t, 40> Gaps{};
  bool operator==(const TToy&) const = default;
};
// 0 kind, 1 on, 2..3 gap, 4 active (uint32), 8 name (1 + 5), 14..15 gap, 16 counts (6),
// 22 ports (2 x 4), 30..31 gap, 32 inner (8).
inline constexpr auto kToyRows =
    std::make_tuple(Row(0, &TToy::Kind), Row(1, &TToy::On),
                    Row<record_coding::Flag<std::uint32_t>>(4, &TToy::Active),
                    Text<5>(8, &TToy::Name), Row(16, &TToy::Counts),
                    Row<record_coding::ArrayOf<record_coding::ShortText<3>, 2>>(22, &TToy::Ports),
                    Row<record_coding::Nested<kInnerLayout>>(32, &TToy::Inner));
inline constexpr auto kToyLayout =
    std::apply([](auto... rows) { return RecordLayout<TToy, 40>(rows...); }, kToyRows);
// Both layouts share the same rows; only this one copies gap bytes into and out of Gaps.
inline constexpr auto kToyKeepingGaps = std::apply(
    [](auto... rows) { return RecordLayoutKeepingGaps<TToy, 40>(&TToy::Gaps, rows...); }, kToyRows);

TEST(RecordLayout, WritesEveryRowAtItsOffsetAndZeroElsewhere) {
  TToy t;
  t.Active = true;
  RecordWriter w;
  w.U8(0xEE);  // rows are placed relative to where the record starts
  kToyLayout.Write(w, t);
  const std::vector<std::uint8_t> b(w.Data().begin() + 1, w.Data().end());
  // -2 is FE FF in little-endian order, and 1.5f is 0x3FC00000, so its bytes read 00 00 C0 3F.
  const std::vector<std::uint8_t> want = {2,    1,    0,    0,            // kind, on, gap
                                          1,    0,    0,    0,            // active as uint32
                                          3,    't',  'o',  'y', 0, 0,    // name, capacity 5
                                          0,    0,                        // gap
                                          7,    0,    8,    0,   9, 0,    // counts
                                          2,    'p',  '1',  0,   2, 'p',  // ports, capacity 3 each
                                          '2',  0,    0,    0,            // gap
                                          0xFE, 0xFF, 0,    0,            // inner value -2, gap
                                          0,    0,    0xC0, 0x3F};        // inner gain 1.5
  EXPECT_EQ(b, want);
}

TEST(RecordLayout, ReadsBackWhatItWrote) {
  TToy t;
  t.Kind = ToyKind::A;
  t.On = false;
  t.Active = true;
  t.Name = "abcde";
  t.Counts = {1, 65535, 3};
  t.Ports = {"", "xyz"};
  t.Inner = {32767, -0.25f};
  RecordWriter w;
  kToyLayout.Write(w, t);
  RecordReader r(w.Data());
  EXPECT_EQ(kToyLayout.Read(r), t);
  // A Remaining() of zero shows that Read consumes exactly the 40 bytes of the record.
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(RecordLayout, TextsAreCutOnWritingAndLengthBytesClampedOnReading) {
  TToy t;
  t.Name = "longer than five";
  std::vector<std::uint8_t> b = kToyLayout.Encode(t);
  EXPECT_EQ(b[8], 5);
  EXPECT_EQ(std::string(b.begin() + 9, b.begin() + 14), "longe");
  b[8] = 200;  // a damaged length byte
  EXPECT_EQ(kToyLayout.Decode(b).Name, "longe");
}

TEST(RecordLayout, WideFlagsReadAnyNonZeroValueAsTrue) {
  std::vector<std::uint8_t> b = kToyLayout.Encode(TToy{});
  // Offset 6 is the third byte of the four-byte flag at 4..7, so a value set only in a high byte
  // still reads as true.
  b[6] = 0x10;
  EXPECT_TRUE(kToyLayout.Decode(b).Active);
  b[6] = 0;
  EXPECT_FALSE(kToyLayout.Decode(b).Active);
}

TEST(RecordLayout, GapsAreKeptOnlyWhenTheLayoutNamesAMemberForThem) {
  const std::size_t outer_gaps[] = {2, 3, 14, 15, 30, 31};
  std::vector<std::uint8_t> raw = kToyLayout.Encode(TToy{});
  for (std::size_t i : outer_gaps) raw[i] = static_cast<std::uint8_t>(i);
  const TToy kept = kToyKeepingGaps.Decode(raw);
  EXPECT_EQ(kToyKeepingGaps.Encode(kept), raw);
  EXPECT_EQ(kept.Gaps[14], 14);
  // Byte 0 lies under the kind row, so the gap-keeping decode leaves Gaps[0] at zero.
  EXPECT_EQ(kept.Gaps[0], 0) << "bytes under rows are not gaps";

  const std::vector<std::uint8_t> zeroed = kToyLayout.Encode(kToyLayout.Decode(raw));
  for (std::size_t i : outer_gaps) EXPECT_EQ(zeroed[i], 0) << i;

  // The inner record's own gap belongs to the inner layout, which keeps nothing.
  raw[34] = 0x34;
  // Offset 34 is 32 plus the inner record's own gap at 2, which is not among the outer layout's
  // gaps.
  EXPECT_EQ(kToyKeepingGaps.Encode(kToyKeepingGaps.Decode(raw))[34], 0);
}

TEST(RecordLayout, ShortDataAndWrongSizesAreFileErrors) {
  const std::vector<std::uint8_t> b(39);
  RecordReader r(b);
  EXPECT_THROW(kToyLayout.Read(r), FileError);
  EXPECT_THROW(kToyLayout.Decode(b), FileError);
}

TEST(RecordLayout, SpansAndGapsDescribeTheTable) {
  constexpr auto spans = kToyLayout.Spans();
  ASSERT_EQ(spans.size(), 7u);
  EXPECT_EQ(spans[3].offset, 8u);
  // Row 3 is the name, whose length byte plus capacity 5 gives 6 bytes. Row 5 holds two texts of 1
  // + 3 bytes each.
  EXPECT_EQ(spans[3].size, 6u);
  EXPECT_EQ(spans[5].size, 8u);
  static_assert(kToyLayout.IsGap(2) && !kToyLayout.IsGap(4) && kToyLayout.IsGap(30));
}

}  // namespace
}  // namespace vorn
