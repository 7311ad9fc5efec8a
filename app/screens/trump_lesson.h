// The one-time lesson on the twelve trumps: a dark cover over the whole
// screen (it takes every touch) with a card that shows the trumps in order.
#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

namespace tolvan {

class TrumpLesson : public QWidget {
 public:
  TrumpLesson(std::function<void()> dismiss, QWidget* parent = nullptr);
  // Weakest to strongest.
  static const QStringList& chips();
  static bool chipIsRed(const QString& chip);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _card;
};

}  // namespace tolvan
