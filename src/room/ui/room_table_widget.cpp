/*
 * Shows the room parameters of the response on show as a read-only Qt table with an export button.
 * Follow computes the parameters only when the samples or the rate differ from the ones last
 * shown, keeping its own copy of them for that comparison. ShowParameters rebuilds every cell from
 * RoomTable and sizes the table to fit, since it never scrolls. The export writes params_, the
 * parameters last shown, not a fresh computation.
 */
#include "room/ui/room_table_widget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "files/user_dialogs.h"
#include "room/room_table.h"
#include "ui/file_errors.h"

namespace vorn {

RoomTableWidget::RoomTableWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("RoomParameters");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  table_ = new QTableWidget(this);
  table_->setObjectName("RoomTable");
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(table_);
  export_ = new QPushButton("Export Table...", this);
  export_->setObjectName("RoomExportButton");
  connect(export_, &QPushButton::clicked, this, [this] { ExportClick(); });
  layout->addWidget(export_);
  layout->addStretch(1);
  // Empty parameters give a table with only the header row, which leaves the export disabled until
  // a response is followed.
  ShowParameters(RoomParameters{});
}

void RoomTableWidget::Follow(bool shown, std::span<const float> samples, double rate) {
  // Visibility is set before the early return, so hiding the widget never triggers a
  // recomputation.
  setVisible(shown);
  // The same response again (a redraw, a scale change) keeps the table it has.
  if (!shown || (rate == shown_rate_ && std::equal(samples.begin(), samples.end(),
                                                   shown_samples_.begin(), shown_samples_.end())))
    return;
  // The span does not own its samples, so a copy is kept for the next call's comparison.
  shown_samples_.assign(samples.begin(), samples.end());
  shown_rate_ = rate;
  ShowParameters(ComputeRoomParameters(samples, rate));
}

void RoomTableWidget::ShowParameters(const RoomParameters& p) {
  params_ = p;
  const TextTable t = RoomTable(p);
  // Row 0 of the TextTable is the header; RoomTable always adds it, so t.rows[0] exists even with
  // no bands.
  const int rows = static_cast<int>(t.rows.size()) - 1;
  const int columns = static_cast<int>(t.rows[0].size());
  table_->setRowCount(rows);
  table_->setColumnCount(columns);
  for (int c = 0; c < columns; ++c)
    table_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdString(t.rows[0][c])));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(t.rows[r + 1][c]));
      item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                    : Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(r, c, item);
    }
  // With no bands, rows is 0 and there is nothing to export.
  export_->setEnabled(rows > 0);
  // The whole table in view, without scrolling.
  table_->resizeColumnsToContents();
  table_->resizeRowsToContents();
  int width = 2 * table_->frameWidth(), height = 2 * table_->frameWidth();
  for (int c = 0; c < columns; ++c) width += table_->columnWidth(c);
  for (int r = 0; r < rows; ++r) height += table_->rowHeight(r);
  // With both scroll bars off, the fixed size is the frame on both sides plus every column width,
  // and every row height plus the header's height, so no cell is cut off.
  table_->setFixedSize(width, height + table_->horizontalHeader()->sizeHint().height());
}

RoomTableWidget* PlaceBesideGraphs(QBoxLayout* layout, QWidget* graphs) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(graphs, 1);
  // The table shares the graphs' parent and stays hidden until Follow is called with `shown` true.
  auto* table = new RoomTableWidget(graphs->parentWidget());
  table->hide();
  row->addWidget(table);
  layout->addLayout(row, 1);
  return table;
}

void RoomTableWidget::ExportClick() {
  FileDialogRequest r;
  r.save = true;
  r.title = "Export Room Parameters";
  r.filter = "Text files (*.txt);;CSV files (*.csv)";
  r.default_ext = "txt";
  const auto path = Dialogs().FileName(r);
  if (!path) return;
  // The export runs inside ShowingFileErrors so that a FileError from the write is shown rather
  // than propagated.
  ShowingFileErrors([&] { ExportRoomTable(params_, *path); });
}

}  // namespace vorn
