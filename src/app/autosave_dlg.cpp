/*
 * Edits the process-wide AutoSaveDefinition() in place. The toolbar toggles and the points combo
 * write at once, the total is written as it is typed, and the root name, start and increment are
 * written only on OK. The saved_ snapshot taken in the constructor lets reject() undo all of that,
 * including loaded files and a browsed folder. ShowRecord refreshes every widget from the record
 * after opening, loading and browsing. The static first_opening flag persists across dialogs for
 * the whole run.
 */
#include "app/autosave_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "app/app_icons.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"

namespace vorn {

namespace {

constexpr const char* kAsdFilter = "Autosave definition files (*.asd)";
// True until the first dialog of the run is constructed. After that, last_folder_ is no longer
// copied into the record's path.
bool first_opening = true;

// The whole string must be consumed, and leading spaces or '+' are refused. "12" gives 12, while
// "12a", "" and a value beyond the int32 range give nothing.
std::optional<std::int32_t> ParseInteger(const std::string& s) {
  std::int32_t v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end || s.empty()) return std::nullopt;
  return v;
}

// This works like ParseInteger. In addition, "inf" and "nan" parse but are refused by the
// finiteness check.
std::optional<float> ParseFloat(const std::string& s) {
  float v = 0.0f;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end || s.empty() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// For example, 5 is shown as "5.0".
QString OneDecimal(float v) {
  return QString::number(static_cast<double>(v), 'f', 1);
}

}  // namespace

std::string IntegerConversionError(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}
std::string FloatConversionError(const std::string& text) {
  return "'" + text + "' is not a valid floating point value";
}

void TAutoSaveDlg::ResetFirstOpeningForTesting() {
  first_opening = true;
}

TAutoSaveDlg::TAutoSaveDlg(const std::string& last_folder, QWidget* parent)
    : QDialog(parent), last_folder_(last_folder) {
  InitAppResources();
  setObjectName("TAutoSaveDlg");
  setWindowTitle("AutoSave Settings");
  setProperty("help_context", 6100);
  setWindowIcon(AppIcon("autosave"));
  setModal(true);
  TAutoSaveDefinition& d = AutoSaveDefinition();
  // Only the first dialog of a run takes last_folder_ as the autosave folder, shortened to 255
  // characters. Later openings show whatever folder the record already holds.
  if (first_opening) {
    first_opening = false;
    if (!last_folder_.empty()) d.Path = last_folder_.substr(0, 255);
  }
  // The snapshot is taken after that copy, so Cancel on the first opening still keeps the folder
  // taken from last_folder_.
  saved_ = d;

  auto* bar = new QToolBar(this);
  bar->setObjectName("AutoSaveToolBar");
  bar->setIconSize(QSize(20, 20));
  QAction* load = bar->addAction(AppIcon("open"), "Load definition file");
  load->setObjectName("LoadTB");
  QAction* save = bar->addAction(AppIcon("save"), "Save definition file");
  save->setObjectName("SaveTB");
  QAction* browse = bar->addAction(AppIcon("import"), "Browse for folder");
  browse->setObjectName("BrowseTB");
  bar->addSeparator();
  binary_ = bar->addAction(AppIcon("save"), "Save Binary File");
  binary_->setObjectName("BinaryTB");
  binary_->setCheckable(true);
  ascii_ = bar->addAction(AppIcon("export"), "Export ASCII");
  ascii_->setObjectName("AsciiTB");
  ascii_->setCheckable(true);
  points_ = new QComboBox(bar);
  points_->setObjectName("MlsExportCB");
  points_->setToolTip("MLS Export Format");
  points_->addItems({"256 pts.", "512 pts.", "1024 pts.", "2048 pts."});
  bar->addWidget(points_);
  connect(load, &QAction::triggered, this, &TAutoSaveDlg::LoadClick);
  connect(save, &QAction::triggered, this, &TAutoSaveDlg::SaveClick);
  connect(browse, &QAction::triggered, this, &TAutoSaveDlg::BrowseClick);
  // These toggles change the record before OK is pressed, and reject() restores the snapshot.
  connect(binary_, &QAction::toggled, this, [](bool on) { AutoSaveDefinition().SaveBinary = on; });
  connect(ascii_, &QAction::toggled, this, [](bool on) { AutoSaveDefinition().ExportAscii = on; });
  // activated fires only on a user choice and not on ShowRecord's setCurrentIndex. Index 0 to 3
  // stands for 256 to 2048 points.
  connect(points_, &QComboBox::activated, this,
          [](int i) { AutoSaveDefinition().MlsExportPoints = i; });

  // The validator admits digits, '.' and '-' in any order, so text like "1-2." still reaches the
  // parse functions, which make the final decision.
  auto* numbers = new QRegularExpressionValidator(QRegularExpression("[0-9.\\-]*"), this);
  auto edit = [this, numbers](const char* name, bool number) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (number) e->setValidator(numbers);
    return e;
  };
  root_ = edit("RootEdit", false);
  root_->setMaxLength(255);
  start_ = edit("StartEdit", true);
  increment_ = edit("IncrementEdit", true);
  total_ = edit("TotalEdit", true);
  path_ = new QLabel(this);
  path_->setObjectName("PathLabel");
  // A minimum width of 29 'M' characters keeps the fixed-size dialog from shrinking around a short
  // path.
  path_->setMinimumWidth(path_->fontMetrics().horizontalAdvance(QString(29, QChar('M'))));
  // textEdited fires only on user edits, so the setText calls in ShowRecord and TotalFinished do
  // not store anything.
  connect(total_, &QLineEdit::textEdited, this, &TAutoSaveDlg::TotalChanged);
  connect(total_, &QLineEdit::editingFinished, this, &TAutoSaveDlg::TotalFinished);

