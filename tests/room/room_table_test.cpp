// The parameter table's text and CSV, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "room/room_table.h"
#include "test_support.h"

namespace vorn {
namespace {

// One band carries every figure, with values chosen so that rounding shows. The other carries only
// the energy ratios, so its decay times must print as dashes.
RoomParameters TwoBands() {
  RoomParameters p;
  p.rate = 48000;
  RoomBand a;
  a.label = "1k";
  a.edt = 0.61234;
  a.t20 = 0.6;
  a.t30 = 0.59951;
  a.c50 = 8.004;
  a.c80 = 10.656;
  a.d50 = 0.8421;
  a.ts = 0.02168;
  RoomBand b;  // nothing available but the energy ratios
  b.label = "Lin";
  b.c50 = -1.5;
  b.c80 = 0.25;
  b.d50 = 0.4;
  b.ts = 0.1;
  p.bands = {a, b};
  return p;
}

TEST(RoomTable, TextAndCsvCarryEveryFigureAndADashWhereNoneIsAvailable) {
  // CSV rows end in CRLF. Seconds get three places, decibels two, D50 is a per cent and Ts is in
  // ms with one place. For example, 0.59951 s prints as 0.600 and 0.02168 s as 21.7.
  EXPECT_EQ(RoomTableText(TwoBands(), true),
            "Band,EDT s,T20 s,T30 s,C50 dB,C80 dB,D50 %,Ts ms\r\n"
            "1k,0.612,0.600,0.600,8.00,10.66,84.2,21.7\r\n"
            "Lin,-,-,-,-1.50,0.25,40.0,100.0\r\n");
  // Only the header line is compared: each column is padded to sixteen characters and the line
  // ends in a bare newline.
  const std::string text = RoomTableText(TwoBands(), false);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "Band            EDT s           T20 s           T30 s           C50 dB          "
            "C80 dB          D50 %           Ts ms\n");
}

TEST(RoomTable, ExportWritesCsvForACsvNameAndTextOtherwise) {
  test::TempDir dir;
  for (const char* name : {"room.csv", "room.txt"}) {
    const auto path = dir.path() / name;
    ExportRoomTable(TwoBands(), path);
    std::ifstream in(path, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    // The file is read in binary mode, so CRLF arrives unchanged. Only the name ending in .csv
    // must hold the CSV form.
    EXPECT_EQ(got.str(), RoomTableText(TwoBands(), std::string(name).ends_with(".csv")));
  }
}

}  // namespace
}  // namespace vorn
