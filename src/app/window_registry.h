#pragma once
// Which measurement windows this program has. Each technique whose window is built
// registers a factory; the main window enables its entries only for registered ones, so
// items of techniques not yet available are shown but disabled.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "files/window_messages.h"

namespace vorn {

// Creates the window's widget; the widget must also implement MeasurementWindow.
using WindowFactory = std::function<QWidget*()>;

void RegisterMeasurementWindow(Technique t, WindowFactory factory);
void UnregisterMeasurementWindow(Technique t);
const WindowFactory* MeasurementWindowFactory(Technique t);

// The menu text of a technique ("MLS", "FFT/RTA", ...), its toolbar hint and the short
// name of its icon.
QString TechniqueMenuText(Technique t);
QString TechniqueHint(Technique t);
QString TechniqueIcon(Technique t);
constexpr Technique kAllTechniques[] = {Technique::Mls,        Technique::Waterfall,
                                        Technique::Fft,        Technique::Sinusoidal,
                                        Technique::MultiMeter, Technique::ThieleSmall};

// The window that opens a file, chosen by its extension in any case (".Mls" is MLS);
// nothing for extensions no window reads.
std::optional<Technique> TechniqueForFile(const std::string& path);

}  // namespace vorn
