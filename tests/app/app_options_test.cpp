/*
 * Tests command-line parsing: global options with values plus one file are stored, while a bad
 * backend, a missing value, two files, an unknown option and an unknown window are each refused
 * with a reason.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(AppOptions, GlobalOptionsAndOneFile) {
  AppOptions o;
  std::string error;
  ASSERT_TRUE(ParseAppOptions(
      {"vorn", "--home", "/h", "--backend", "sim", "--dut", "lowpass1:fc=1000", "m.mls"}, o, error))
      << error;
  EXPECT_EQ(o.home, "/h");
  EXPECT_EQ(o.backend, "sim");
  EXPECT_EQ(o.dut, "lowpass1:fc=1000");
  EXPECT_EQ(o.file, "m.mls");
}

TEST(AppOptions, BadUsageIsRefusedWithAReason) {
  const QStringList cases[] = {{"vorn", "--backend", "alsa"},
                               {"vorn", "--home"},
                               {"vorn", "a.mls", "b.mls"},
                               {"vorn", "--frobnicate"},
                               {"vorn", "--window", "tools"}};
  for (const QStringList& args : cases) {
    AppOptions o;
    std::string error;
    // The joined arguments name the failing case.
    EXPECT_FALSE(ParseAppOptions(args, o, error)) << args.join(' ').toStdString();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace vorn
