/*
 * One dialog serves both text export and picture export. The mode decides what DataCB lists and
 * which remembered choices preset the controls. UpdateVisibility shows only the controls that
 * apply to the current item, and it runs again on every DataCB change. accept copies the controls
 * back into the run-wide LastExportChoices so the next form starts from them, while Cancel leaves
 * those choices untouched.
 */
#include "app/export_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "graph/model/print_page.h"

namespace vorn {

// A function-local static, created on the first call and shared by every form in the run.
ExportChoices& LastExportChoices() {
  static ExportChoices choices;
  return choices;
}

TExportForm::TExportForm(QWidget* parent, const QString& caption, Mode mode,
                         const std::vector<std::string>& items, bool point_counts,
                         std::vector<bool> per_octave_items)
    : QDialog(parent),
      mode_(mode),
      point_counts_(point_counts),
      per_octave_items_(std::move(per_octave_items)) {
  setObjectName("TExportForm");
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  DataCB = new QComboBox(this);
  DataCB->setObjectName("DataCB");
  OctaveCB = new QComboBox(this);
  OctaveCB->setObjectName("OctaveCB");
  OctaveCB->addItems({"256 pts.", "512 pts.", "1024 pts.", "2048 pts. (max)"});
  PerOctaveCB = new QComboBox(this);
  PerOctaveCB->setObjectName("PerOctaveCB");
  for (int i = 0; i < 4; ++i)
    PerOctaveCB->addItem(QString("%1 pts./octave").arg(PointsPerOctave(i)));
  DisplayedCB = new QCheckBox("As displayed (smoothed)", this);
  DisplayedCB->setObjectName("DisplayedCB");
  BWCB = new QCheckBox("Black&&White", this);
  BWCB->setObjectName("BWCB");
  const ExportChoices& last = LastExportChoices();
  if (mode == Mode::Text) {
    for (const std::string& item : items) DataCB->addItem(QString::fromStdString(item));
    // The text item always starts at the first entry, whatever was chosen last.
    DataCB->setCurrentIndex(0);
    // These indexes select among the fixed four-entry point and density combos.
    OctaveCB->setCurrentIndex(last.points);
    PerOctaveCB->setCurrentIndex(last.per_octave);
    DisplayedCB->setChecked(last.as_displayed);
  } else {
    for (int f = 0; f < kPictureFormatCount; ++f)
      DataCB->addItem(FormatInfo(static_cast<PictureFormat>(f)).item);
    DataCB->setCurrentIndex(last.format);
    BWCB->setChecked(last.black_and_white);
  }
  layout->addWidget(DataCB);
  layout->addWidget(OctaveCB);
  layout->addWidget(PerOctaveCB);
  layout->addWidget(DisplayedCB);
  layout->addWidget(BWCB);
  auto* buttons = new QHBoxLayout;
  ExportButton = new QPushButton("&Export", this);
  ExportButton->setObjectName("ExportButton");
  ExportButton->setDefault(true);
  CancelButton = new QPushButton("&Cancel", this);
  CancelButton->setObjectName("CancelButton");
  buttons->addWidget(ExportButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(ExportButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(DataCB, &QComboBox::currentIndexChanged, this, [this] { UpdateVisibility(); });
  UpdateVisibility();
}

int TExportForm::PointsPerOctave(int index) {
  // 48 is shifted left by the index, so 0 gives 48, 1 gives 96, 2 gives 192 and 3 gives 384.
  // Indexes out of range are clamped, so -1 gives 48 and 7 gives 384.
  return 48 << std::clamp(index, 0, 3);
}

void TExportForm::UpdateVisibility() {
  const bool text = mode_ == Mode::Text;
  const int item = DataCB->currentIndex();
  OctaveCB->setVisible(text && point_counts_ && item == 0);
  // Items past the end of per_octave_items_ get no density controls, and with the default empty
  // vector that means none do. Index -1, when DataCB is empty, fails the check as well.
  const bool density = text && item >= 0 && item < static_cast<int>(per_octave_items_.size()) &&
                       per_octave_items_[static_cast<std::size_t>(item)];
  PerOctaveCB->setVisible(density);
  DisplayedCB->setVisible(density);
  // The picture index is compared with the PictureFormat value, which holds because the
  // constructor adds the formats in enum order.
  BWCB->setVisible(!text && DataCB->currentIndex() == static_cast<int>(PictureFormat::Bmp));
}

// Runs for the Export button. It stores the values of hidden controls too, so they come back as
// they were left.
void TExportForm::accept() {
  ExportChoices& last = LastExportChoices();
  if (mode_ == Mode::Text) {
    last.text_item = DataCB->currentIndex();
    last.points = OctaveCB->currentIndex();
    last.per_octave = PerOctaveCB->currentIndex();
    last.as_displayed = DisplayedCB->isChecked();
  } else {
    last.format = DataCB->currentIndex();
    last.black_and_white = BWCB->isChecked();
  }
  QDialog::accept();
}

}  // namespace vorn
