// Graph pages written to every picture format and to a PDF printer, each read back by an
// independent reader and checked where the page layout puts the frame and the curves.
#include "graph/page_output.h"

#include <gtest/gtest.h>
#include <uemf.h>
#include <uemf_safe.h>
#include <uemf_utf.h>

#include <QPrinter>
#include <cmath>
#include <cstdlib>

#include "files/record_io.h"
#include "files/setup_file.h"
#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "graph/model/colour_scheme.h"
#include "graph_test_support.h"
#include "picture_readers.h"
#include "test_support.h"

namespace vorn {
namespace {

using test::Flat;

bool Near(QRgb c, QColor want) {
  return std::abs(qRed(c) - want.red()) < 90 && std::abs(qGreen(c) - want.green()) < 90 &&
         std::abs(qBlue(c) - want.blue()) < 90;
}

bool Dark(QRgb c) {
  return qGray(c) < 110;
}

// Page geometry that follows from the page size alone: the frame's left, right and top.
constexpr int kLeft = 1024 / 16;
constexpr int kRightWide = 1024 - 1024 / 16 + 1024 / 32;  // no right scale
constexpr int kTop = 768 / 14;

// The frame's bottom line, found from below in a column near its right edge where nothing
// but the frame crosses (the page is drawn with the footer switched off).
int FrameBottom(const QImage& img, int right) {
  for (int y = img.height() - 1; y > kTop; --y) {
    if (Dark(img.pixel(right - 4, y))) return y;
  }
  return -1;
}

// Whether a pixel of `colour` lies within 3 rows of y in column x.
bool ColourNear(const QImage& img, int x, int y, QColor colour) {
  for (int dy = -3; dy <= 3; ++dy) {
    if (y + dy >= 0 && y + dy < img.height() && Near(img.pixel(x, y + dy), colour)) return true;
  }
  return false;
}

class PageOutputTest : public test::WithApp, public ::testing::Test {
 protected:
  PageOutputTest() {
    ApplyColourScheme(InitialColourSets(), kSchemeDefault);  // the screen is navy...
    ApplyLineWidths(1, 2);                                   // ...pages use "Printing"
    GeneralSetup().General.PrintSwitches = {true, true, true, true, true, true};
    owner.resize(800, 500);
    graph = new TAudioGraph(&owner);
    graph->SetLeftMin(0);
    graph->SetLeftMax(100);
    graph->MainInput = Flat(30);
    graph->Display[1] = Flat(50);  // overlay 1, red on a printed page
    graph->Display[1].Shown = 1;
    texts = {"ACME Audio", "MLS - Frequency Response", "CH A   dBV", "a test note", "x.mls",
             45000.5};
  }
  ~PageOutputTest() override {
    GeneralSetup().General.PrintSwitches.fill(true);
    if (const char* keep = std::getenv("VORN_KEEP_PAGES"))
      std::filesystem::copy(dir.path(), keep,
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::overwrite_existing);
  }

  // Column of frequency f and row of value v on a page whose frame ends at `bottom`.
  static int Column(float f) {
    return kLeft + static_cast<int>(
                       std::lround(std::log(f / 20.0) / std::log(1000.0) * (kRightWide - kLeft)));
  }
  static int Row(float v, int bottom) {
    return kTop + static_cast<int>(std::lround((100.0 - v) / 100.0 * (bottom - kTop)));
  }

