#pragma once
// TExportForm: the export dialog of the main window, for text (Export Data) and pictures
// (Export Graphics), and the choices it keeps between uses for the whole run.

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace vorn {

// Kept for the whole run, whichever window asks.
struct ExportChoices {
  int text_item = 0;
  int points = 0;      // 0 = 256 ... 3 = 2048 points
  int per_octave = 0;  // 0 = 48 ... 3 = 384 points per octave (FRD, ZMA)
  bool as_displayed = false;
  int format = 0;  // PictureFormat
  bool black_and_white = false;
};
ExportChoices& LastExportChoices();

class TExportForm : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Text, Picture };
  // Text mode: `items` are the window's export items, item 0 selected, the point counts
  // shown (while the first item is chosen) only when `point_counts`. Picture mode: the
  // formats with the last one selected, black and white shown while BMP is chosen.
  // `per_octave_items` marks the items that take a density and "as displayed" (FRD, ZMA).
  TExportForm(QWidget* parent, const QString& caption, Mode mode,
              const std::vector<std::string>& items, bool point_counts,
              std::vector<bool> per_octave_items = {});

  // Points per octave of choice `index` of PerOctaveCB.
  static int PointsPerOctave(int index);

  QComboBox* DataCB = nullptr;
  QComboBox* OctaveCB = nullptr;
  QComboBox* PerOctaveCB = nullptr;
  QCheckBox* DisplayedCB = nullptr;
  QCheckBox* BWCB = nullptr;
  QPushButton* ExportButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void accept() override;

 private:
  void UpdateVisibility();
  Mode mode_;
  bool point_counts_;
  std::vector<bool> per_octave_items_;
};

}  // namespace vorn
