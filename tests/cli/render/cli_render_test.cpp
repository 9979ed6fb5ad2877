// vorn-cli render: a virtual-lab measurement's page as pictures, read back byte by byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "cli/cli_support.h"

namespace vorn {
namespace {

using test::CliResult;
using test::RunCli;

class CliRender : public ::testing::Test {
 protected:
  CliResult Run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--home", home_.path().string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(io_.path(), all);
  }
  test::TempDir home_, io_;
};

std::uint32_t U32(const std::string& b, std::size_t o) {
  return static_cast<std::uint8_t>(b[o]) | static_cast<std::uint8_t>(b[o + 1]) << 8 |
         static_cast<std::uint8_t>(b[o + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[o + 3])) << 24;
}

// A 24-bit bitmap's pixels: rows are stored bottom up, blue green red.
struct Bmp24 {
  const std::string& b;
  std::size_t data = U32(b, 10), stride = 1024 * 3;
  int Grey(int x, int y) const {
    const std::size_t o = data + (767 - y) * stride + 3 * x;
    return (static_cast<std::uint8_t>(b[o]) + static_cast<std::uint8_t>(b[o + 1]) +
            static_cast<std::uint8_t>(b[o + 2])) /
           3;
  }
};

TEST_F(CliRender, MeasurementFileBecomesEachPictureFormat) {
  const std::string mls = (io_ / "lp.mls").string();
  ASSERT_EQ(Run({"--backend", "sim", "--dut", "lowpass1:fc=1000", "mls", "--out", mls}).code, 0);

  // A 24-bit bitmap, decoded here: white page, the frame's top line at row 768/14, and the
  // curve dark somewhere in the 1 kHz column between the top and the bottom of the frame.
  const std::string bmp = (io_ / "lp.bmp").string();
  CliResult r = Run({"render", mls, "--out", bmp});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string b = test::ReadText(bmp);
  ASSERT_GT(b.size(), 54u);
  ASSERT_EQ(b.substr(0, 2), "BM");
  ASSERT_EQ(U32(b, 18), 1024u);
  ASSERT_EQ(U32(b, 22), 768u);
  ASSERT_EQ(b[28], 24);
  const Bmp24 page{b};
  ASSERT_EQ(b.size(), page.data + page.stride * 768);
  auto grey = [&](int x, int y) { return page.Grey(x, y); };
  EXPECT_GT(grey(5, 5), 250);
  EXPECT_LT(grey(500, 768 / 14), 100);
  int dark = 0;
  for (int y = 768 / 14 + 2; y < 600; ++y) dark += grey(583, y) < 128 ? 1 : 0;
  EXPECT_GE(dark, 1);

  // Black and white: one bit per pixel.
  const std::string mono = (io_ / "bw.bmp").string();
  ASSERT_EQ(Run({"render", mls, "--out", mono, "--mono", "--view", "impulse"}).code, 0);
  b = test::ReadText(mono);
  EXPECT_EQ(b[28], 1);
  EXPECT_EQ(U32(b, 18), 1024u);

  // EMF by --format whatever the name: the header record and its signature.
  const std::string emf = (io_ / "lp.picture").string();
  r = Run({"render", mls, "--out", emf, "--format", "emf"});
  ASSERT_EQ(r.code, 0) << r.err;
  b = test::ReadText(emf);
  ASSERT_GT(b.size(), 100u);
  EXPECT_EQ(U32(b, 0), 1u);                         // EMR_HEADER
  EXPECT_EQ(b.substr(40, 4), std::string(" EMF"));  // its signature
  EXPECT_EQ(U32(b, 48), b.size());                  // the whole file's size

  for (const char* ext : {"svg", "png", "pdf"}) {
    const std::string out = (io_ / (std::string("lp.") + ext)).string();
    r = Run({"render", mls, "--out", out});
    EXPECT_EQ(r.code, 0) << ext << r.err;
    EXPECT_GT(test::ReadText(out).size(), 1000u) << ext;
  }
  EXPECT_EQ(test::ReadText(io_ / "lp.pdf").substr(0, 5), "%PDF-");
  EXPECT_NE(test::ReadText(io_ / "lp.svg").find("<svg"), std::string::npos);
}

// A stepped-sine sweep's page: the window's own page, drawn like the MLS window's.
TEST_F(CliRender, SweepFileBecomesAPage) {
  const std::string sin = (io_ / "lp.sin").string();
  ASSERT_EQ(Run({"--backend", "sim", "--dut", "lowpass1:fc=1000", "sine", "--out", sin, "--fmin",
                 "100", "--fmax", "10000", "--resolution", "3"})
                .code,
            0);
  const std::string pdf = (io_ / "lp.pdf").string();
  const CliResult r = Run({"render", sin, "--out", pdf});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::ReadText(pdf).substr(0, 5), "%PDF-");
  const std::string bmp = (io_ / "lp.bmp").string();
  ASSERT_EQ(Run({"render", sin, "--out", bmp, "--mono"}).code, 0);
  const std::string b = test::ReadText(bmp);
  ASSERT_GT(b.size(), 54u);
  EXPECT_EQ(U32(b, 18), 1024u);
  EXPECT_EQ(U32(b, 22), 768u);
  EXPECT_EQ(b[28], 1);
}

TEST_F(CliRender, WaterfallFileBecomesItsPage) {
  const std::string mls = (io_ / "hp.mls").string(), wtf = (io_ / "hp.wtf").string();
  ASSERT_EQ(Run({"--backend", "sim", "--dut", "highpass2:fc=1000,q=10", "mls", "--out", mls}).code,
            0);
  ASSERT_EQ(Run({"waterfall", "--mls", mls, "--out", wtf}).code, 0);
  const std::string bmp = (io_ / "hp.bmp").string();
  const CliResult r = Run({"render", wtf, "--out", bmp});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string b = test::ReadText(bmp);
  ASSERT_GT(b.size(), 54u);
  ASSERT_EQ(b.substr(0, 2), "BM");
  ASSERT_EQ(U32(b, 18), 1024u);
  ASSERT_EQ(U32(b, 22), 768u);
  const Bmp24 page{b};
  ASSERT_EQ(b.size(), page.data + page.stride * 768);
  // The middle of the page lies inside the plot box, clear of scales and texts: only the
  // slices draw there.
  int dark = 0;
  for (int y = 300; y < 500; ++y)
    for (int x = 300; x < 700; ++x) dark += page.Grey(x, y) < 128 ? 1 : 0;
  EXPECT_GT(dark, 1000);
}

TEST_F(CliRender, BadRequestsAreRefused) {
  EXPECT_EQ(Run({"render", (io_ / "x.mls").string(), "--out", (io_ / "x.gif").string()}).code, 2);
  EXPECT_EQ(Run({"render", (io_ / "x.txt").string(), "--out", (io_ / "x.png").string()}).code, 2);
  EXPECT_EQ(Run({"render", (io_ / "x.fft").string(), "--out", (io_ / "x.png").string(), "--view",
                 "impulse"})
                .code,
            2);
  const CliResult r =
      Run({"render", (io_ / "missing.mls").string(), "--out", (io_ / "x.png").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(std::filesystem::exists(io_ / "x.png"));
}

}  // namespace
}  // namespace vorn
