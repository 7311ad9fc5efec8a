// The game screen's Suggest button (and its H key): asks the hint service
// about the question the person faces and marks the answer, a ring around the
// card to play, the cards to put back, or the widow panel's Take or Refuse
// button, until that question is answered.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QPushButton>

#include "game/hint_service.h"

namespace tolvan {

class Tolvan;
class HintMark;

class HintButton : public QPushButton {
 public:
  explicit HintButton(QWidget* parent);
  void retitle();
  // Without room for its word, the button is a round icon like the corner buttons.
  void setCompact(bool compact);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool _compact = false;
};

class HintControl : public QObject {
 public:
  struct Hooks {
    std::function<Tolvan*()> game;
    std::function<std::shared_ptr<NeuralService>()> matchWorker;  // the Master match's worker, if any
    std::function<void()> used;  // the person asked for a hint in this match
  };
  HintControl(QWidget* page, Hooks hooks, AssetReader readModels);
  ~HintControl() override;

  // Places the button at the top, its right edge at `freeTo`, compact where
  // the room right of `freeFrom` (the scorepad's right edge) is short; hides it where no question is open, while covered, or with
  // the setting off; drops the marks of an answered question.
  void rebuild(bool covered, int freeFrom, int freeTo);
  void suggest();

  HintButton* button() const { return _button; }
  // The answer marked now, if any.
  const std::optional<Hint>& shown() const { return _shown; }
  bool thinking() const { return _thinking; }

 private:
  bool _questionOpen() const;
  void _show(Hint hint);
  void _clear();

  QWidget* _page;
  Hooks _hooks;
  HintService _service;
  HintButton* _button;
  std::optional<Hint> _shown;
  int _shownSerial = -1;
  bool _thinking = false;
  std::vector<QPointer<HintMark>> _cardMarks;
  QPointer<QWidget> _buttonMark;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tolvan
