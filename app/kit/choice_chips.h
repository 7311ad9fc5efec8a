// ChoiceChips: a wrapping row of rounded chips of which one is selected; a tap
// selects a chip and reports its index.
#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

namespace tolvan {

class ChoiceChips : public QWidget {
  Q_OBJECT
 public:
  ChoiceChips(QStringList labels, int selected, std::function<void(int)> onChosen, QWidget* parent = nullptr);
  int selected() const { return _selected; }
  void setSelected(int index);
  void setLabels(const QStringList& labels);
  // Where chip index lies (tests tap it).
  QRect chipRect(int index) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Left and right choose the neighbouring chip.
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<QRect> _layout(int width) const;
  QStringList _labels;
  int _selected;
  std::function<void(int)> _onChosen;
};

}  // namespace tolvan
