#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "app/app_icons.h"
#include "app/gen_input_form.h"
#include "app/key_router.h"
#include "app/levels.h"
#include "app/progress_form.h"
#include "app/techniques.h"
#include "app/window_registry.h"
#include "files/user_dialogs.h"
#include "hardware/generator.h"
#include "ui/technique_window.h"

namespace vorn {

namespace {

// A child's system menu closes it with Ctrl+W as well as Ctrl+F4 on this platform; the
// technique keys (Ctrl+W opens the waterfall) keep working while children are open, so
// the menu loses the shortcuts that a technique row uses.
void KeepTechniqueKeys(QMdiSubWindow* sub) {
  QMenu* menu = sub->systemMenu();
  if (!menu) return;
  for (QAction* a : menu->actions()) {
    QList<QKeySequence> keys = a->shortcuts();
    const auto taken = [](const QKeySequence& k) {
      for (const TechniqueRow& r : TechniqueRows())
        if (!r.key.isEmpty() && r.key == k) return true;
      return false;
    };
    keys.removeIf(taken);
    a->setShortcuts(keys);
  }
}

constexpr const char* kBoxNotRespondingText = "The VORN Box is not responding";

MeasurementWindow* AsMeasurement(QMdiSubWindow* sub) {
  return sub ? qobject_cast<MeasurementWindow*>(sub->widget()) : nullptr;
}

}  // namespace

TMainForm::TMainForm(const HardwareStart& hardware, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("TMainForm"));
  InitAppResources();
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MdiArea"));
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { RefreshMenu(); });

  box_timer_ = new QTimer(this);
  box_timer_->setInterval(5000);
  connect(box_timer_, &QTimer::timeout, this, &TMainForm::BoxWatchTick);

  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();
  progress_ = new TProgressForm(this);

  StartUp(hardware);
  hw_.OnGeneratorChange([this](bool) { UpdateGeneratorButton(); });
  InstallGeneratorForm(this);
  SetMainFrame(this);
  keys_ = new KeyRouter(this, [this] { return ActiveMeasurement(); });
  qApp->installEventFilter(keys_);
}

TMainForm::~TMainForm() {
  qApp->removeEventFilter(keys_);
  SetGeneratorForm(nullptr);
  // The children go before this window's members: no more activation callbacks.
  disconnect(mdi_, nullptr, this, nullptr);
  for (const auto& [technique, sub] : windows_)
    if (sub) disconnect(sub, nullptr, this, nullptr);
  mdi_->closeAllSubWindows();
  Shutdown();
  if (MainFrame() == this) SetMainFrame(nullptr);
}

bool TMainForm::ShiftHeld() const {
  return keys_->ShiftHeld();
}

// ---- messages -------------------------------------------------------------------------

bool TMainForm::PromptOnPlay() const {
  return Action("prompt_on_play")->isChecked();
}

void TMainForm::ShowProgress(int percent, const std::string& title) {
  progress_->ShowProgress(percent, QString::fromStdString(title));
}

void TMainForm::RefreshLevels() {
  // Autoranging and the calibrations change the board behind the controls' back.
  input_range_ = std::clamp(hw_.CurrentInputRange(), kMinInputRange, kMaxInputRange);
  output_level_ = std::clamp(hw_.CurrentOutputLevel(), kMinOutputLevel, kMaxOutputLevel);
  mic_power_ = hw_.Present() ? hw_.MicPower() : mic_power_;
  output_box_->setText(QString::fromStdString(OutputLevelText(output_level_)));
  input_box_->setText(QString::fromStdString(InputRangeText(input_range_)));
  QAction* mic = Action("mic_power");
  mic->setChecked(mic_power_);
  mic->setIcon(AppIcon(mic_power_ ? "mic_on" : "mic_off"));
  Action("autoscale")->setChecked(autoscale_);
  Action("autorange")->setChecked(autorange_);
  Action("loop_a")->setChecked(loop_a_);
  Action("loop_b")->setChecked(loop_b_);
  UpdateGeneratorButton();
}

void TMainForm::HardwareUsed() {
  for (Technique t : {Technique::Fft, Technique::MultiMeter}) {
    if (MeasurementWindow* w = MeasurementOf(t)) w->HardwareChanged();
  }
}

void TMainForm::EnableBoxWatch(bool on) {
  timer_wanted_ = on;
  if (on && hw_.Present()) {
    box_timer_->start();
  } else {
    box_timer_->stop();
  }
}

bool TMainForm::BoxWatchRunning() const {
  return box_timer_->isActive();
}

void TMainForm::BoxWatchTick() {
  if (!hw_.Present()) return;
  const ShellHardware::WatchResult r = hw_.WatchTick();
  temperature_box_->setText(QString::fromStdString(r.temperature));
  if (r.show_not_responding) ReportBoxNotResponding();
  // The box came back: the watch re-applied range, level, loops and microphone power.
  if (r.reconnected) ShowStatus("The VORN Box answers again");
}

