#pragma once
// What every technique window does with its own widget and with the main window.

#include <QString>
#include <string>

class QVBoxLayout;
class QWidget;

namespace vorn {

// Names the window, lets it delete itself when closed, gives it the smallest usable size
// and a margin-free vertical layout (toolbar, graphs, status bar) which it returns.
QVBoxLayout* PrepareTechniqueWindow(QWidget* window, const QString& name);

// The main window's services as a technique window uses them. Without a main window (a
// window tested on its own) nothing is sent and every switch reads off.
void SendToMainWindow(int message, int wparam = 0);
void ShowMainProgress(int percent, const std::string& title);
bool MainPromptOnPlay();
bool MainAutoscaleOn();
bool MainAutorangeOn();

}  // namespace vorn
