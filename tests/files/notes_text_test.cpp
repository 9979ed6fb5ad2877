/*
 * Checks how day counts become date and time texts (whole days from 30-12-1899, with the fraction
 * as the time of day), and checks the labelled lines of a measurement's notes.
 */
#include "files/notes_text.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(NotesText, DatesAndTimes) {
  struct Case {
    double days;
    const char* date;
    const char* time;
  };
  // 45000.5 is half a day past day 45000, which gives 12.00.00. The fourth case falls one second
  // before midnight on a leap day.
  const Case cases[] = {
      {0.0, "30-12-1899", "00.00.00"},
      {25569.0, "01-01-1970", "00.00.00"},
      {45000.5, "15-03-2023", "12.00.00"},
      {45351.0 + (23 * 3600 + 59 * 60 + 59) / 86400.0, "29-02-2024", "23.59.59"},
      {36526.0 + 1.0 / 86400.0, "01-01-2000", "00.00.01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortDateText(c.days), c.date) << c.days;
    EXPECT_EQ(LongTimeText(c.days), c.time) << c.days;
  }
  EXPECT_EQ(NotesDateLine(45000.5), "Date         :  15-03-2023          Time : 12.00.00");
  EXPECT_EQ(NotesCompanyLine("Acme"), "Company  :  Acme");
  EXPECT_EQ(NotesMeasureLine("MLS - Frequency Response"), "Measure  :  MLS - Frequency Response");
  EXPECT_EQ(NotesFileLine("spk.mls"), "File Name:  spk.mls");
}

}  // namespace
}  // namespace vorn
