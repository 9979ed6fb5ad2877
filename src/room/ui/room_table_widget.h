#pragma once
// The room-parameter table shown beside a Schroeder decay: EDT, T20, T30, C50, C80, D50 and
// Ts per octave band and for the whole band, computed from the impulse response on show,
// with a button that exports the table as text or CSV (by the name's extension).

#include <QWidget>
#include <span>
#include <vector>

#include "room/room_parameters.h"

class QBoxLayout;
class QPushButton;
class QTableWidget;

namespace vorn {

class RoomTableWidget : public QWidget {
  Q_OBJECT
 public:
  explicit RoomTableWidget(QWidget* parent = nullptr);

  // Shown or hidden with the decay view; when shown, the table is computed for `samples`.
  void Follow(bool shown, std::span<const float> samples, double rate);
  const RoomParameters& Parameters() const { return params_; }
  // Asks for a file name and writes the table there (errors shown as "ERROR").
  void ExportClick();

  QTableWidget* Table() const { return table_; }

 private:
  void ShowParameters(const RoomParameters& p);

  QTableWidget* table_ = nullptr;
  QPushButton* export_ = nullptr;
  RoomParameters params_;
  std::vector<float> shown_samples_;  // the response the table was computed for
  double shown_rate_ = 0;
};

// Puts `graphs` (the window's graph area) into `layout` with a hidden table on its right
// and returns the table.
RoomTableWidget* PlaceBesideGraphs(QBoxLayout* layout, QWidget* graphs);

}  // namespace vorn
