#include "app/export_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "graph/model/print_page.h"

namespace vorn {

ExportChoices& LastExportChoices() {
  static ExportChoices choices;
  return choices;
}

TExportForm::TExportForm(QWidget* parent, const QString& caption, Mode mode,
                         const std::vector<std::string>& items, bool point_counts)
    : QDialog(parent), mode_(mode), point_counts_(point_counts) {
  setObjectName("TExportForm");
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  DataCB = new QComboBox(this);
  DataCB->setObjectName("DataCB");
  OctaveCB = new QComboBox(this);
  OctaveCB->setObjectName("OctaveCB");
  OctaveCB->addItems({"256 pts.", "512 pts.", "1024 pts.", "2048 pts. (max)"});
  BWCB = new QCheckBox("Black&&White", this);
  BWCB->setObjectName("BWCB");
  const ExportChoices& last = LastExportChoices();
  if (mode == Mode::Text) {
    for (const std::string& item : items) DataCB->addItem(QString::fromStdString(item));
    DataCB->setCurrentIndex(0);
    OctaveCB->setCurrentIndex(last.points);
  } else {
    for (int f = 0; f < kPictureFormatCount; ++f)
      DataCB->addItem(FormatInfo(static_cast<PictureFormat>(f)).item);
    DataCB->setCurrentIndex(last.format);
    BWCB->setChecked(last.black_and_white);
  }
  layout->addWidget(DataCB);
  layout->addWidget(OctaveCB);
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

void TExportForm::UpdateVisibility() {
  const bool text = mode_ == Mode::Text;
  OctaveCB->setVisible(text && point_counts_ && DataCB->currentIndex() == 0);
  BWCB->setVisible(!text && DataCB->currentIndex() == static_cast<int>(PictureFormat::Bmp));
}

void TExportForm::accept() {
  ExportChoices& last = LastExportChoices();
  if (mode_ == Mode::Text) {
    last.text_item = DataCB->currentIndex();
    last.points = OctaveCB->currentIndex();
  } else {
    last.format = DataCB->currentIndex();
    last.black_and_white = BWCB->isChecked();
  }
  QDialog::accept();
}

}  // namespace vorn
