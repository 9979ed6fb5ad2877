#pragma once
// A titled frame around a few controls set in a row or a column, as the settings dialogs
// group their radio buttons and check boxes.

#include <QString>
#include <initializer_list>

class QGroupBox;
class QWidget;

namespace vorn {

enum class GroupLayout { Row, Column };

QGroupBox* MakeGroupBox(const QString& title, GroupLayout layout,
                        std::initializer_list<QWidget*> items, QWidget* parent);

}  // namespace vorn
