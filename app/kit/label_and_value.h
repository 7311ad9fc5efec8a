// LabelAndValue: a layout of two children, label and value, on one line when
// they fit (label at the start edge, value at the end edge), else the value
// 6 px under the label. Follows the reading direction.
#pragma once

#include <QLayout>

namespace tolvan {

class LabelAndValue : public QLayout {
  Q_OBJECT
 public:
  static constexpr int kSpacing = 12;
  static constexpr int kRunSpacing = 6;

  LabelAndValue(QWidget* label, QWidget* value, QWidget* parent = nullptr);
  ~LabelAndValue() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

  // Whether the two share one line at width (the width inside the margins).
  bool fitsOneLine(int width) const;

 private:
  QSize _childSize(int index, int maxWidth) const;
  QList<QLayoutItem*> _items;
};

}  // namespace tolvan