  auto* grid = new QGridLayout;
  const std::pair<const char*, QWidget*> rows[] = {{"Root File Name", root_},
                                                   {"Path", path_},
                                                   {"Start", start_},
                                                   {"Increment", increment_},
                                                   {"Total Number", total_}};
  int r = 0;
  for (const auto& [label, w] : rows) {
    auto* l = new QLabel(label, this);
    l->setBuddy(w);
    grid->addWidget(l, r, 0);
    grid->addWidget(w, r, 1);
    ++r;
  }
  auto* ok = new QPushButton("&Ok", this);
  ok->setObjectName("OkButton");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("CancelButton");
  connect(ok, &QPushButton::clicked, this, &TAutoSaveDlg::OkClick);
  connect(cancel, &QPushButton::clicked, this, &TAutoSaveDlg::CancelClick);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  // The dialog takes its layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ShowRecord();
}

void TAutoSaveDlg::ShowRecord() {
  const TAutoSaveDefinition& d = AutoSaveDefinition();
  path_->setText(QString::fromStdString(AutoSavePathDisplay(d.Path)));
  path_->setToolTip(QString::fromStdString(d.Path));
  root_->setText(QString::fromStdString(d.RootName));
  start_->setText(OneDecimal(d.Start));
  increment_->setText(OneDecimal(d.Increment));
  total_->setText(QString::number(d.TotalNumber));
  // The blockers stop setChecked from firing the toggled handlers while the record is being
  // displayed.
  const QSignalBlocker b1(binary_), b2(ascii_);
  binary_->setChecked(d.SaveBinary);
  ascii_->setChecked(d.ExportAscii);
  // A stored value outside 0..3, for example one from a loaded file, shows the nearest entry
  // without changing the record.
  points_->setCurrentIndex(std::clamp(d.MlsExportPoints, 0, 3));
}

