/*
 * Builds the processing tools dialog for one technique and keeps its controls in step with the
 * caller's process record. The constructor lays out the toolbar from the shared tool list, the
 * Value and File pages, and OK and Cancel. It then moves a stored code the unit does not allow to
 * 1 and fills the controls from the record. Operation buttons and page changes write the code and
 * source into the record at once. The numbers and file name reach the record only through
 * TakeValues, on OK or Save. OK then calls the execute function and closes only when it reports
 * success.
 */
#include "processing/ui/math_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "files/user_dialogs.h"
#include "processing/process_engine.h"
#include "processing/process_rules.h"
#include "ui/file_errors.h"
#include "ui/toolbar_row.h"

namespace vorn {

namespace {

// Button faces while the tools have no icons of their own.
const char* FaceOf(int code) {
  static const char* faces[] = {"+",   "-",   "x",  "/",   "dB", "/jw", "xjw",
                                "SPL", "Oct", "dt", "Mrg", "Ci", "Cv"};
  // Codes come from the tool list, 1..13; for example, code 9 indexes faces[8], "Oct".
  return faces[code - 1];
}

QLineEdit* NumericEdit(const QString& name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // Digits, "-" and "." only; what they spell is checked on OK.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.\\-]*"), e));
  return e;
}

QString Number(float v) {
  // Seven significant digits in 'g' form drop trailing zeros; for example, 0.1f shows as "0.1".
  return QString::number(static_cast<double>(v), 'g', 7);
}

}  // namespace

TMathDlg::TMathDlg(ProcessTechnique technique, TProcessRecord& record, std::uint8_t unit,
                   std::function<bool()> execute, std::filesystem::path data_folder,
                   QWidget* parent)
    : QDialog(parent),
      technique_(technique),
      record_(record),
      unit_(unit),
      execute_(std::move(execute)),
      data_folder_(std::move(data_folder)) {
  const ProcessDialogTexts& texts = DialogTextsOf(technique);
  setObjectName(texts.object_name);
  setWindowTitle(texts.caption);
  setProperty("helpContext", texts.help_context);
  auto* layout = new QVBoxLayout(this);

  ToolbarRow row(this, "MathToolBar", "processing");
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (const ProcessTool& t : ProcessTools()) {
    // Operations the technique lacks get no button, so Button() returns null for them, which
    // RefreshControls checks.
    if (!TechniqueHasCode(technique, t.code)) continue;
    QToolButton* b = row.Button(t.button, t.hint, t.cli, true);
    if (b->icon().isNull()) b->setText(FaceOf(t.code));
    // With unit 5 (Ohm) the calculators, dB shift, sensitivity calculator and octave filter stay
    // visible but disabled.
    b->setEnabled(CodeAvailable(technique, t.code, unit));
    // The id is the operation's code, so idClicked hands CodeButtonClick the code directly.
    group->addButton(b, t.code);
  }
  connect(group, &QButtonGroup::idClicked, this, &TMathDlg::CodeButtonClick);
  row.Separator();
  QToolButton* open = row.Button("OpenTB", texts.open_hint, "open", false);
  if (open->icon().isNull()) open->setText("Load");
  QToolButton* save = row.Button("SaveTB", texts.save_hint, "save", false);
  if (save->icon().isNull()) save->setText("Save");
  connect(open, &QToolButton::clicked, this, &TMathDlg::LoadClick);
  connect(save, &QToolButton::clicked, this, &TMathDlg::SaveClick);
  row.Finish();
  layout->addWidget(row.Bar());

  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl");
  auto* value_page = new QWidget;
  auto* vg = new QGridLayout(value_page);
  label1_ = new QLabel(value_page);
  label1_->setObjectName("ValueLabel1");
  label2_ = new QLabel(value_page);
  label2_->setObjectName("ValueLabel2");
  value1_ = NumericEdit("ValueEdit1", value_page);
  value2_ = NumericEdit("ValueEdit2", value_page);
  vg->addWidget(label1_, 0, 0);
  vg->addWidget(value1_, 0, 1);
  vg->addWidget(label2_, 1, 0);
  vg->addWidget(value2_, 1, 1);
  vg->setRowStretch(2, 1);
  auto* file_page = new QWidget;
  auto* fg = new QGridLayout(file_page);
  file_ = new QLineEdit(file_page);
  file_->setObjectName("FileEdit2");
  browse_ = new QPushButton("&Browse", file_page);
  browse_->setObjectName("BrowseBtn");
  label3_ = new QLabel(file_page);
  label3_->setObjectName("FileLabel1");
  value3_ = NumericEdit("FileEdit1", file_page);
  fg->addWidget(file_, 0, 0, 1, 2);
  fg->addWidget(browse_, 0, 2);
  fg->addWidget(label3_, 1, 0);
  fg->addWidget(value3_, 1, 1);
  fg->setRowStretch(2, 1);
  pages_->addTab(value_page, "Value");
  pages_->addTab(file_page, "File");
  layout->addWidget(pages_);
  connect(pages_, &QTabWidget::currentChanged, this, &TMathDlg::PageChange);
  connect(browse_, &QPushButton::clicked, this, &TMathDlg::BrowseClick);

  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = box->addButton(QDialogButtonBox::Ok);
  ok->setObjectName("OKBtn");
  QPushButton* cancel = box->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName("CancelBtn");
  connect(ok, &QPushButton::clicked, this, &TMathDlg::OkClick);
  connect(cancel, &QPushButton::clicked, this, &TMathDlg::CancelClick);
  layout->addWidget(box);

  // With an impedance on show a stored calculator, dB shift or filter becomes an addition.
  record_.Code = CodeForUnit(technique_, record_.Code, unit_);
  // Runs after the code is adjusted, so the checked button and the shown edits match the record.
  RefreshControls();
}

QToolButton* TMathDlg::Button(const QString& name) const {
  return findChild<QToolButton*>(name);
}
QLineEdit* TMathDlg::Edit(const QString& name) const {
  return findChild<QLineEdit*>(name);
}
QLabel* TMathDlg::Label(const QString& name) const {
  return findChild<QLabel*>(name);
}
int TMathDlg::Page() const {
  return pages_->currentIndex();
}

void TMathDlg::RefreshControls() {
  value1_->setText(Number(record_.Value1));
  value2_->setText(Number(record_.Value2));
  value3_->setText(Number(record_.Value3));
  file_->setText(QString::fromStdString(record_.FileName));
  for (const ProcessTool& t : ProcessTools())
    if (QToolButton* b = Button(t.button)) b->setChecked(t.code == record_.Code);
  // Blocking currentChanged keeps PageChange from running while the page is set from the record.
  const QSignalBlocker quiet(pages_);
  pages_->setCurrentIndex(record_.Source == kSourceFile ? 1 : 0);
  ShowEdits();
}

void TMathDlg::ShowEdits() {
  const ProcessEdits e = EditsOf(record_.Code);
  auto show = [](QLabel* l, QWidget* w, const std::string& text) {
    l->setText(QString::fromStdString(text));
    // An empty label from EditsOf hides both the label and its edit.
    l->setVisible(!text.empty());
    w->setVisible(!text.empty());
  };
  show(label1_, value1_, e.value1);
  show(label2_, value2_, e.value2);
  // Arithmetic with a file takes no third value.
  show(label3_, value3_, e.value3);
  file_->setVisible(e.file);
  browse_->setVisible(e.file);
}

void TMathDlg::CodeButtonClick(int code) {
  record_.Code = static_cast<std::uint8_t>(code);
  const ProcessEdits e = EditsOf(code);
  // An operation that takes either page leaves the page and the source as the user set them.
  if (e.page) {
    record_.Source = *e.page;
    const QSignalBlocker quiet(pages_);
    pages_->setCurrentIndex(*e.page == kSourceFile ? 1 : 0);
  }
  ShowEdits();
}

void TMathDlg::PageChange(int page) {
  // Index 1 is "File" and 0 is "Value", in the order the tabs were added.
  record_.Source = page == 1 ? kSourceFile : kSourceValue;
}

bool TMathDlg::TakeValues() {
  // All three edits are read whether shown or not, so the record's three values are replaced
  // together or not at all.
  const auto v = ReadProcessValues(value1_->text().toStdString(), value2_->text().toStdString(),
                                   value3_->text().toStdString());
  if (!v) {
    ShowMessage(kInvalidInputText, "WARNING");
    return false;
  }
  record_.Value1 = (*v)[0];
  record_.Value2 = (*v)[1];
  record_.Value3 = (*v)[2];
  // The file name is stored whatever the source, so it survives switching back to the Value page.
  record_.FileName = file_->text().toStdString();
  return true;
}

void TMathDlg::OkClick() {
  if (!TakeValues()) return;
  if (!execute_()) return;  // the process said why; the dialog stays for a correction
  accept();
}

void TMathDlg::CancelClick() {
  reject();
}

void TMathDlg::SaveClick() {
  // Values are taken first, so the saved file holds what the edits show and a bad number stops the
  // save.
  if (!TakeValues()) return;
  const ProcessDialogTexts& texts = DialogTextsOf(technique_);
  FileDialogRequest req;
  req.save = true;
  req.title = texts.save_hint;
  req.filter = texts.process_filter;
  req.directory = data_folder_.string();
  // The +1 moves past the first character of the extension string.
  req.default_ext = ProcessExtension(technique_) + 1;
  const auto name = Dialogs().FileName(req);
  if (!name) return;
  ShowingFileErrors([&] { SaveProcessFile(*name, technique_, record_); });
}

void TMathDlg::LoadClick() {
  const ProcessDialogTexts& texts = DialogTextsOf(technique_);
  FileDialogRequest req;
  req.title = texts.open_hint;
  req.filter = texts.process_filter;
  req.directory = data_folder_.string();
  req.default_ext = ProcessExtension(technique_) + 1;
  const auto name = Dialogs().FileName(req);
  if (!name) return;
  const ProcessFileRead read = ReadProcessFile(*name, technique_);
  if (!read.record) {
    // The reader's own error text follows the general message on a second line.
    ShowMessage(std::string(kInvalidProcessFileText) + "\n" + read.error, "ERROR");
    return;
  }
  record_ = *read.record;
  // A loaded code is adjusted for the unit, as in the constructor, before the controls show it.
  record_.Code = CodeForUnit(technique_, record_.Code, unit_);
  RefreshControls();
}

void TMathDlg::BrowseClick() {
  const ProcessDialogTexts& texts = DialogTextsOf(technique_);
  FileDialogRequest req;
  req.title = "Open";
  // Unit 5 is Ohm, so an impedance reference is chosen with the impedance filter.
  req.filter = unit_ == 5 ? texts.impedance_filter : texts.data_filter;
  req.directory = data_folder_.string();
  req.default_ext = texts.data_ext;
  const auto name = Dialogs().FileName(req);
  if (!name) return;
  file_->setText(QString::fromStdString(*name));
  // The next Browse starts in the chosen folder, and DataFolder() hands that folder back to the
  // caller.
  data_folder_ = std::filesystem::path(*name).parent_path();
}

}  // namespace vorn
