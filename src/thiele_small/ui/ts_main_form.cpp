/*
 * The Thiele & Small window: a toolbar, a read-only report and status panels, all drawn from one
 * process-wide TTSProcess that outlives the window. Every command follows one path: the input
 * dialog writes into a parameter block, FetchCurve gets an impedance curve from a file or from an
 * open measurement window, the computation fills the block under a busy cursor, and RebuildReport,
 * UpdateControls and ShowStatus redraw from the shared state. The window itself keeps only info_,
 * the status text of the last command.
 */
#include "thiele_small/ui/ts_main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "files/lab_notes.h"
#include "files/record_io.h"
#include "files/user_dialogs.h"
#include "thiele_small/ts_compute.h"
#include "thiele_small/ts_derive.h"
#include "thiele_small/ts_export.h"
#include "thiele_small/ts_report.h"
#include "thiele_small/ts_source.h"
#include "thiele_small/ui/ts_input_dlg.h"
#include "ui/file_errors.h"
#include "ui/graph_output.h"
#include "ui/status_panels.h"
#include "ui/toolbar_row.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so this file-scope helper registers the
// ts_icons resource for the toolbar.
static void InitTsIconResources() {
  Q_INIT_RESOURCE(ts_icons);
}

namespace vorn {

namespace {

// The indices match TSDataSource: 0 FileData, 1 Sin Data, 2 Mls Data.
constexpr const char* kDataTexts[] = {"FileData", "Sin Data", "Mls Data"};
constexpr const char* kImpedanceFilter = "Impedance Files (*.mlsi *.sini *.zma)";

// The busy cursor while the parameters are computed (the refinement takes a moment).
class BusyCursor {
 public:
  // RAII: the destructor restores the cursor even when the computation throws. Copying is deleted,
  // so each set is paired with exactly one restore.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TTSProcess& TsProcess() {
  // A function-local static is built on first use and shared by every TTSMainForm, so the results
  // and settings survive closing the window.
  static TTSProcess p;
  return p;
}

TTSMainForm::TTSMainForm(QWidget* parent) : MeasurementWindow(parent) {
  InitTsIconResources();
  QVBoxLayout* layout = PrepareTechniqueWindow(this, "TTSMainForm");
  setWindowTitle("Thiele & Small Parameters");
  BuildToolbar();
  layout->addWidget(toolbar_);

  report_ = new QTextEdit(this);
  report_->setObjectName("ReportRE");
  report_->setReadOnly(true);
  report_->setLineWrapMode(QTextEdit::NoWrap);
  report_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(report_, 1);

  AddStatusPanels(this, layout, "StatusInfo",
                  {status_, status_file_, status_info_, status_origin_});
  status_file_->setContentsMargins(4, 0, 4, 0);

  // The report, buttons and status are drawn from TsProcess straight away, so a reopened window
  // shows the kept results.
  RebuildReport();
  UpdateControls();
  ShowStatus();
}

TTSMainForm::~TTSMainForm() = default;

void TTSMainForm::BuildToolbar() {
  ToolbarRow row(this, "ToolBar", "ts");
  toolbar_ = row.Bar();
  connect(row.Button("GoTB", "Go", "go", false), &QToolButton::clicked, this,
          [this] { GoTBClick(); });
  row.Separator();
  connect(row.Button("DMTB", "Added Mass", "mass", false), &QToolButton::clicked, this,
          [this] { DMTBClick(); });
  connect(row.Button("DCTB", "Known Volume", "volume", false), &QToolButton::clicked, this,
          [this] { DCTBClick(); });
  row.Separator();
  data_cb_ = row.Combo("DataCB", "Data Selection", kDataTexts);
  // Set from the shared state, so the combo shows the source that FetchCurve will use.
  data_cb_->setCurrentIndex(TsProcess().data_source);
  // activated fires only on a user's choice, so the setCurrentIndex call in UpdateControls does
  // not loop back here.
  connect(data_cb_, &QComboBox::activated, this, [this](int i) { DataCBChange(i); });
  mse_ = new QCheckBox("MSE", toolbar_);
  mse_->setObjectName("cbMSE");
  mse_->setChecked(TsProcess().mse);
  // toggled also fires on the setChecked in UpdateControls; MSEClick then writes back the value
  // just read.
  connect(mse_, &QCheckBox::toggled, this, [this](bool on) { MSEClick(on); });
  row.Add(mse_);
  row.Finish();
}

// The button is found by object name ("DMTB", "DCTB" as given in BuildToolbar); a wrong name gives
// nullptr.
QToolButton* TTSMainForm::Button(const QString& name) const {
  return toolbar_->findChild<QToolButton*>(name);
}

void TTSMainForm::UpdateControls() {
  const TTSProcess& p = TsProcess();
  // The second measurement needs the free-air parameters.
  Button("DMTB")->setEnabled(p.results_present);
  Button("DCTB")->setEnabled(p.results_present);
  data_cb_->setCurrentIndex(p.data_source);
  mse_->setChecked(p.mse);
}

void TTSMainForm::RebuildReport() {
  const TTSProcess& p = TsProcess();
  // The template is loaded again on every rebuild, so a changed ts.tab shows at the next redraw.
  report_->setHtml(
      QString::fromStdString(FillTsReport(LoadTsReportTemplate(), p.doc.Main, p.results_present)));
}

void TTSMainForm::ShowStatus() {
  const TTSProcess& p = TsProcess();
  ShowFileName(status_file_, p.doc.Name);
  status_info_->setText(QString::fromStdString(info_));
  ShowDataOrigin(status_origin_, p.doc.Comment);
}

QString TTSMainForm::ReportText() const {
  return report_->toPlainText();
}
QString TTSMainForm::StatusFileText() const {
  return status_file_->text();
}
QString TTSMainForm::StatusInfoText() const {
  return status_info_->text();
}

// ---- commands -----------------------------------------------------------------------------

void TTSMainForm::GoTBClick() {
  TTSProcess& p = TsProcess();
  // A new computation starts from a cleared block; it replaces the shown one only once the
  // user confirmed and a curve was found, so cancelling keeps what was there.
  TTSParams fresh;
  // The dialog writes Manufacturer, Model and Re into fresh, not into the shown block.
  TTSInputDlg dlg(kTsInputNew, fresh, this);
  if (dlg.exec() != QDialog::Accepted) return;
  TSImpedanceCurve curve;
  std::string notes;
  // Cancelling the file dialog, or a source with no usable curve, leaves the shown document
  // untouched.
  if (!FetchCurve(curve, notes)) return;
  int status = kTsOk;
  {
    BusyCursor busy;
    // Only the status is kept from the result. fresh is stored below whatever the status is, and a
    // failure shows only in info_.
    status = ComputeTsFromCurve(fresh, curve, p.mse, TsDateText()).status;
  }
  p.doc.Main = fresh;
  // The second block belonged to the earlier parameters and is cleared; the name is cleared
  // because the block no longer comes from an opened file.
  p.doc.Second = TTSParams{};
  p.doc.Name.clear();
  p.doc.Comment = TsCommentOfSources({notes});
  p.results_present = true;
  // For example, status 3 gives "No parameters: status 3, " followed by TsStatusText(3).
  info_ = status == kTsOk
              ? std::string()
              : "No parameters: status " + std::to_string(status) + ", " + TsStatusText(status);
  RebuildReport();
  UpdateControls();
  ShowStatus();
  MainRefreshMenu();
}

void TTSMainForm::DMTBClick() {
  SecondMeasurement(kTsInputMass);
}

void TTSMainForm::DCTBClick() {
  SecondMeasurement(kTsInputVolume);
}

void TTSMainForm::SecondMeasurement(TSInputMode mode) {
  TTSProcess& p = TsProcess();
  if (!p.results_present) return;
  // A copy, so cancelling the dialog leaves the shown block as it was.
  TTSParams main = p.doc.Main;
  TTSInputDlg dlg(mode, main, this);
  if (dlg.exec() != QDialog::Accepted) return;
  p.doc.Main = main;  // the entries are kept as they were stored
  TSImpedanceCurve curve;
  std::string notes;
  // A failed fetch from here on keeps the new diameter and amount in the block but computes
  // nothing.
  if (!FetchCurve(curve, notes)) return;
  int status = kTsOk;
  TSDeriveResult r;
  {
    BusyCursor busy;
    // The method follows the dialog mode: kTsInputMass means added mass, anything else means known
    // volume.
    r = ApplySecondMeasurement(p.doc.Main, p.doc.Second,
                               mode == kTsInputMass ? TSMethod::AddedMass : TSMethod::KnownVolume,
                               curve, p.mse, TsDateText(), &status);
  }
  // The file says where the parameters came from: a simulated curve marks them.
  p.doc.Comment = TsCommentOfSources({p.doc.Comment, notes});
  info_.clear();
  // A second resonance on the wrong side gets a message box; any other failure shows only as the
  // status text.
  if (r.status == TSDeriveStatus::WrongSide) {
    ShowMessage(WrongSideMessage(mode), "ERROR");
  } else if (r.status != TSDeriveStatus::Done) {
    info_ = r.message;
  }
  // UpdateControls is not needed here: results_present and the source are unchanged.
  RebuildReport();
  ShowStatus();
}

void TTSMainForm::DataCBChange(int index) {
  // The value is only stored; the next Go or second measurement reads it in FetchCurve.
  TsProcess().data_source = index;
}

void TTSMainForm::MSEClick(bool on) {
  TsProcess().mse = on;
}

// ---- data sources -------------------------------------------------------------------------

bool TTSMainForm::FetchCurve(TSImpedanceCurve& curve, std::string& notes) {
  // The stored int is cast as it is: 0 reads a file, and CurveFromWindow takes 1 as the sine
  // window and any other value as the MLS window.
  const auto source = static_cast<TSDataSource>(TsProcess().data_source);
  if (source == kTsFileData) return CurveFromFile(curve, notes);
  return CurveFromWindow(source, curve, notes);
}

bool TTSMainForm::CurveFromFile(TSImpedanceCurve& curve, std::string& notes) {
  TTSProcess& p = TsProcess();
  FileDialogRequest req;
  req.title = "Open";
  req.filter = kImpedanceFilter;
  req.directory = p.last_folder;
  const std::optional<std::string> path = Dialogs().FileName(req);
  if (!path) return false;
  // The folder is remembered even if reading the file then fails.
  p.last_folder = std::filesystem::path(*path).parent_path().string();
  // The bool result of ShowingFileErrors decides whether the command goes on.
  return ShowingFileErrors([&] { curve = ReadImpedanceCurveFile(*path, &notes); });
}

bool TTSMainForm::CurveFromWindow(TSDataSource source, TSImpedanceCurve& curve,
                                  std::string& notes) {
  // The source window, when open, offers the curve its frequency graph shows.
  const MeasurementWindow* w =
      FindMeasurementWindow(source == kTsSinData ? Technique::Sinusoidal : Technique::Mls);
  // With no open window, an empty ShownCurve{} is checked instead.
  const ShownCurve shown = w ? w->CurveShown() : ShownCurve{};
  if (auto message = MissingImpedanceMessage(
          source, {shown.has_results, shown.unit_is_ohm, shown.magnitude})) {
    ShowMessage(*message, "WARNING");
    return false;
  }
  // A curve can pass the unit and magnitude test and still fail the curve check; the reason is
  // shown with the error.
  if (const std::string fault = ImpedanceCurveFault(shown.curve); !fault.empty()) {
    ShowMessage("The impedance curve cannot be used: " + fault, "ERROR");
    return false;
  }
  curve = ImpedanceCurveFrom(shown.curve);
  notes = shown.notes;
  return true;
}

// ---- main window's commands ---------------------------------------------------------------

void TTSMainForm::OpenFile(const std::string& path) {
  TTSProcess& p = TsProcess();
  // Any other open status returns without touching the flags or redrawing.
  if (OpenSmlFile(path, p.doc).status != SmlOpenStatus::Loaded) return;
  // A loaded file counts as results, which enables the second-measurement buttons.
  p.results_present = true;
  info_.clear();
  RebuildReport();
  UpdateControls();
  ShowStatus();
  MainRefreshMenu();
}

void TTSMainForm::SaveFile(const std::string& path) {
  TTSProcess& p = TsProcess();
  // The status is redrawn only when the save went through.
  if (ShowingFileErrors([&] { SaveSmlFile(path, p.doc); })) ShowStatus();
}

void TTSMainForm::ExportText(const TextExport& e) {
  // Only the main block is exported; the second block is not passed on.
  ShowingFileErrors([&] { ExportTsText(TsProcess().doc.Main, e.path); });
}

// Both flags are ignored; the report widget prints itself on the shared printer.
void TTSMainForm::Print(bool, bool) {
  PrintReport(SharedPrinter());
}

void TTSMainForm::PrintReport(QPrinter& printer) const {
  report_->print(&printer);
}

void TTSMainForm::SetComment(const std::string& text) {
  TTSProcess& p = TsProcess();
  p.doc.Comment = NotesKeepingOrigin(p.doc.Comment, text);
  ShowStatus();
}

void TTSMainForm::SetCompactLayout(bool on) {
  // Compact layout only hides the status bar.
  ShowStatusBar(status_, !on);
}

std::vector<AnalysisCommand> TTSMainForm::AnalysisCommands() {
  // Go is the one analysis command, bound to the same handler as the toolbar button.
  return {{"&Go", "G", false, false, true, [this] { GoTBClick(); }}};
}

}  // namespace vorn
