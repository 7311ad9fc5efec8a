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
  // Weakest to strongest, with the court letters of the deck drawn for the
  // language ("ru": В, Д, К and Т for the ace; English J, Q, K, A otherwise).
  static QStringList chips(const QString& language = "en");
  static bool chipIsRed(const QString& chip);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _card;
};

}  // namespace tolvan
