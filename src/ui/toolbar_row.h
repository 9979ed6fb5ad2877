#pragma once
// ToolbarRow: the row of controls along the top of a technique window. It makes the bar
// widget (named for tests and for disabling it as a whole) and fills it left to right with
// raised tool buttons carrying the technique's icons, sunken separators and drop-down
// lists; Finish() pushes the controls to the left. The widgets belong to the bar.

#include <QString>
#include <span>

class QComboBox;
class QHBoxLayout;
class QToolButton;
class QWidget;

namespace vorn {

class ToolbarRow {
 public:
  // A bar named `bar_name` inside `parent`; button icons come from the technique folder
  // `icon_folder` (see TechniqueIcon), whose resources `init_icons` registers (once in the
  // program's run, before the first bar of that folder).
  ToolbarRow(QWidget* parent, const QString& bar_name, const QString& icon_folder,
             void (*init_icons)() = nullptr);

  QWidget* Bar() const { return bar_; }

  // A tool button with object name, tooltip, icon and whether it stays down when clicked.
  QToolButton* Button(const QString& name, const QString& hint, const QString& icon,
                      bool checkable);
  // A vertical sunken line between groups of controls.
  void Separator();
  // A drop-down list of fixed items that fits its longest item.
  QComboBox* Combo(const QString& name, const QString& hint, std::span<const char* const> items);
  // Any other control, next in the row.
  void Add(QWidget* w);
  // The controls keep to the left; the rest of the row stays empty.
  void Finish();

 private:
  QWidget* bar_;
  QHBoxLayout* row_;
  QString icon_folder_;
};

}  // namespace vorn
