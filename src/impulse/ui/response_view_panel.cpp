/*
 * Keeps a frequency graph and a time graph in one area, switches between them, and holds which
 * domain, frequency display and time view are shown. Toolbar clicks, ShowView names and
 * AppendCommands entries all end in the same handlers. These set button states and the caption,
 * fetch the response and settings from source_, build the curve through FrequencyView or
 * ComputeTimeView and push it to the visible graph. Range, scale and gate changes made on the
 * graphs come back through GraphMessage and are passed to source_ to keep. Later methods find
 * buttons through window_->Button by the names AddButtons gives them.
 */
#include "impulse/ui/response_view_panel.h"

#include <QButtonGroup>
#include <QToolButton>
#include <array>

#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "room/ui/room_table_widget.h"
#include "ui/technique_graph.h"
#include "ui/technique_window.h"
#include "ui/toolbar_row.h"

namespace vorn {
namespace {

// Indexed by ResponseTimeView, so the order must match kViewImpulse..kViewEtc; kTimeCaptions below
// follows it too.
constexpr const char* kViewButtons[] = {"ImpulseTB", "StepTB", "ShrTB", "EtcTB"};
constexpr const char* kTimeCaptions[] = {"Impulse Response", "Step Response", "Schroeder Plot",
                                         "ETC Plot"};

// Name and time view (-1: the frequency domain; the phase flag picks the phase display).
struct ViewName {
  const char* name;
  int time_view;
  bool phase;
};
// Names accepted by IsViewName and ShowView; a time_view of -1 stands for the frequency domain.
constexpr std::array<ViewName, 6> kViews = {{{"magnitude", -1, false},
                                             {"phase", -1, true},
                                             {"impulse", kViewImpulse, false},
                                             {"step", kViewStep, false},
                                             {"schroeder", kViewSchroeder, false},
                                             {"etc", kViewEtc, false}}};

}  // namespace

ResponseViewPanel::ResponseViewPanel(MeasurementWindow* window, QWidget* graph_area,
                                     ResponseViewSource& source, const QString& caption)
    : QObject(window),
      window_(window),
      graph_area_(graph_area),
      source_(source),
      caption_(caption) {
  // Both graphs report to GraphMessage, which tells them apart by sender().
  freq_ = MakeTechniqueGraph<TAudioGraph>(graph_area, "FreqGraph", {}, this,
                                          &ResponseViewPanel::GraphMessage);
  time_ = MakeTechniqueGraph<TAudioGraphLin>(graph_area, "TimeGraph", {}, this,
                                             &ResponseViewPanel::GraphMessage);
}

void ResponseViewPanel::AddTo(QBoxLayout* layout) {
  // room_ may stay null when AddTo is never called; later code checks it before use.
  room_ = PlaceBesideGraphs(layout, graph_area_);
}

TAudioGraphBase* ResponseViewPanel::GraphInView() const {
  if (domain_ == kTimeDomain) return time_;
  return freq_;
}

void ResponseViewPanel::AddButtons(ToolbarRow& row) {
  QToolButton* time_tb = row.Button("TimeTB", "Time Domain", "time", true);
  QToolButton* freq_tb = row.Button("FreqTB", "Frequency Domain", "freq", true);
  // The group makes the two domain buttons exclusive.
  domain_group_ = new QButtonGroup(this);
  domain_group_->addButton(time_tb);
  domain_group_->addButton(freq_tb);
  // setChecked does not emit clicked, so this sets no domain; it only marks the button.
  freq_tb->setChecked(true);
  connect(freq_tb, &QToolButton::clicked, this, &ResponseViewPanel::FrequencyClick);
  connect(time_tb, &QToolButton::clicked, this, &ResponseViewPanel::TimeClick);
  // Phase and group delay are not in a group; SelectDisplay keeps them exclusive by hand.
  connect(row.Button("PhTB", "Display Phase Response", "phase", true), &QToolButton::clicked, this,
          &ResponseViewPanel::PhaseClick);
  connect(row.Button("GdTB", "Display Group Delay", "gd", true), &QToolButton::clicked, this,
          &ResponseViewPanel::GroupDelayClick);
  auto* views = new QButtonGroup(this);
  const char* view_hints[] = {"Impulse Response", "Step Response", "Schroeder Decay", "ETC"};
  const char* view_icons[] = {"impulse", "step", "schroeder", "etc"};
  for (int v = 0; v < 4; ++v) {
    QToolButton* b = row.Button(kViewButtons[v], view_hints[v], view_icons[v], true);
    views->addButton(b);
    // v is captured by value, so each button passes its own view index.
    connect(b, &QToolButton::clicked, this, [this, v] { TimeViewClick(v); });
  }
  window_->Button("ImpulseTB")->setChecked(true);
}

void ResponseViewPanel::UpdateButtons() {
  const bool freq = domain_ == kFrequencyDomain, time = domain_ == kTimeDomain;
  window_->Button("PhTB")->setVisible(freq);
  window_->Button("GdTB")->setVisible(freq);
  for (const char* n : kViewButtons) window_->Button(n)->setVisible(time);
  window_->Button("PhTB")->setChecked(display_ == kDisplayPhase);
  window_->Button("GdTB")->setChecked(display_ == kDisplayGroupDelay);
}

void ResponseViewPanel::UpdateCaption() {
  if (domain_ == kFrequencyDomain) window_->setWindowTitle(caption_ + " - Frequency Response");
  // time_view_ indexes kTimeCaptions and must stay within 0..3.
  if (domain_ == kTimeDomain) window_->setWindowTitle(caption_ + " - " + kTimeCaptions[time_view_]);
}

void ResponseViewPanel::ShowDomain(int domain) {
  domain_ = domain;
  freq_->setVisible(domain_ == kFrequencyDomain);
  time_->setVisible(domain_ == kTimeDomain);
  // The room table is only hidden here; RefreshTime decides whether it follows the Schroeder view.
  if (room_ && domain_ != kTimeDomain) room_->hide();
  window_->Button("FreqTB")->setChecked(domain_ == kFrequencyDomain);
  window_->Button("TimeTB")->setChecked(domain_ == kTimeDomain);
  UpdateButtons();
  UpdateCaption();
}

void ResponseViewPanel::FrequencyClick() {
  ShowDomain(kFrequencyDomain);
  // source_ hears of the domain after the graphs are switched here, but before that in TimeClick.
  source_.DomainShown(kFrequencyDomain);
  RefreshFrequency(MainAutoscaleOn());
  source_.ViewSwitched();
}

void ResponseViewPanel::TimeClick() {
  source_.DomainShown(kTimeDomain);
  ShowDomain(kTimeDomain);
  RefreshTime(MainAutoscaleOn());
  source_.ViewSwitched();
}

void ResponseViewPanel::TimeViewClick(int view) {
  // The button is checked even when the view is unchanged, so ShowView calls keep the buttons in
  // step.
  window_->Button(kViewButtons[view])->setChecked(true);
  if (view == time_view_) return;
  time_view_ = view;
  UpdateCaption();
  // A new time view always takes its automatic scale.
  RefreshTime(true);
  source_.ViewSwitched();
}

void ResponseViewPanel::PhaseClick(bool down) {
  // Releasing the phase button returns to magnitude; the same holds for group delay.
  SelectDisplay(down ? kDisplayPhase : kDisplayMagnitude);
}

void ResponseViewPanel::GroupDelayClick(bool down) {
  SelectDisplay(down ? kDisplayGroupDelay : kDisplayMagnitude);
}

void ResponseViewPanel::SelectDisplay(int display) {
  display_ = display;
  window_->Button("PhTB")->setChecked(display == kDisplayPhase);
  window_->Button("GdTB")->setChecked(display == kDisplayGroupDelay);
  // RefreshFrequency reads its non-automatic scales back from the graph, so the stored scales are
  // put on the graph first.
  ShowStoredScales();
  if (domain_ == kFrequencyDomain) RefreshFrequency(false);
}

bool ResponseViewPanel::IsViewName(const std::string& name) {
  for (const ViewName& v : kViews)
    if (name == v.name) return true;
  return false;
}

bool ResponseViewPanel::ShowView(const std::string& name) {
  for (const ViewName& v : kViews) {
    if (name != v.name) continue;
    if (v.time_view < 0) {
      FrequencyClick();
      // A false phase flag selects magnitude, which also releases group delay.
      PhaseClick(v.phase);
    } else {
      TimeClick();
      TimeViewClick(v.time_view);
    }
    return true;
  }
  return false;
}

void ResponseViewPanel::ShowStoredScales() {
  const ResponseViewSettings s = source_.ViewSettings();
  freq_->SetLeftMax(s.magnitude.top);
  freq_->SetLeftMin(s.magnitude.bottom);
  const bool gd = display_ == kDisplayGroupDelay;
  // The right scale shows either group delay or phase, whichever the display selects.
  freq_->RightLabel = gd ? "ms" : "Deg";
  const VerticalRange right = gd ? s.group_delay : s.phase;
  freq_->SetRightMax(right.top);
  freq_->SetRightMin(right.bottom);
}

void ResponseViewPanel::AttachTimeData() {
  const ImpulseResponse& a = source_.Response();
  // The graph keeps raw pointers into source_'s response; they are set again on every RefreshTime.
  time_->SampleData = time_view_ == kViewImpulse ? a.impulse_re.data() : a.time_view.data();
  time_->SampleCount = a.N;
  time_->DataTime0 = 0.0f;
  time_->DataTime1 = source_.ResponseMs();
  time_->DefaultTimeMin = 0.0f;
  time_->DefaultTimeMax = source_.ResponseMs();
}

void ResponseViewPanel::RefreshFrequency(bool autoscale) {
  const ImpulseResponse& a = source_.Response();
  // With no response, or an empty one, the graphs keep what they show.
  if (!source_.HoldsResponse() || a.N == 0) return;
  ResponseViewSettings shown = source_.ViewSettings();
  // The graph's current limits replace the stored ones, so a refresh without autoscale keeps the
  // scale the user sees.
  shown.magnitude = {freq_->LeftMax, freq_->LeftMin};
  if (display_ == kDisplayPhase) shown.phase = {freq_->RightMax, freq_->RightMin};
  if (display_ == kDisplayGroupDelay) shown.group_delay = {freq_->RightMax, freq_->RightMin};
  const ResponseFrequencyView v = FrequencyView(a, shown, display_, autoscale);
  // The left label always names the magnitude unit, even while phase or group delay is shown.
  freq_->LeftLabel =
      QString::fromStdString(FrequencyYLabel(shown.context.unit, shown.context.processed_relative));
  if (v.OnRightScale()) {
    freq_->RightLabel = QString::fromStdString(v.y_label);
    freq_->SetRightMax(v.scale.top);
    freq_->SetRightMin(v.scale.bottom);
  } else {
    freq_->SetLeftMax(v.scale.top);
    freq_->SetLeftMin(v.scale.bottom);
  }
  // The right axis is switched only on a change.
  if (freq_->RightAxis != v.OnRightScale()) freq_->SetRightAxis(v.OnRightScale());
  freq_->MainInput = v.curve.curve;
  // PhaseCurve leaves Shown unset, so it is forced on here for every display.
  freq_->MainInput.Shown = 1;
  freq_->DrawAxes(true);
  freq_->RedrawCurves();
}

void ResponseViewPanel::RefreshTime(bool autoscale) {
  ImpulseResponse& a = source_.Response();
  if (!source_.HoldsResponse() || a.N == 0) return;
  // Computed before AttachTimeData so time_view holds the new view when the graph points at it.
  const VerticalRange l = ComputeTimeView(a, time_view_);
  AttachTimeData();
  // The dB views follow the panel's own scale rules, the others the graph's.
  const bool decay = time_view_ >= kViewSchroeder;
  // With OwnerScaled on, scale actions reach GraphMessage and are not applied by the graph itself.
  time_->OwnerScaled = decay;
  if (decay) {
    time_->YLabel = "dB";
    // The dB views always restart at the fixed decay scale; their scale is never taken from
    // storage.
    time_->YMax = l.top;
    time_->YMin = l.bottom;
  } else {
    const VerticalRange stored = source_.TimeScale();
    time_->YLabel = QString::fromStdString(TimeYLabel(source_.ViewSettings().context.unit));
    time_->YMax = autoscale ? l.top : stored.top;
    time_->YMin = autoscale ? l.bottom : stored.bottom;
  }
  time_->YSpan = time_->YMax - time_->YMin;
  time_->Redraw();
  if (room_) {
    // The room table follows only while the Schroeder view is visible in the time domain.
    room_->Follow(domain_ == kTimeDomain && time_view_ == kViewSchroeder, a.impulse_re,
                  source_.ViewSettings().context.fs);
  }
}

void ResponseViewPanel::GraphMessage(int message, int wparam) {
  const bool from_freq = sender() == freq_;
  if (message == WM_GRAPH_XRANGE) {
    if (from_freq) {
      source_.KeepFrequencyRange(freq_->XMin, freq_->XMax);
    } else {
      source_.KeepTimeRange(time_->TimeMin, time_->TimeMax);
    }
  } else if (message == WM_GRAPH_SCALE) {
    if (from_freq) {
      // Magnitude is kept from the left scale, phase and group delay from the right, under the
      // current display.
      source_.KeepFrequencyScale(display_, display_ == kDisplayMagnitude
                                               ? VerticalRange{freq_->LeftMax, freq_->LeftMin}
                                               : VerticalRange{freq_->RightMax, freq_->RightMin});
    } else if (time_view_ < kViewSchroeder) {
      source_.KeepTimeScale({time_->YMax, time_->YMin});
    } else {
      // The dB views: the graph left the scale to the panel.
      const VerticalRange l = DecayScaleAction({time_->YMax, time_->YMin}, wparam);
      time_->YMax = l.top;
      time_->YMin = l.bottom;
      time_->YSpan = l.top - l.bottom;
      time_->Redraw();
    }
  } else if (message == WM_GRAPH_WINDOW) {
    source_.KeepGate(time_->WindowStart, time_->WindowStop);
  }
}

void ResponseViewPanel::MoveCurve(bool up) {
  if (domain_ == kTimeDomain) {
    // Goes to the graph of the visible domain.
    up ? time_->MoveCurveUp() : time_->MoveCurveDown();
  } else {
    up ? freq_->MoveCurveUp() : freq_->MoveCurveDown();
  }
}

void ResponseViewPanel::ShowGraphButtons(bool full) {
  freq_->ShowOverlayButtons(full);
  freq_->ShowScaleButtons(full);
  freq_->ShowZoomButtons(full);
  time_->ShowScaleButtons(full);
  time_->ShowZoomButtons(full);
  time_->ShowWindowButtons(full);
}

void ResponseViewPanel::ApplyColors() {
  freq_->ApplyColors();
  time_->ApplyColors();
}

void ResponseViewPanel::AppendCommands(std::vector<AnalysisCommand>& c) {
  auto click = [this](const char* name) {
    // Commands click the buttons, so they run through the same handlers as the toolbar.
    return [this, name] { window_->Button(name)->click(); };
  };
  c.push_back({"&Time", "T", true, domain_ == kTimeDomain, true, click("TimeTB")});
  c.push_back({"&Frequency", "F", true, domain_ == kFrequencyDomain, true, click("FreqTB")});
  // Only the current domain's entries are added, so the shared P and D keys never meet.
  if (domain_ == kFrequencyDomain) {
    c.push_back({"&Phase", "P", true, display_ == kDisplayPhase, true, click("PhTB")});
    c.push_back({"Group &Delay", "D", true, display_ == kDisplayGroupDelay, true, click("GdTB")});
  } else if (domain_ == kTimeDomain) {
    c.push_back({"&Impulse", "I", true, time_view_ == kViewImpulse, true, click("ImpulseTB")});
    c.push_back({"Ste&p", "P", true, time_view_ == kViewStep, true, click("StepTB")});
    c.push_back(
        {"Schroeder &Decay", "D", true, time_view_ == kViewSchroeder, true, click("ShrTB")});
    c.push_back({"&ETC", "E", true, time_view_ == kViewEtc, true, click("EtcTB")});
  }
}

}  // namespace vorn
