// The report template, its filling and number formats, and the text export.
#include <gtest/gtest.h>

#include <fstream>

#include "build_paths.h"
#include "files/stock_files.h"
#include "test_support.h"
#include "thiele_small/ts_export.h"
#include "thiele_small/ts_format.h"
#include "thiele_small/ts_report.h"

namespace vorn::test {
namespace {

// A block whose values are told apart by their digits.
TTSParams Distinct() {
  // Manufacturer and model hold &, < and >, so the fill tests can check that the report escapes
  // them and the export does not.
  TTSParams p;
  p.Manufacturer = "Acme & Sons";
  p.Model = "W<130>";
  p.Date = "13-12-2026 01.02.03";
  float v = 1.0f;
  // The fields are numbered 2, 3, 4 … in TsBlockFields order (pre-increment, so the first is 2).
  // Any misplaced value therefore shows a wrong number.
  for (const TsField& f : TsBlockFields()) p.*f.member = v += 1.0f;
  // These four are then overwritten with values that exercise their own formats: scientific, two
  // decimals, and no decimals.
  p.CAS = 1.2345e-4f;
  p.MAS = 2.5f;
  p.RAS = 1234.6f;
  p.RAT = 99.4f;
  // The fit flags are Valid and Refined, followed by RMS ohm, RMS percent, from-Hz and to-Hz.
  p.Fit = {true, true, 0.1234f, 1.5f, 16.5f, 210.25f};
  return p;
}

TEST(TsFormat, FixedAndScientificNotation) {
  EXPECT_EQ(TsFixed(50.0, 4), "50.0000");
  // A value that rounds to zero loses its minus sign.
  EXPECT_EQ(TsFixed(-0.00001, 4), "0.0000");
  EXPECT_EQ(TsFixed(-2.5, 4), "-2.5000");
  EXPECT_EQ(TsFixed(1234.6, 0), "1235");
  // The precision counts significant digits: 3 gives two decimals. The exponent always has a sign
  // and four digits, up to 1e-100 as "E-0100".
  EXPECT_EQ(TsScientific(1.2345e-4, 3), "1.23E-0004");
  EXPECT_EQ(TsScientific(1.2345678e-7, 7), "1.234568E-0007");
  EXPECT_EQ(TsScientific(5.0e12, 3), "5.00E+0012");
  EXPECT_EQ(TsScientific(1.0e-100, 3), "1.00E-0100");
}

TEST(TsReport, ValuesInPlaceholderOrderWithTheirFormats) {
  const std::vector<TsReportValue> v = TsReportValues(Distinct());
  const char* order[] = {"Fs",    "VAS",  "Re",    "Qms", "Qes",    "Qts",    "BL",
                         "dBSPL", "SD",   "Cms",   "Mms", "Rms",    "CAS",    "MAS",
                         "RAS",   "CMES", "LCES",  "RES", "RAT",    "RMT",    "MMD",
                         "Z Min", "ZMax", "Z AVG", "eta", "L 1kHz", "L 10kHz"};
  ASSERT_EQ(v.size(), 27u);
  for (std::size_t i = 0; i < 27; ++i) EXPECT_STREQ(v[i].name, order[i]);
  // Fs is the first block field, so it got the value 2.
  EXPECT_EQ(v[0].text, "2.0000");  // Fs, the first field
  EXPECT_EQ(v[12].text, "1.23E-0004");
  EXPECT_EQ(v[13].text, "2.50");
  // RAS = 1234.6 uses no decimals and rounds up to 1235. RAT = 99.4 uses no decimals too and gives
  // 99.
  EXPECT_EQ(v[14].text, "1235");
  EXPECT_EQ(v[18].text, "99");
  // CAS not positive: fixed with 2 decimals; RAT not positive: 4 decimals.
  TTSParams z;
  z.RAT = -2.5f;
  const auto w = TsReportValues(z);
  EXPECT_EQ(w[12].text, "0.00");
  EXPECT_EQ(w[18].text, "-2.5000");
}

TEST(TsReport, FillsLabelsPlaceholdersAndTheCircuitFit) {
  // The template lists the three labels, 27 "0.0000" placeholders, the fit label and then one
  // extra placeholder.
  const std::string templ = "MANUFACTURER: |MODEL: |DATE: |" + [] {
    std::string s;
    for (int i = 0; i < 27; ++i) s += "0.0000|";
    return s;
  }() + "CIRCUIT FIT: |0.0000";
  const TTSParams p = Distinct();
  std::string expected =
      "MANUFACTURER: Acme &amp; Sons|MODEL: W&lt;130&gt;|DATE: 13-12-2026 01.02.03|";
  for (const TsReportValue& v : TsReportValues(p)) expected += v.text + "|";
  // The fit's upper bound 210.25 is printed with one decimal as "210.2". Refined = true selects
  // the wording "least-squares circuit".
  expected +=
      "CIRCUIT FIT: RMS difference 0.1234 ohm (1.50 % of the mean impedance) over 16.5 ... "
      "210.2 Hz, least-squares circuit|0.0000";
  EXPECT_EQ(FillTsReport(templ, p, true), expected);
  // Without results the template stays as it is.
  EXPECT_EQ(FillTsReport(templ, p, false), templ);
}

// Texts that look like placeholders or labels do not move the values.
TEST(TsReport, InsertedTextsAreNotSearchedAgain) {
  TTSParams p = Distinct();
  p.Manufacturer = "0.0000 MODEL: 0.0000";
  // After each insertion, the search resumes past the inserted text. The next label found is the
  // template's own "MODEL: ", and the two placeholders take Fs and the second value in order.
  const std::string out = FillTsReport("MANUFACTURER: |MODEL: |0.0000|0.0000", p, true);
  EXPECT_EQ(out, "MANUFACTURER: 0.0000 MODEL: 0.0000|MODEL: W&lt;130&gt;|2.0000|" +
                     TsReportValues(p)[1].text);
}

TEST(TsReport, FitTextWithoutFigures) {
  // A default fit quality prints "not available".
  EXPECT_EQ(TsFitText(TSFitQuality{}), "not available");
  TSFitQuality q{true, false, 0.5f, 2.25f, 15.0f, 200.0f};
  EXPECT_EQ(TsFitText(q),
            "RMS difference 0.5000 ohm (2.25 % of the mean impedance) over 15.0 ... 200.0 Hz, "
            "geometric circuit");
}

// The shipped template: seeded into the data root, with the three labels, the fit label
// and exactly 27 placeholders; a template the user replaced is the one used.
TEST(TsReport, StockTemplateIsSeededAndAUsersTemplateWins) {
  // The shipped template is read straight from the source tree, giving a reference to compare with
  // what the program loads.
  std::ifstream f(std::string(test::SourceDir()) + "/resources/TABLES/ts.tab", std::ios::binary);
  const std::string source((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(source.empty());
  for (const char* label : {"TURER: ", "MODEL: ", "DATE: ", "CIRCUIT FIT: "})
    EXPECT_NE(source.find(label), std::string::npos) << label;
  std::size_t n = 0;
  // Counting steps past each match by its 6 characters, so occurrences never overlap.
  for (std::size_t at = source.find("0.0000"); at != std::string::npos;
       at = source.find("0.0000", at + 6))
    ++n;
  EXPECT_EQ(n, 27u);

  TempDataRoot root;
  // With a fresh data root, loading seeds the template file into it, which the next check relies
  // on.
  EXPECT_EQ(LoadTsReportTemplate(), source);
  const auto path = root / kTsReportTemplate;
  ASSERT_TRUE(std::filesystem::exists(path));
  // A file already present in the data root takes precedence over the shipped copy.
  WriteFileAtomic(path, std::vector<std::uint8_t>{'M', 'I', 'N', 'E'});
  EXPECT_EQ(LoadTsReportTemplate(), "MINE");
  std::filesystem::remove(path);
  EXPECT_EQ(LoadTsReportTemplate(), source);  // the program's own copy
  // Every one of the 27 values lands in the stock template (values that cannot read as a
  // placeholder).
  TTSParams p = Distinct();
  // Adding 0.25 keeps whole values such as 10 from printing as "10.0000", which contains "0.0000".
  // The check that follows can then prove that all 27 placeholders were replaced.
  for (const TsField& field : TsBlockFields()) p.*field.member += 0.25f;
  const std::string report = FillTsReport(source, p, true);
  EXPECT_EQ(report.find("0.0000"), std::string::npos);
  EXPECT_NE(report.find("MANUFACTURER: Acme &amp; Sons"), std::string::npos);
}

TEST(TsExport, OneLinePerParameterNamePaddedTo16) {
  TTSParams p = Distinct();
  p.CAS = 1.2345678e-7f;
  const std::string text = TsExportText(p);
  std::vector<std::string> lines;
  // The export text is split into lines at each newline.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  // The export has 38 lines: the three texts plus 35 values, and f1 and f2 are omitted.
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[0], "MANUFACTURER    Acme & Sons");
  EXPECT_EQ(lines[1], "MODEL           W<130>");
  EXPECT_EQ(lines[2], "DATE            13-12-2026 01.02.03");
  // Names are padded to 16 columns. "ZMax Added Mass", at 15 characters, is followed by a single
  // space.
  EXPECT_EQ(lines[3], "Fs              2.0000");
  EXPECT_EQ(lines[4], "Fs Added Mass   3.0000");
  EXPECT_EQ(lines[10], "ZMax Added Mass 9.0000");
  EXPECT_EQ(lines[12], "Z F1F2          11.0000");
  // Re shows 14 although Z F1F2 shows 11: fields 12 and 13 are the f1 and f2 that are skipped.
  EXPECT_EQ(lines[13], "Re              14.0000");  // f1 and f2 are not exported
  // In the export, CAS uses scientific notation with seven significant digits.
  EXPECT_EQ(lines[25], "CAS             1.234568E-0007");
  EXPECT_EQ(lines[37], "Z AVG           38.0000");
  const char* names[] = {"MANUFACTURER",
                         "MODEL",
                         "DATE",
                         "Fs",
                         "Fs Added Mass",
                         "Fs Known Vol",
                         "Added Mass",
                         "Known Vol",
                         "Diameter",
                         "ZMax",
                         "ZMax Added Mass",
                         "ZMax Known Vol",
                         "Z F1F2",
                         "Re",
                         "Rms",
                         "Qms",
                         "Qes",
                         "Qts",
                         "Cms",
                         "Mms",
                         "BL",
                         "VAS",
                         "dBSPL",
                         "L 1kHz",
                         "L 10kHz",
                         "CAS",
                         "RAS",
                         "MAS",
                         "RAT",
                         "SD",
                         "LCES",
                         "CMES",
                         "RES",
                         "MMD",
                         "RMT",
                         "eta",
                         "Z Min",
                         "Z AVG"};
  for (std::size_t i = 0; i < 38; ++i) {
    // The first 16 columns are the padded name; trailing spaces are trimmed before comparing.
    std::string name = lines[i].substr(0, 16);
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, names[i]);
  }
  TempDir dir;
  ExportTsText(p, dir / "w.txt");
  const std::vector<std::uint8_t> b = ReadFileBytes(dir / "w.txt");
  // The exported file holds exactly the same text, byte for byte.
  EXPECT_EQ(std::string(b.begin(), b.end()), text);
}

}  // namespace
}  // namespace vorn::test
