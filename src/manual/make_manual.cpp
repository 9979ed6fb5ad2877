// vorn-manual SOURCE.md IMAGES_DIR OUT_DIR: builds the user manual from its Markdown source
// into OUT_DIR/vornmanpci.pdf (A4, every chapter and section on a new page) and writes the
// help table OUT_DIR/helppci.tab that points each help context at its section's page. A
// help context is named by a comment "<!-- help N -->" on the lines before a heading.
// Pictures "![text](pictures/name.png)" come from IMAGES_DIR (docs/manual/pictures: the
// screenshots kept with the sources, so the manual is the same whether or not the program
// has been run); a picture that is not there fails the build.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "files/help_table.h"
#include "files/record_io.h"

namespace {

struct Heading {
  QString text;
  std::vector<int> keys;
};

int Fail(const QString& text) {
  std::fprintf(stderr, "vorn-manual: %s\n", qPrintable(text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vorn-manual SOURCE.md IMAGES_DIR OUT_DIR\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString images = QString::fromLocal8Bit(argv[2]);
  const std::filesystem::path out = argv[3];

  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) return Fail("cannot read " + in.fileName());
  const QStringList lines = QString::fromUtf8(in.readAll()).split('\n');

  // The headings in order with the help contexts named before them; pictures resolved.
  static const QRegularExpression marker(R"(^<!--\s*help\s+(\d+)\s*-->\s*$)");
  static const QRegularExpression heading(R"(^(#{1,6})\s+(.*)$)");
  static const QRegularExpression picture(R"(^!\[[^\]]*\]\(pictures/([^)]+)\)\s*$)");
  std::vector<Heading> headings;
  std::vector<int> pending;
  QStringList kept;
  std::map<QString, QImage> pictures;
  for (const QString& line : lines) {
    if (auto m = marker.match(line); m.hasMatch()) {
      pending.push_back(m.captured(1).toInt());
      continue;
    }
    if (auto m = heading.match(line); m.hasMatch()) {
      headings.push_back({m.captured(2).trimmed(), pending});
      pending.clear();
    }
    if (auto m = picture.match(line); m.hasMatch()) {
      const QImage image(images + "/" + m.captured(1));
      if (image.isNull()) return Fail("cannot read the picture " + images + "/" + m.captured(1));
      pictures["pictures/" + m.captured(1)] = image;
    }
    kept << line;
  }
  if (!pending.empty()) return Fail("a help marker at the end names no heading");

  QPdfWriter writer(QString::fromStdString((out / "vornmanpci.pdf").string()));
  writer.setTitle("VORNwin User's Manual");
  writer.setCreator("vorn-manual");
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
  writer.setResolution(300);

  QTextDocument doc;
  QFont font("DejaVu Sans", 10);
  doc.setDefaultFont(font);
  // Page size in the document's own units (points at 72 per inch).
  const QSizeF page = writer.pageLayout().paintRect(QPageLayout::Point).size();
  doc.setPageSize(page);
  // After the text: setting the text clears the document's resources.
  doc.setMarkdown(kept.join('\n'));
  // The pictures at their full resolution, drawn no wider than the page (in points), so
  // they stay sharp in the PDF.
  const double width = page.width() - 10;
  std::vector<std::pair<QTextFragment, QTextImageFormat>> drawn;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.charFormat().isImageFormat()) continue;
      QTextImageFormat format = f.charFormat().toImageFormat();
      const auto found = pictures.find(format.name());
      if (found == pictures.end()) continue;
      const QImage& image = found->second;
      format.setWidth(std::min<double>(image.width(), width));
      format.setHeight(format.width() * image.height() / image.width());
      drawn.emplace_back(f, format);
    }
  }
  for (const auto& [fragment, format] : drawn) {
    QTextCursor c(&doc);
    c.setPosition(fragment.position());
    c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    c.setCharFormat(format);
  }
  for (const auto& [name, image] : pictures) {
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
  }

  // Every chapter and section starts a page, so the page of a help context begins with its
  // heading.
  std::vector<QTextBlock> heading_blocks;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() == 0) continue;
    if (b != doc.begin()) {
      QTextCursor c(b);
      QTextBlockFormat f = b.blockFormat();
      f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      c.setBlockFormat(f);
    }
    heading_blocks.push_back(b);
  }
  if (heading_blocks.size() != headings.size()) {
    return Fail(QString("%1 headings in the source, %2 in the document")
                    .arg(headings.size())
                    .arg(heading_blocks.size()));
  }
  std::vector<vorn::HelpEntry> entries;
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  for (std::size_t i = 0; i < headings.size(); ++i) {
    const double top = layout->blockBoundingRect(heading_blocks[i]).top();
    const int page_no = static_cast<int>(top / page.height()) + 1;
    for (int key : headings[i].keys) entries.push_back({key, page_no});
  }
  doc.print(&writer);
  try {
    vorn::WriteFileAtomic(out / "helppci.tab", vorn::EncodeHelpTable(entries));
  } catch (const vorn::FileError& e) {
    return Fail(e.what());
  }
  std::printf("vorn-manual: %d pages, %zu help contexts, %zu pictures\n", doc.pageCount(),
              entries.size(), pictures.size());
  return 0;
}
