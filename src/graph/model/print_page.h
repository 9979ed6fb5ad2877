#pragma once
// What a printed or exported graph page carries besides the graph: the five page texts with
// the measurement's date, the six switches that decide which of them appear, the picture
// formats a page exports to, and where the parts of a W x H page go. No Qt: the Notes
// dialog, the main window, the windows and vorn-cli share these.

#include <array>
#include <optional>
#include <string>

namespace vorn {

// Which header and footer items a page shows. Process-wide through PrintSwitches(); they
// are part of the general settings, so the Notes dialog that sets them also keeps them for
// the next run. All on until a user turns one off.
struct TPrintSwitches {
  bool MeasureTitle = true;
  bool DateTime = true;
  bool FileName = true;
  bool CompanyName = true;
  bool SettingsText = true;
  bool NotesText = true;

  // The six bytes of the general settings, in their order: measure title, date and time,
  // file name, company name, settings text, notes text.
  static TPrintSwitches FromArray(const std::array<bool, 6>& a);
  std::array<bool, 6> ToArray() const;
  friend bool operator==(const TPrintSwitches&, const TPrintSwitches&) = default;
};

// The switches in force (read from the general settings each time).
TPrintSwitches PrintSwitches();
// Stores them in the general settings; they are saved with the general setup.
void SetPrintSwitches(const TPrintSwitches& s);

// The texts of a page: company name, measure title (the window's caption), settings text
// (its status bar), notes text, file name, and the measurement's date (days since 30
// December 1899; 0 when the data carry none).
struct TPageTexts {
  std::string Company;
  std::string Title;
  std::string Settings;
  std::string Notes;
  std::string FileName;
  double Date = 0.0;
};

// "dd-mm-yyyy  hh.mm.ss" of a measurement date; empty for a date of 0 or less.
std::string PageDateText(double days);

// Picture files a page is exported to, in the order the export dialog lists them.
enum class PictureFormat : int { Emf = 0, Bmp = 1, Svg = 2, Png = 3, Pdf = 4 };
inline constexpr int kPictureFormatCount = 5;

struct PictureFormatInfo {
  const char* item;    // the export dialog's item
  const char* filter;  // the save dialog's filter
  const char* ext;     // default extension, without the dot
};
const PictureFormatInfo& FormatInfo(PictureFormat f);
// The format named by `name` ("emf", "BMP", ...) or nothing.
std::optional<PictureFormat> FormatByName(const std::string& name);
// The format a file's extension names (any case), or nothing.
std::optional<PictureFormat> FormatOfPath(const std::string& path);

// Pixel size of exported pictures.
inline constexpr int kPictureWidth = 1024;
inline constexpr int kPictureHeight = 768;

// Where things go on a W x H page written with a font `text_height` high.
struct TPageLayout {
  int Left = 0, Right = 0, Top = 0, Bottom = 0;  // the frame = the plot
  int HeaderTop = 0;                             // top of the header line
  int SettingsTop = 0;                           // top of the settings line
  int NotesTop = 0;                              // top of the notes and file-name line
  int BrandLeft = 0;                             // left edge of the brand box
};
// `wide_right`: the frequency graph without its right scale takes W/32 more to the right.
// `brand_width` is the width of "VORNIII" in the brand font.
TPageLayout PageLayout(int w, int h, int text_height, bool wide_right, int brand_width);

}  // namespace vorn
