// Renders the two graph controls with typical content on the "Default" and the "Printing"
// colour schemes into one PNG, so their looks can be judged without running the program:
//   graph-demo OUT.png
// Top row: a frequency graph with a magnitude curve, a phase curve on the right scale and
// two stored overlays. Bottom row: a time graph with an impulse and its analysis window.

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include "graph/audio_graph.h"
#include "graph/audio_graph_lin.h"
#include "graph/model/colour_scheme.h"
#include "graph/model/scaling.h"

namespace {

using vorn::kCurvePoints;

// A loudspeaker-like response: second-order high-pass at fc_low, first-order low-pass at
// fc_high and a resonance bump, as complex transfer function values.
std::complex<double> Response(double f, double fc_low, double fc_high, double bump_db) {
  const std::complex<double> s(0.0, f);
  const double q = 0.8;
  const std::complex<double> hp = (s * s) / (s * s + s * fc_low / q + fc_low * fc_low);
  const std::complex<double> lp = 1.0 / (1.0 + s / fc_high);
  const double bump = 1.0 + (std::pow(10.0, bump_db / 20.0) - 1.0) *
                                std::exp(-std::pow(std::log(f / 2500.0) / 0.35, 2.0));
  return hp * lp * bump;
}

vorn::TCurveRecord Curve(double fc_low, double fc_high, double bump_db, bool phase) {
  vorn::TCurveRecord r;
  r.FirstX = 10.0f;
  r.LastX = 24000.0f;
  r.XKind = vorn::kXLog;
  r.UnitCode = phase ? vorn::kUnitDegrees : vorn::kUnitDbspl;
  r.Axis = phase ? 1 : 0;
  r.Shown = 1;
  for (int i = 0; i < kCurvePoints; ++i) {
    const double f = vorn::LogPointX(kCurvePoints, r.LastX, r.FirstX, i);
    const std::complex<double> h = Response(f, fc_low, fc_high, bump_db);
    r.Points[i] = phase ? static_cast<float>(std::arg(h) * 180.0 / std::numbers::pi)
                        : static_cast<float>(88.0 + 20.0 * std::log10(std::abs(h)));
  }
  return r;
}

QPixmap FrequencyGraph(QWidget& owner) {
  vorn::TAudioGraph g(&owner);
  g.show();
  g.XMin = g.DefaultXMin = 20.0f;
  g.XMax = g.DefaultXMax = 20000.0f;
  g.LeftLabel = QStringLiteral("dBSPL");
  g.RightLabel = QStringLiteral("Deg");
  g.SetRightAxis(true);
  g.SetRightMin(-180.0f);
  g.SetRightMax(180.0f);
  g.SetLeftMin(50.0f);
  g.SetLeftMax(100.0f);
  // Two earlier measurements stored as overlays 1 and 2.
  g.MainInput = Curve(90.0, 6000.0, 1.5, false);
  g.RedrawCurves();
  g.StoreOverlay(1);
  g.MainInput = Curve(45.0, 12000.0, -2.0, false);
  g.RedrawCurves();
  g.StoreOverlay(2);
  // The phase of the current measurement on the right scale (overlay 3 keeps its axis).
  g.MainInput = Curve(60.0, 9000.0, 3.0, true);
  g.RedrawCurves();
  g.StoreOverlay(3);
  g.MainInput = Curve(60.0, 9000.0, 3.0, false);
  g.RedrawCurves();
  return g.grab();
}

QPixmap TimeGraph(QWidget& owner, const std::vector<float>& impulse) {
  vorn::TAudioGraphLin g(&owner);
  g.show();
  g.SampleData = impulse.data();
  g.SampleCount = static_cast<int>(impulse.size());
  g.DataTime0 = 0.0f;
  g.DataTime1 = static_cast<float>(impulse.size()) / 48.0f;
  g.TimeMin = g.DefaultTimeMin = 0.0f;
  g.TimeMax = g.DefaultTimeMax = 10.0f;
  g.YMin = -1.0f;
  g.YMax = 1.0f;
  g.YSpan = 2.0f;
  g.WindowStart = 40;
  g.WindowStop = 330;
  g.YLabel = QStringLiteral("V");
  g.Redraw();
  return g.grab();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: graph-demo OUT.png\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  // A damped resonance arriving after 1 ms, sampled at 48 kHz.
  std::vector<float> impulse(1024);
  for (std::size_t i = 0; i < impulse.size(); ++i) {
    const double t = (static_cast<double>(i) - 48.0) / 48000.0;
    impulse[i] = t < 0 ? 0.0f
                       : static_cast<float>(0.9 * std::exp(-t * 900.0) *
                                            std::cos(2.0 * std::numbers::pi * 1800.0 * t));
  }

  const int w = 900, h = 460, th = 300;
  QImage out(2 * w, h + th, QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  const std::size_t schemes[2] = {vorn::kSchemeDefault, vorn::kSchemePrinting};
  for (int c = 0; c < 2; ++c) {
    vorn::ApplyColourScheme(vorn::InitialColourSets(), schemes[c]);
    QWidget top, bottom;
    top.resize(w, h);
    bottom.resize(w, th);
    top.show();
    bottom.show();
    p.drawPixmap(c * w, 0, FrequencyGraph(top));
    p.drawPixmap(c * w, h, TimeGraph(bottom, impulse));
  }
  p.end();
  if (!out.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "graph-demo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
