// The tools' dialog rules: toolbar order, edits per operation, the unit Ohm, value reading.
#include <gtest/gtest.h>

#include "processing/process_rules.h"

namespace vorn {
namespace {

// ProcessTools() holds codes 1 to 13 in toolbar order at indexes 0 to 12. ProcessToolOf gives null
// for 0 (no operation) and for 14, one past the last code.
TEST(ProcessRules, ToolbarOrderAndHints) {
  const char* names[] = {"AddTB",   "SubTB",   "MulTB", "DivTB",    "dBShiftTB",
                         "DivJWTB", "MulJWTB", "SplTB", "FilterTB", "TimeShiftTB",
                         "MergeTB", "CiTB",    "CvTB"};
  for (int i = 0; i < kProcessCodeCount; ++i) {
    EXPECT_EQ(ProcessTools()[i].code, i + 1);
    EXPECT_STREQ(ProcessTools()[i].button, names[i]);
  }
  EXPECT_STREQ(ProcessToolOf(kProcCi)->hint, "Constant Current Impedance Calculator");
  EXPECT_EQ(ProcessToolOf(0), nullptr);
  EXPECT_EQ(ProcessToolOf(14), nullptr);
}

// With unit 5, Mls loses the five codes listed in `gone`; with unit 1 every code is available. Sin
// at unit 1 lacks only the filter. CodeForUnit maps a code that is unavailable to kProcAdd
// (kProcCv under unit 5 becomes kProcAdd) and returns every other code, and kProcNone, unchanged.
TEST(ProcessRules, OhmTakesAwayTheCalculatorsAndTheDbShift) {
  for (int code = 1; code <= kProcessCodeCount; ++code) {
    const bool gone = code == kProcDbShift || code == kProcSpl || code == kProcFilter ||
                      code == kProcCi || code == kProcCv;
    EXPECT_EQ(CodeAvailable(ProcessTechnique::Mls, code, 5), !gone) << code;
    EXPECT_TRUE(CodeAvailable(ProcessTechnique::Mls, code, 1)) << code;
    EXPECT_EQ(CodeAvailable(ProcessTechnique::Sin, code, 1), code != kProcFilter) << code;
    EXPECT_EQ(CodeForUnit(ProcessTechnique::Mls, static_cast<std::uint8_t>(code), 5),
              gone ? kProcAdd : code);
  }
  EXPECT_EQ(CodeForUnit(ProcessTechnique::Mls, kProcNone, 5), kProcNone);
}

// An empty label means that value edit is hidden. `file` says whether the operation takes a
// reference file.
TEST(ProcessRules, EditsPerOperation) {
  struct Case {
    int code;
    const char *v1, *v2, *v3;
    bool file;
  };
  for (const Case& c :
       {Case{kProcAdd, "Real", "Imag", "", true}, Case{kProcDbShift, "Val [dB]", "", "", false},
        Case{kProcMulJw, "Ref [Hz]", "", "", false}, Case{kProcSpl, "", "", "Impedance", true},
        Case{kProcFilter, "Freq [Hz]", "BW [Oct]", "", false},
        Case{kProcTimeShift, "Time [ms]", "", "", false},
        Case{kProcMerge, "", "", "Trans Freq [Hz]", true},
        Case{kProcCv, "", "", "R [Ohm]", true}}) {
    const ProcessEdits e = EditsOf(c.code);
    EXPECT_EQ(e.value1, c.v1) << c.code;
    EXPECT_EQ(e.value2, c.v2) << c.code;
    EXPECT_EQ(e.value3, c.v3) << c.code;
    EXPECT_EQ(e.file, c.file) << c.code;
  }
  // `page` is false for kProcDiv, the file page for kProcCi and the value page for kProcFilter.
  EXPECT_FALSE(EditsOf(kProcDiv).page);
  EXPECT_EQ(EditsOf(kProcCi).page, kSourceFile);
  EXPECT_EQ(EditsOf(kProcFilter).page, kSourceValue);
}

// ReadProcessValues trims spaces, as " 20 " shows. Rejected inputs: an empty field, a lone sign or
// dot, two dots, trailing letters, a doubled sign, or a number beyond float range ("1e999"). One
// bad field fails all three values.
TEST(ProcessRules, ValuesAreNumbers) {
  const auto v = ReadProcessValues("6.0206", "-1.5", " 20 ");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)[0], 6.0206f);
  EXPECT_EQ((*v)[1], -1.5f);
  EXPECT_EQ((*v)[2], 20.0f);
  for (const char* bad : {"", "-", ".", "1.2.3", "12a", "--1", "1e999"})
    EXPECT_FALSE(ReadProcessValues("1", bad, "0")) << bad;
  // The key filter accepts digits, '-', '.' and backspace (\b). It refuses 'e', 'E', '+', ',',
  // space and letters, so exponent notation cannot be typed.
  for (char c : std::string("0123456789-.\b")) EXPECT_TRUE(NumericEditAccepts(c)) << int(c);
  for (char c : std::string("eE+, x")) EXPECT_FALSE(NumericEditAccepts(c)) << c;
}

}  // namespace
}  // namespace vorn
