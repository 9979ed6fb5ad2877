#pragma once
// Export Data as a user drives it in the window-program tests, and the curve values an
// exported file is compared with.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/export_form.h"
#include "app/main_form.h"
#include "files/user_dialogs.h"
#include "graph/model/curve_record.h"

namespace vorn::test {

// File > Export Data with item `item` of the dialog chosen and `path` given to Save As.
inline void ExportDataItem(TMainForm& form, RecordingDialogs& dialogs, int item,
                           const std::filesystem::path& path) {
  dialogs.QueueFileName(path.string());
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* f = qobject_cast<TExportForm*>(QApplication::activeModalWidget());
    ASSERT_NE(f, nullptr);
    seen = true;
    f->DataCB->setCurrentIndex(item);
    f->ExportButton->click();
  });
  form.Action("export_data")->trigger();
  EXPECT_TRUE(seen);
}

// A logarithmic-frequency curve between its points, straight over log frequency.
inline double CurveBetweenPoints(const TCurveRecord& c, double f) {
  const double x = 2048.0 * std::log(f / c.FirstX) / std::log(double(c.LastX) / c.FirstX);
  const int i = std::clamp(static_cast<int>(x), 0, kCurvePoints - 2);
  return c.Points[i] + (x - i) * (c.Points[i + 1] - c.Points[i]);
}

}  // namespace vorn::test
