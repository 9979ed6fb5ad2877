#pragma once
// ResponseViewPanel: the response views of an impulse response as a technique window shows
// them. A log-frequency graph (magnitude, phase or group delay) and a time graph (impulse,
// step, Schroeder, ETC) in the same place, one visible at a time, the toolbar buttons that
// switch them, their captions, scales and drawing. The window owns the measurement and its
// settings and reaches the panel through ResponseViewSource; MLS and the log sweep draw
// their responses through it.

#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "files/window_messages.h"
#include "graph/model/scaling.h"
#include "impulse/impulse_response.h"
#include "impulse/response_views.h"

class QBoxLayout;
class QButtonGroup;
class QWidget;

namespace vorn {

class TAudioGraph;
class TAudioGraphBase;
class TAudioGraphLin;
class MeasurementWindow;
class RoomTableWidget;
class ToolbarRow;

// What the window gives the panel: the response to draw, the settings it is drawn with,
// and where the user's changes of ranges, scales and gate are kept.
class ResponseViewSource {
 public:
  virtual ~ResponseViewSource() = default;
  // The window's response arrays, and whether they hold a measurement to draw.
  virtual ImpulseResponse& Response() = 0;
  virtual bool HoldsResponse() const = 0;
  // The settings of the frequency views, with the stored scales.
  virtual ResponseViewSettings ViewSettings() const = 0;
  // The stored scale of the impulse and step views.
  virtual VerticalRange TimeScale() const = 0;
  // The length of the whole response in ms.
  virtual float ResponseMs() const = 0;
  virtual void KeepFrequencyRange(float min, float max) = 0;
  virtual void KeepTimeRange(float min, float max) = 0;
  virtual void KeepFrequencyScale(int display, VerticalRange scale) = 0;
  virtual void KeepTimeScale(VerticalRange scale) = 0;
  // The time graph's window markers moved (sample indices).
  virtual void KeepGate(int start, int stop) = 0;
  // The user switched to a domain, before it is drawn.
  virtual void DomainShown(int /*domain*/) {}
  // The user switched the domain or the time view, after it was drawn.
  virtual void ViewSwitched() {}
};

enum ResponseDomain : int { kFrequencyDomain = 0, kTimeDomain = 1, kOtherDomain = 2 };

class ResponseViewPanel : public QObject {
 public:
  // Graphs "FreqGraph" and "TimeGraph" inside `graph_area`; captions begin with
  // `caption` ("MLS - Frequency Response").
  ResponseViewPanel(MeasurementWindow* window, QWidget* graph_area, ResponseViewSource& source,
                    const QString& caption);

  TAudioGraph* Frequency() const { return freq_; }
  TAudioGraphLin* Time() const { return time_; }
  // The room-parameter table beside the Schroeder decay (after AddTo).
  RoomTableWidget* RoomTable() const { return room_; }
  // Puts the graph area into the window's layout with the room table on its right, shown
  // while the Schroeder decay is.
  void AddTo(QBoxLayout* layout);
  // The graph in view: the time graph while its view is shown, else the frequency graph.
  TAudioGraphBase* GraphInView() const;

  // The buttons of the row: time and frequency domain (in one exclusive group the window
  // may add its own views to), phase and group delay, the four time views.
  void AddButtons(ToolbarRow& row);
  QButtonGroup* DomainGroup() const { return domain_group_; }

  int Domain() const { return domain_; }
  int TimeView() const { return time_view_; }
  int Display() const { return display_; }

  // What the user does with the buttons (also the Analysis menu and named views).
  void FrequencyClick();
  void TimeClick();
  void TimeViewClick(int view);
  void PhaseClick(bool down);
  void GroupDelayClick(bool down);
  // Another view of the window's own replaces both graphs (kOtherDomain) or one of them
  // returns: visibility, buttons and caption follow.
  void ShowDomain(int domain);
  // Shows a named view: "magnitude", "phase", "impulse", "step", "schroeder", "etc".
  bool ShowView(const std::string& name);
  static bool IsViewName(const std::string& name);

  // Redraws from the response and settings of the source. Without automatic scaling the
  // frequency view keeps the scales on show; with it, their spans.
  void RefreshFrequency(bool autoscale);
  void RefreshTime(bool autoscale);
  // The time graph reads the array of its view over the whole response.
  void AttachTimeData();
  // The scales stored for the magnitude (left) and the phase or delay display (right).
  void ShowStoredScales();
  // Phase and group-delay buttons shown in the frequency domain, the time views' in time.
  void UpdateButtons();

  // Main-window operations on the graph in use.
  void MoveCurve(bool up);
  void ShowGraphButtons(bool full);
  void ApplyColors();
  // The view items of the Analysis submenu.
  void AppendCommands(std::vector<AnalysisCommand>& c);

 private:
  void GraphMessage(int message, int wparam);
  void UpdateCaption();
  void SelectDisplay(int display);

  MeasurementWindow* window_;
  QWidget* graph_area_;
  ResponseViewSource& source_;
  QString caption_;
  TAudioGraph* freq_ = nullptr;
  TAudioGraphLin* time_ = nullptr;
  RoomTableWidget* room_ = nullptr;
  QButtonGroup* domain_group_ = nullptr;
  int domain_ = kFrequencyDomain;
  int time_view_ = kViewImpulse;
  int display_ = kDisplayMagnitude;
};

}  // namespace vorn