void TMainForm::ReportBoxNotResponding() {
  ShowStatus(kBoxNotRespondingText);
  ShowMessage(kBoxNotRespondingText, "WARNING");
}

void TMainForm::ShowStatus(const QString& text) {
  status_text_->setText(text);
}

// ---- measurement windows ----------------------------------------------------------------

QWidget* TMainForm::TechniqueWindow(Technique t) const {
  return MeasurementOf(t);
}

MeasurementWindow* TMainForm::MeasurementOf(Technique t) const {
  auto it = windows_.find(t);
  return it != windows_.end() ? AsMeasurement(it->second) : nullptr;
}

MeasurementWindow* TMainForm::ActiveMeasurement() const {
  return AsMeasurement(mdi_->activeSubWindow());
}

MeasurementWindow* TMainForm::OpenTechnique(Technique t) {
  QPointer<QMdiSubWindow>& sub = windows_[t];
  if (sub) {
    if (mdi_->activeSubWindow() != sub) {
      sub->showNormal();
      mdi_->setActiveSubWindow(sub);
    }
  } else {
    const WindowFactory* factory = MeasurementWindowFactory(t);
    if (!factory) return nullptr;
    MeasurementWindow* widget = (*factory)();
    if (!widget) return nullptr;
    const TechniqueRow& row = RowOf(t);
    if (!widget->property("helpContext").isValid() && row.help_context) {
      widget->setProperty("helpContext", row.help_context);
    }
    sub = mdi_->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(sub, &QObject::destroyed, this, [this] {
      if (close_pending_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    KeepTechniqueKeys(sub);
    sub->setWindowIcon(AppIcon(row.icon));
    PlaceNewWindow(sub);
    sub->show();
    mdi_->setActiveSubWindow(sub);
  }
  RefreshMenu();
  return AsMeasurement(sub);
}

namespace {

// The least size of a child at which nothing of its window is cut: what the window's own
// layout needs (its toolbar row) and its set minimum, plus the frame and title.
QSize LeastSize(const QMdiSubWindow* sub) {
  const QStyle* style = sub->style();
  const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
  const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
  QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
  if (const QWidget* w = sub->widget()) {
    const QSize inner = w->minimumSizeHint().expandedTo(w->minimumSize());
    least = least.expandedTo(inner + QSize(2 * frame, title + 2 * frame));
  }
  return least;
}

}  // namespace

// Cascaded below and right of the windows already open, as large as nine tenths of the
// area allows, never larger than the area and never past its right or bottom edge.
void TMainForm::PlaceNewWindow(QMdiSubWindow* sub) {
  const QRect area = mdi_->viewport()->rect();
  const QSize size = (area.size() * 0.9).expandedTo(LeastSize(sub)).boundedTo(area.size());
  const int step = std::max(sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub), 20);
  const int earlier = static_cast<int>(mdi_->subWindowList().size()) - 1;
  QPoint at(earlier * step, earlier * step);
  at.setX(std::clamp(at.x(), 0, std::max(0, area.width() - size.width())));
  at.setY(std::clamp(at.y(), 0, std::max(0, area.height() - size.height())));
  sub->setGeometry(QRect(at, size));
}

// The grid of the fewest columns whose cells hold every child at its least usable size;
// when none does, the one whose cells come nearest. The children fill their cells.
void TMainForm::Tile() {
  QList<QMdiSubWindow*> subs;
  for (QMdiSubWindow* s : mdi_->subWindowList()) {
    if (s->isVisible() && !s->isMinimized()) subs.push_back(s);
  }
  if (subs.isEmpty()) return;
  const QRect area = mdi_->viewport()->rect();
  QSize least(0, 0);
  for (QMdiSubWindow* s : subs) {
    if (s->isMaximized()) s->showNormal();
    least = least.expandedTo(LeastSize(s));
  }
  const int n = static_cast<int>(subs.size());
  int best_cols = 1;
  long best_shortfall = -1;
  for (int cols = 1; cols <= n; ++cols) {
    const int rows = (n + cols - 1) / cols;
    const long short_w = std::max(0, least.width() - area.width() / cols);
    const long short_h = std::max(0, least.height() - area.height() / rows);
    const long shortfall = short_w * area.height() + short_h * area.width();
    // Ties go to the squarer grid, as a plain tile would arrange them.
    const bool squarer =
        std::abs(cols - rows) < std::abs(best_cols - (n + best_cols - 1) / best_cols);
    if (best_shortfall < 0 || shortfall < best_shortfall ||
        (shortfall == best_shortfall && squarer)) {
      best_cols = cols;
      best_shortfall = shortfall;
    }
  }
  const int cols = best_cols;
  const int rows = (n + cols - 1) / cols;
  for (int i = 0; i < n; ++i) {
    const int c = i % cols, r = i / cols;
    const int x0 = area.width() * c / cols, x1 = area.width() * (c + 1) / cols;
    const int y0 = area.height() * r / rows, y1 = area.height() * (r + 1) / rows;
    subs[i]->setGeometry(QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)));
  }
}

}  // namespace vorn