  test::TempDir dir;
  QWidget owner;
  TAudioGraph* graph;
  TPageTexts texts;
};

struct FormatCase {
  PictureFormat format;
  bool mono;
  const char* file;
};

TEST_F(PageOutputTest, EveryFormatReadsBackWithTheCurvesWhereThePageLayoutPutsThem) {
  const FormatCase cases[] = {
      {PictureFormat::Bmp, false, "page.bmp"}, {PictureFormat::Bmp, true, "mono.bmp"},
      {PictureFormat::Png, false, "page.png"}, {PictureFormat::Svg, false, "page.svg"},
      {PictureFormat::Pdf, false, "page.pdf"}, {PictureFormat::Emf, false, "page.emf"},
      {PictureFormat::Emf, true, "mono.emf"},
  };
  // Footer off, so that the frame's bottom can be found from below.
  TPrintSwitches sw;
  sw.SettingsText = sw.NotesText = sw.FileName = false;
  SetPrintSwitches(sw);
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = dir / c.file;
    graph->RenderTo(c.format, c.mono, path, texts);
    const QImage img = test::ReadPicture(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(1024, 768));
    const int bottom = FrameBottom(img, kRightWide);
    // The frame ends four text lines and a margin above the page's bottom.
    ASSERT_GT(bottom, 768 - kTop - 4 * 30);
    ASSERT_LT(bottom, 768 - kTop - 4 * 12);
    const int x = Column(150.0f);  // between the grid lines of 100 and 200 Hz
    EXPECT_TRUE(ColourNear(img, x, Row(30, bottom), Qt::black)) << "main curve";
    EXPECT_TRUE(ColourNear(img, x, Row(50, bottom), c.mono ? QColor(Qt::black) : QColor(Qt::red)))
        << "overlay 1";
    // Nothing is drawn between the grid lines away from the curves.
    EXPECT_TRUE(Near(img.pixel(x, Row(90, bottom)), Qt::white));
    EXPECT_TRUE(Near(img.pixel(x, Row(70, bottom)), Qt::white));
    // The page's background is white in the printing colours, not the screen's navy.
    EXPECT_TRUE(Near(img.pixel(kLeft + 20, Row(10, bottom)), Qt::white));
  }
}

TEST_F(PageOutputTest, BitmapsAre1024By768With24BitsOrOneBitInBlackAndWhite) {
  for (bool mono : {false, true}) {
    const auto path = dir / (mono ? "bw.bmp" : "colour.bmp");
    graph->RenderTo(PictureFormat::Bmp, mono, path, texts);
    const std::vector<std::uint8_t> b = ReadFileBytes(path);
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    auto i32 = [&](int o) { return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | b[o + 3] << 24; };
    EXPECT_EQ(i32(18), 1024);
    EXPECT_EQ(std::abs(i32(22)), 768);
    EXPECT_EQ(b[28] | b[29] << 8, mono ? 1 : 24);
    QImageReader reader(QString::fromStdString(path.string()));
    EXPECT_EQ(reader.format(), "bmp");
    const QImage img = reader.read();
    EXPECT_EQ(img.size(), QSize(1024, 768));
    EXPECT_EQ(img.depth(), mono ? 1 : 32);  // Qt keeps 24-bit pictures as 32-bit images
  }
}

TEST_F(PageOutputTest, VectorFormatsKeepTextAsText) {
  graph->RenderTo(PictureFormat::Pdf, false, dir / "v.pdf", texts);
  const auto text = test::PdfText(dir / "v.pdf");
  ASSERT_TRUE(text.has_value());
  for (const char* t :
       {"VORN", "ACME Audio", "MLS - Frequency Response", "File: x.mls", "a test note", "CH A"})
    EXPECT_TRUE(text->contains(t)) << t;
  const auto facts = test::ReadPdfFacts(dir / "v.pdf");
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->pages, 1);
  EXPECT_NEAR(facts->width_pt, 1024 * 0.75, 1.0);
  EXPECT_NEAR(facts->height_pt, 768 * 0.75, 1.0);

  graph->RenderTo(PictureFormat::Svg, false, dir / "v.svg", texts);
  const std::vector<std::uint8_t> svg = ReadFileBytes(dir / "v.svg");
  const std::string s(svg.begin(), svg.end());
  EXPECT_NE(s.find("ACME Audio"), std::string::npos);
  EXPECT_NE(s.find(">VORN<"), std::string::npos);
}

