#include "app/help_form.h"

#include <QCoreApplication>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QVBoxLayout>

#include "files/data_root.h"
#include "files/user_dialogs.h"

namespace vorn {

namespace fs = std::filesystem;

std::filesystem::path ManualPath() {
  return DataPath("help/vornmanpci.pdf");
}
std::filesystem::path HelpTablePath() {
  return DataPath("help/helppci.tab");
}

void SeedHelpFiles() {
  // The build tree's help folder, then help/ beside or above the program (an install).
  std::vector<fs::path> sources;
#ifdef VORN_HELP_DIR
  sources.emplace_back(VORN_HELP_DIR);
#endif
  const fs::path exe = QCoreApplication::applicationDirPath().toStdString();
  sources.push_back(exe / "help");
  sources.push_back(exe.parent_path() / "share" / "vorn" / "help");
  for (const fs::path& dir : sources) {
    std::error_code ec;
    if (!fs::exists(dir / "vornmanpci.pdf", ec)) continue;
    for (const char* name : {"vornmanpci.pdf", "helppci.tab"}) {
      const fs::path from = dir / name;
      const fs::path to = DataPath(std::string("help/") + name);
      if (!fs::exists(from, ec)) continue;
      if (fs::exists(to, ec) && fs::last_write_time(to, ec) >= fs::last_write_time(from, ec)) {
        continue;
      }
      fs::create_directories(to.parent_path(), ec);
      fs::path tmp = to;
      tmp += ".part";
      // Copied beside and renamed, so a reader never sees half a manual.
      if (fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec)) {
        fs::rename(tmp, to, ec);
      }
      if (ec) fs::remove(tmp, ec);
    }
    return;
  }
}

THelpForm::THelpForm(QWidget* parent) : QWidget(parent) {
  setObjectName("THelpForm");
  setWindowTitle("HelpOnLine");
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(480, 360);
  if (std::optional<HelpTable> t = ReadHelpTable(HelpTablePath())) {
    table_ = *t;
  } else {
    ShowMessage("Helppci.tab File Not Found!", "ERROR");
  }
  document_ = new QPdfDocument(this);
  view_ = new QPdfView(this);
  view_->setObjectName("ManualView");
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

THelpForm::~THelpForm() {
  // The view renders its pages on a thread of its own, which Qt's page renderer stops when it
  // goes but never deletes (Qt 6.4 loses the thread object and its data each time a view
  // goes). Switching the renderer back to this thread makes it stop, join and delete that
  // thread while the view is still whole.
  if (auto* renderer = view_->findChild<QPdfPageRenderer*>(QString(), Qt::FindDirectChildrenOnly)) {
    renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
  }
}

void THelpForm::ShowContext(int key) {
  if (!loaded_) {
    loaded_ =
        document_->load(QString::fromStdString(ManualPath().string())) == QPdfDocument::Error::None;
  }
  const int page = std::clamp(HelpPage(table_, key), 1, std::max(1, document_->pageCount()));
  view_->pageNavigator()->jump(page - 1, QPointF(0, 0));
  setWindowTitle("HelpOnLine");
}

int THelpForm::CurrentPage() const {
  return view_->pageNavigator()->currentPage() + 1;
}

int THelpForm::PageCount() const {
  return document_->pageCount();
}

}  // namespace vorn
