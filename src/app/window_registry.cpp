#include "app/window_registry.h"

#include <QFileInfo>
#include <map>

namespace vorn {

namespace {
std::map<Technique, WindowFactory>& Factories() {
  static std::map<Technique, WindowFactory> factories;
  return factories;
}
}  // namespace

void RegisterMeasurementWindow(Technique t, WindowFactory factory) {
  Factories()[t] = std::move(factory);
}

void UnregisterMeasurementWindow(Technique t) {
  Factories().erase(t);
}

const WindowFactory* MeasurementWindowFactory(Technique t) {
  auto it = Factories().find(t);
  return it == Factories().end() ? nullptr : &it->second;
}

QString TechniqueMenuText(Technique t) {
  switch (t) {
    case Technique::Mls:
      return QStringLiteral("MLS");
    case Technique::Waterfall:
      return QStringLiteral("Waterfall");
    case Technique::Fft:
      return QStringLiteral("FFT/RTA");
    case Technique::Sinusoidal:
      return QStringLiteral("Sinusoidal");
    case Technique::MultiMeter:
      return QStringLiteral("Multi Meter");
    case Technique::ThieleSmall:
      return QStringLiteral("T&&S Parameters");
  }
  return {};
}

QString TechniqueHint(Technique t) {
  switch (t) {
    case Technique::Mls:
      return QStringLiteral("MLS Analysis");
    case Technique::Waterfall:
      return QStringLiteral("Waterfall");
    case Technique::Fft:
      return QStringLiteral("FFT/RTA Analysis");
    case Technique::Sinusoidal:
      return QStringLiteral("Sinusoidal Analysis");
    case Technique::MultiMeter:
      return QStringLiteral("Multi-Meter");
    case Technique::ThieleSmall:
      return QStringLiteral("Thiele&Small Parameters");
  }
  return {};
}

QString TechniqueIcon(Technique t) {
  switch (t) {
    case Technique::Mls:
      return QStringLiteral("mls");
    case Technique::Waterfall:
      return QStringLiteral("waterfall");
    case Technique::Fft:
      return QStringLiteral("fft");
    case Technique::Sinusoidal:
      return QStringLiteral("sine");
    case Technique::MultiMeter:
      return QStringLiteral("meter");
    case Technique::ThieleSmall:
      return QStringLiteral("speaker");
  }
  return {};
}

std::optional<Technique> TechniqueForFile(const std::string& path) {
  const QString ext = QFileInfo(QString::fromStdString(path)).suffix().toUpper();
  if (ext == "MLS" || ext == "MLSI") return Technique::Mls;
  if (ext == "SIN" || ext == "SINI" || ext == "FRS" || ext == "IMP") return Technique::Sinusoidal;
  if (ext == "FFT" || ext == "RTA") return Technique::Fft;
  if (ext == "WTF") return Technique::Waterfall;
  if (ext == "SML") return Technique::ThieleSmall;
  if (ext == "MET") return Technique::MultiMeter;
  return std::nullopt;
}

}  // namespace vorn
