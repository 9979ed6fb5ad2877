/*
 * Converts the six print switches between their struct form and the bool array kept in the general
 * setup, formats a measurement date as page text, maps picture formats to dialog strings and
 * extensions, and computes where a page's frame and text lines sit. PrintSwitches and
 * SetPrintSwitches go to the setup on every call, so nothing is cached here. All format lookups
 * index one table whose row order follows the PictureFormat values; FormatOfPath strips the dot
 * and passes the rest to FormatByName.
 */
#include "graph/model/print_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "files/setup_file.h"

namespace vorn {

// Index i is the setup's byte i; ToArray lists the fields in the same order, and a mismatch would
// move stored switches onto the wrong item.
TPrintSwitches TPrintSwitches::FromArray(const std::array<bool, 6>& a) {
  TPrintSwitches s;
  s.MeasureTitle = a[0];
  s.DateTime = a[1];
  s.FileName = a[2];
  s.CompanyName = a[3];
  s.SettingsText = a[4];
  s.NotesText = a[5];
  return s;
}

std::array<bool, 6> TPrintSwitches::ToArray() const {
  return {MeasureTitle, DateTime, FileName, CompanyName, SettingsText, NotesText};
}

TPrintSwitches PrintSwitches() {
  return TPrintSwitches::FromArray(GeneralSetup().General.PrintSwitches);
}

void SetPrintSwitches(const TPrintSwitches& s) {
  GeneralSetup().General.PrintSwitches = s.ToArray();
}

std::string PageDateText(double days) {
  // NaN fails the greater-than test, so it also gives an empty string.
  if (!(days > 0.0) || days > 2958465.0) return {};  // up to 31-12-9999
  // 25569 is the day count of 1 January 1970 in this scheme, so the difference times 86400 is Unix
  // seconds; e.g. 25569.5 gives 43200, printed as 01-01-1970  12.00.00.
  const double seconds = std::round((days - 25569.0) * 86400.0);
  // The stored count is local time already: read it back without a zone shift.
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d  %02d.%02d.%02d", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

namespace {

// Row i describes the PictureFormat whose value is i, so this order must follow the enum.
constexpr PictureFormatInfo kFormats[kPictureFormatCount] = {
    {"EMF - Enhanced Metafile", "Enhanced Metafiles (*.emf)", "emf"},
    {"BMP - Bitmap", "Bitmap Files (*.bmp)", "bmp"},
    {"SVG - Scalable Vector Graphics", "SVG Files (*.svg)", "svg"},
    {"PNG - Portable Network Graphics", "PNG Files (*.png)", "png"},
    {"PDF - Portable Document Format", "PDF Files (*.pdf)", "pdf"},
};

std::string Lower(std::string s) {
  // Passing each char as unsigned char keeps bytes above 127 valid input for tolower.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

const PictureFormatInfo& FormatInfo(PictureFormat f) {
  // Values outside the enum are clamped to the first or last row instead of reading outside the
  // table.
  return kFormats[std::clamp(static_cast<int>(f), 0, kPictureFormatCount - 1)];
}

std::optional<PictureFormat> FormatByName(const std::string& name) {
  const std::string n = Lower(name);
  for (int i = 0; i < kPictureFormatCount; ++i) {
    // Only the bare extension matches: "emf" or "EMF" work, ".emf" or "Enhanced Metafile" do not.
    if (n == kFormats[i].ext) return static_cast<PictureFormat>(i);
  }
  return std::nullopt;
}

std::optional<PictureFormat> FormatOfPath(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  // extension() keeps the dot, so fewer than two characters means no extension or a lone dot; e.g.
  // "page.PNG" gives ".PNG", then "PNG", then Png.
  if (ext.size() < 2) return std::nullopt;
  return FormatByName(ext.substr(1));
}

// E.g. w 1024, h 768, text_height 16, no wide_right, brand_width 80: Left 64, Right 960, Top 54,
// Bottom 650, HeaderTop 22, SettingsTop 682, NotesTop 706, BrandLeft 880.
TPageLayout PageLayout(int w, int h, int text_height, bool wide_right, int brand_width) {
  TPageLayout l;
  l.Left = w / 16;
  // wide_right moves only the right edge, by w/32; the left margin stays w/16.
  l.Right = w - w / 16 + (wide_right ? w / 32 : 0);
  l.Top = h / 14;
  // Four text heights under the frame hold the settings line, two heights below it, and the notes
  // line, three and a half below it.
  l.Bottom = h - l.Top - 4 * text_height;
  l.HeaderTop = l.Top - 2 * text_height;
  l.SettingsTop = l.Bottom + 2 * text_height;
  l.NotesTop = l.Bottom + (7 * text_height) / 2;
  l.BrandLeft = l.Right - brand_width;
  return l;
}

}  // namespace vorn