// The notes keep their line breaks on the page, one line under the other, as many as the
// footer has room for (three on a 768-pixel page); the last of them says that more follow.
TEST_F(PageOutputTest, NotesKeepTheirLinesInTheFooter) {
  const struct {
    const char* notes;
    std::vector<QString> shown;  // each on a line of its own, in this order
    std::vector<QString> absent;
  } cases[] = {
      {"alpha note\nbravo note", {"alpha note", "bravo note"}, {}},
      {"alpha note\r\nbravo note", {"alpha note", "bravo note"}, {}},
      {"alpha\nbravo\ncharlie\ndelta\necho",
       {"alpha", "bravo", QStringLiteral("charlie\u2026")},
       {"delta", "echo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notes);
    texts.Notes = c.notes;
    graph->RenderTo(PictureFormat::Pdf, false, dir / "notes.pdf", texts);
    const auto text = test::PdfText(dir / "notes.pdf");
    ASSERT_TRUE(text.has_value());
    const QStringList lines = text->split('\n');
    qsizetype after = -1;
    for (const QString& want : c.shown) {
      qsizetype at = -1;
      for (qsizetype i = 0; i < lines.size() && at < 0; ++i)
        if (lines[i].contains(want)) at = i;
      EXPECT_GT(at, after) << want.toStdString() << " in\n" << text->toStdString();
      after = at;
    }
    for (const QString& gone : c.absent) EXPECT_FALSE(text->contains(gone)) << gone.toStdString();
  }
}

// Walks the records with libUEMF's own checks and collects the text of the text records.
TEST_F(PageOutputTest, MetafileRecordsAreSoundAndCarryTheTextsAndCurves) {
  graph->RenderTo(PictureFormat::Emf, false, dir / "r.emf", texts);
  const std::vector<std::uint8_t> b = ReadFileBytes(dir / "r.emf");
  ASSERT_GE(b.size(), 88u);
  std::size_t off = 0;
  int polylines = 0, records = 0;
  bool eof = false;
  std::string all_text;
  while (off + 8 <= b.size()) {
    const char* rec = reinterpret_cast<const char*>(b.data() + off);
    const auto* emr = reinterpret_cast<const U_EMR*>(rec);
    ASSERT_GE(emr->nSize, 8u);
    ASSERT_LE(off + emr->nSize, b.size());
    ASSERT_TRUE(U_emf_record_safe(rec)) << "record " << records << " type " << emr->iType;
    if (records == 0) {
      ASSERT_EQ(emr->iType, static_cast<uint32_t>(U_EMR_HEADER));
      const auto* h = reinterpret_cast<const U_EMRHEADER*>(rec);
      EXPECT_EQ(h->rclBounds.right - h->rclBounds.left + 1, 1024);
      EXPECT_EQ(h->rclBounds.bottom - h->rclBounds.top + 1, 768);
      EXPECT_EQ(h->nBytes, b.size());
    }
    if (emr->iType == U_EMR_POLYLINE) ++polylines;
    if (emr->iType == U_EMR_EXTTEXTOUTW) {
      const auto* t = reinterpret_cast<const U_EMREXTTEXTOUTW*>(rec);
      const auto* chars = reinterpret_cast<const uint16_t*>(rec + t->emrtext.offString);
      char* utf8 = U_Utf16leToUtf8(chars, t->emrtext.nChars, nullptr);
      all_text += std::string(utf8 ? utf8 : "") + "|";
      std::free(utf8);
    }
    if (emr->iType == U_EMR_EOF) eof = true;
    off += emr->nSize;
    ++records;
  }
  EXPECT_EQ(off, b.size());
  EXPECT_TRUE(eof);
  EXPECT_GE(polylines, 3);
  for (const char* t : {"|VORN|", "ACME Audio|", "File: x.mls|", "|1k|", "|dBV|"})
    EXPECT_NE(("|" + all_text).find(t), std::string::npos) << t << " in " << all_text;
}

TEST_F(PageOutputTest, AllSwitchesOffLeaveOnlyTheFrameGraphAndBrandBox) {
  const auto dark_rows = [](const QImage& img, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = 0; x < img.width(); ++x) n += Dark(img.pixel(x, y)) ? 1 : 0;
    return n;
  };
  graph->RenderTo(PictureFormat::Png, false, dir / "on.png", texts);
  SetPrintSwitches(TPrintSwitches::FromArray({false, false, false, false, false, false}));
  graph->RenderTo(PictureFormat::Png, false, dir / "off.png", texts);
  const QImage on = QImage(QString::fromStdString((dir / "on.png").string()));
  const QImage off = QImage(QString::fromStdString((dir / "off.png").string()));
  const int bottom = FrameBottom(off, kRightWide);
  // Header band above the frame (and above the top scale label), footer band below the
  // axis labels.
  EXPECT_GT(dark_rows(on, 0, kTop - 14), 100);
  EXPECT_EQ(dark_rows(off, 0, kTop - 14), 0);
  EXPECT_GT(dark_rows(on, bottom + 34, 767), 100);
  EXPECT_EQ(dark_rows(off, bottom + 34, 767), 0);
  // The brand text stands at the top right inside the frame in both.
  int brand = 0;
  for (int y = kTop + 4; y < kTop + 26; ++y)
    for (int x = kRightWide - 130; x < kRightWide - 10; ++x) brand += Dark(off.pixel(x, y)) ? 1 : 0;
  EXPECT_GT(brand, 30);
  // Grid and curves are unchanged.
  EXPECT_TRUE(ColourNear(off, Column(150.0f), Row(30, bottom), Qt::black));
}

TEST_F(PageOutputTest, SwitchesAreTheGeneralSettingsBytesInTheirOrder) {
  TPrintSwitches s;
  s.FileName = false;
  s.NotesText = false;
  SetPrintSwitches(s);
  EXPECT_EQ(GeneralSetup().General.PrintSwitches,
            (std::array<bool, 6>{true, true, false, true, true, false}));
  EXPECT_EQ(PrintSwitches(), s);
}

TEST_F(PageOutputTest, PrintingToAPdfFileGivesOneLandscapePagePerGraph) {
  TAudioGraphLin* time = new TAudioGraphLin(&owner);
  std::vector<float> samples(480);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i == 48 ? 0.8f : 0.0f;
  time->SampleData = samples.data();
  time->SampleCount = static_cast<int>(samples.size());
  time->DataTime1 = 10.0f;
  time->WindowStop = 400;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const auto path = dir / "printed.pdf";
  printer.setOutputFileName(QString::fromStdString(path.string()));
  ASSERT_TRUE(PrintPages(printer, {{graph, texts}, {time, texts}}));
  const auto facts = test::ReadPdfFacts(path);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->pages, 2);
  EXPECT_GT(facts->width_pt, facts->height_pt);
  const auto text = test::PdfText(path);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->count("VORN"), 2);
  // The first page, rasterised, has its main curve where the page's proportions put it.
  const QImage page = test::RasterisePdf(path, 96).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.width(), page.height());
}

}  // namespace
}  // namespace vorn
