/*
 * Turns a day count with a fractional time of day into calendar fields, then formats them as the
 * date, the time and the labelled lines of the Notes dialog. ShortDateText and LongTimeText both
 * convert through ToCivil, so they split the same value the same way.
 */
#include "files/notes_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vorn {

namespace {

struct Civil {
  int year, month, day, hour, minute, second;
};

// Days since 1899-12-30 to the calendar (proleptic Gregorian).
Civil ToCivil(double days) {
  // Rounds to whole seconds before splitting, so a time 0.4 s before midnight shows as 00.00.00 of
  // the next day.
  const auto seconds = static_cast<std::int64_t>(std::llround(days * 86400.0));
  // Floor division: days = -0.25 gives seconds -21600, day -1 and rest 64800, which is 18.00.00 on
  // the previous day.
  std::int64_t day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  std::int64_t rest = seconds - day * 86400;
  // Days from 0000-03-01 (H. Hinnant's civil_from_days, shifted to 1899-12-30).
  std::int64_t z = day - 25569 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // Counted years start in March, so January and February belong to the next calendar year.
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y),
          static_cast<int>(m),
          static_cast<int>(d),
          static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60),
          static_cast<int>(rest % 60)};
}

}  // namespace

std::string ShortDateText(double days) {
  const Civil c = ToCivil(days);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", c.day, c.month, c.year);
  return buf;
}

std::string LongTimeText(double days) {
  const Civil c = ToCivil(days);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", c.hour, c.minute, c.second);
  return buf;
}

std::string NotesCompanyLine(const std::string& company) {
  return "Company  :  " + company;
}
std::string NotesMeasureLine(const std::string& caption) {
  return "Measure  :  " + caption;
}
std::string NotesFileLine(const std::string& file_name) {
  return "File Name:  " + file_name;
}
std::string NotesDateLine(double days) {
  return "Date         :  " + ShortDateText(days) + "          Time : " + LongTimeText(days);
}

}  // namespace vorn