// The total is taken over as it is typed whenever it is a whole number; what is not one
// is reported once the field is left, and the field shows the value in force again.
void TAutoSaveDlg::TotalChanged() {
  if (auto v = ParseInteger(total_->text().toStdString())) AutoSaveDefinition().TotalNumber = *v;
}

void TAutoSaveDlg::TotalFinished() {
  const std::string text = total_->text().toStdString();
  // A valid total has already been stored by TotalChanged as it was typed.
  if (ParseInteger(text)) return;
  total_->setText(QString::number(AutoSaveDefinition().TotalNumber));
  ShowMessage(IntegerConversionError(text), "ERROR");
}

void TAutoSaveDlg::LoadClick() {
  FileDialogRequest req;
  req.title = "Open";
  req.filter = kAsdFilter;
  req.default_ext = "asd";
  req.directory = last_folder_;
  const auto file = Dialogs().FileName(req);
  if (!file) return;
  chosen_file_ = *file;
  // The folder of the chosen file becomes the starting folder even when loading fails.
  last_folder_ = std::filesystem::path(*file).parent_path().string();
  try {
    LoadAutoSaveDefinition(AutoSaveDefinition(), *file);
  } catch (const FileError& e) {
    ShowMessage(std::string("The autosave definition could not be read: ") + e.what(), "ERROR");
  }
  ShowRecord();
}

void TAutoSaveDlg::SaveClick() {
  FileDialogRequest req;
  req.save = true;
  req.title = "Save As";
  req.filter = kAsdFilter;
  req.default_ext = "asd";
  req.directory = last_folder_;
  auto file = Dialogs().FileName(req);
  if (!file) return;
  // For example, "run1" becomes "run1.asd", while "run1.txt" keeps its extension.
  if (std::filesystem::path(*file).extension().empty()) *file += ".asd";
  chosen_file_ = *file;
  last_folder_ = std::filesystem::path(*file).parent_path().string();
  try {
    SaveAutoSaveDefinition(AutoSaveDefinition(), *file);
  } catch (const FileError& e) {
    ShowMessage(std::string("The autosave definition could not be saved: ") + e.what(), "ERROR");
  }
}

void TAutoSaveDlg::BrowseClick() {
  FileDialogRequest req;
  req.folder = true;
  req.title = "Choose Folder";
  req.directory = AutoSaveDefinition().Path;
  const auto folder = Dialogs().FileName(req);
  if (!folder) return;
  // The path is shortened to 255 characters, the same limit the root name gets.
  AutoSaveDefinition().Path = folder->substr(0, 255);
  ShowRecord();
}

void TAutoSaveDlg::OkClick() {
  TAutoSaveDefinition& d = AutoSaveDefinition();
  // With neither file type chosen, the dialog stays open and none of the fields are taken over.
  if (!d.SaveBinary && !d.ExportAscii) {
    ShowMessage("Select, at least, one file type!", "WARNING");
    return;
  }
  // In the order root name, start, increment: a value that is not a number is reported,
  // and it and the ones after it keep their previous contents.
  d.RootName = root_->text().toStdString().substr(0, 255);
  const std::string start = start_->text().toStdString();
  const std::string increment = increment_->text().toStdString();
  if (auto v = ParseFloat(start)) {
    d.Start = *v;
    if (auto w = ParseFloat(increment)) {
      d.Increment = *w;
    } else {
      ShowMessage(FloatConversionError(increment), "ERROR");
    }
  } else {
    ShowMessage(FloatConversionError(start), "ERROR");
  }
  // A total that is not an integer is left as it was without a message. The dialog closes even
  // after a conversion error.
  TotalChanged();
  accept();
}

void TAutoSaveDlg::CancelClick() {
  reject();
}

void TAutoSaveDlg::reject() {
  // Restores the whole record. Because QDialog also routes Escape and closing the window here,
  // those undo the toolbar toggles, loads and folder changes as Cancel does.
  AutoSaveDefinition() = saved_;
  QDialog::reject();
}

}  // namespace vorn
