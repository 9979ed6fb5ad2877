/*
 * Pins the byte layout of saved graph state. A curve record is 2048 floats followed by byte and
 * float fields up to offset 8208. The frequency state is the display records back to back followed
 * by scales and flags, 65740 bytes in all; the time state is 65 bytes. Each test encodes a value,
 * reads fields at fixed offsets, round-trips it through a file and expects equality.
 */
#include "graph/model/graph_state.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace vorn {
namespace {

TEST(CurveRecord, FieldOffsets) {
  TCurveRecord r;
  r.Points[0] = 1.0f;
  r.Points[2047] = -2.0f;
  r.Axis = 1;
  r.UnitCode = kUnitOhm;
  r.XKind = kXLin;
  r.FirstX = 10.0f;
  r.LastX = 24000.0f;
  r.Drawn = 1;
  r.Shown = 1;
  r.Offset = 0.5f;
  RecordWriter w;
  WriteCurveRecord(w, r);
  const auto& b = w.Data();
  ASSERT_EQ(b.size(), kCurveRecordSize);
  auto f32 = [&](std::size_t o) {
    RecordReader rd(b, o);
    return rd.F32();
  };
  EXPECT_EQ(f32(0), 1.0f);
  // Point 2047 sits at 2047*4 = 8188; the floats end at 8192, where the axis, unit and x-kind
  // bytes start, with a zero byte at 8195 before FirstX.
  EXPECT_EQ(f32(8188), -2.0f);
  EXPECT_EQ(b[8192], 1);
  EXPECT_EQ(b[8193], 5);
  EXPECT_EQ(b[8194], 1);
  EXPECT_EQ(b[8195], 0);
  EXPECT_EQ(f32(8196), 10.0f);
  EXPECT_EQ(f32(8200), 24000.0f);
  EXPECT_EQ(b[8204], 1);
  EXPECT_EQ(b[8205], 1);
  EXPECT_EQ(f32(8208), 0.5f);
  RecordReader rd(b);
  // Reading the bytes back gives an equal record; a default record counts as empty and this one
  // does not.
  EXPECT_EQ(ReadCurveRecord(rd), r);
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_TRUE(TCurveRecord{}.IsEmpty());
}

TEST(GraphState, FrequencyStateLayoutAndRoundTrip) {
  TFreqGraphState s;
  // Each record gets its own FirstX, one marked point and alternating Shown, so a record written
  // to the wrong slot fails the comparison.
  for (int k = 0; k < kDisplayRecords; ++k) {
    s.Records[k].FirstX = 20.0f + k;
    s.Records[k].LastX = 20000.0f;
    s.Records[k].Points[k] = static_cast<float>(k) * 1.5f;
    s.Records[k].Shown = k % 2;
  }
  s.XMin = 20;
  s.XMax = 20000;
  s.DefaultXMin = 10;
  s.DefaultXMax = 24000;
  s.LeftMin = -20;
  s.LeftMax = 80;
  s.RightMin = -180;
  s.RightMax = 180;
  s.LeftSpan = 100;
  s.RightSpan = 360;
  s.OverlayGroup = 0;
  s.Zoomed = 1;
  const auto bytes = EncodeFreqGraphState(s);
  ASSERT_EQ(bytes.size(), 65740u);
  // 65696 = 8 x 8212 is the end of the records, where XMin's 20 is read.
  RecordReader rd(bytes, 65696);
  EXPECT_EQ(rd.F32(), 20.0f);
  rd.Seek(65732);
  EXPECT_EQ(rd.F32(), 360.0f);
  EXPECT_EQ(bytes[65736], 0);
  EXPECT_EQ(bytes[65737], 1);
  EXPECT_EQ(bytes[65739], 1);
  EXPECT_EQ(bytes[3 * 8212 + 8196 + 0], bytes[8196]);  // FirstX fields share their layout

  test::TempDir dir;
  SaveFreqGraphState(dir / "g.grf", s);
  EXPECT_EQ(LoadFreqGraphState(dir / "g.grf"), s);
  EXPECT_EQ(ReadFileBytes(dir / "g.grf"), bytes);
}

TEST(GraphState, TimeStateLayoutAndRoundTrip) {
  // The first field is read at offset 4; floats follow, with one-byte flags at offsets 28 and 64.
  TLinGraphState s{4096, 10, 900, 0.0f, 85.33f, 1, 1, 0.0f, 40.0f, -1.0f, 1.0f, 2.0f, 1};
  const auto bytes = EncodeLinGraphState(s);
  ASSERT_EQ(bytes.size(), 65u);
  RecordReader rd(bytes, 4);
  EXPECT_EQ(rd.I32(), 4096);
  rd.Seek(24);
  EXPECT_EQ(rd.F32(), 85.33f);
  EXPECT_EQ(bytes[28], 1);
  rd.Seek(56);
  EXPECT_EQ(rd.F32(), 2.0f);
  EXPECT_EQ(bytes[64], 1);
  test::TempDir dir;
  SaveLinGraphState(dir / "t.grf", s);
  EXPECT_EQ(LoadLinGraphState(dir / "t.grf"), s);
}

TEST(GraphState, ForeignFilesAreRefused) {
  test::TempDir dir;
  // 100 bytes match neither the 65740-byte nor the 65-byte layout; both loaders throw FileError,
  // as does a missing file.
  const std::vector<std::uint8_t> junk(100, 7);
  WriteFileAtomic(dir / "x.grf", junk);
  EXPECT_THROW(LoadFreqGraphState(dir / "x.grf"), FileError);
  EXPECT_THROW(LoadLinGraphState(dir / "x.grf"), FileError);
  EXPECT_THROW(LoadFreqGraphState(dir / "missing.grf"), FileError);
}

}  // namespace
}  // namespace vorn
