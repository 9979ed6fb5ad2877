#pragma once
// The 16 x 16 display box of one overlay: filled with the overlay's colour, ticked when the
// overlay is displayed.

#include <QAbstractButton>
#include <QColor>

namespace vorn {

class TOverlayBox : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TOverlayBox(QWidget* parent);
  void SetColours(const QColor& fill, const QColor& border);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor fill_ = Qt::red, border_ = Qt::gray;
};

}  // namespace vorn
