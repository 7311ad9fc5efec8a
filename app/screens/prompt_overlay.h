// The panel for whatever the person is being asked: the widow panel, the
// discard bar, the acknowledge button, the round result and the game-over
// panel. The overlay is exactly as big as its panel; the screen places it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QStringList>
#include <QWidget>

#include "game/prompts.h"

namespace tolvan {

struct PromptOverlayState {
  std::shared_ptr<PromptBase> prompt;
  std::function<double(PromptAnchor)> anchorY;
  QStringList names;
  int picked = 0;
  int toPutBack = 3;
  std::function<void()> confirmDiscard;
  std::function<void()> toMenu;
  std::function<void()> rematch;
  std::function<void()> showSheet;  // the match's score sheet; none where there is no sheet
  std::function<void()> saveRecord; // the match record to a file; none where there is none
  std::function<void()> review;     // the round just scored with all cards open; none where it cannot be
  std::function<void()> playAgain;  // the same deal again as practice; none where it cannot be
  std::optional<MatchResult> result;
  int viewerSeat = 0;
};

class PromptOverlay : public QWidget {
 public:
  explicit PromptOverlay(QWidget* parent);
  // Rebuilds the panel when what it shows changed, and places it in a screen of that size.
  void rebuild(const PromptOverlayState& state, QSize screen);
  QWidget* panel() const { return _panel; }

 private:
  QWidget* _build(const PromptOverlayState& state);
  QWidget* _widowPanel(std::shared_ptr<TakeWidowPrompt> prompt);
  QWidget* _discardBar(const PromptOverlayState& state);
  QWidget* _acknowledge(std::shared_ptr<AcknowledgePrompt> prompt);
  QWidget* _roundResult(const PromptOverlayState& state, std::shared_ptr<RoundResultPrompt> prompt);
  QWidget* _gameOver(const PromptOverlayState& state);
  void _parkKeyboard();

  QWidget* _panel = nullptr;
  const void* _shownPrompt = nullptr;
  int _shownPicked = -1;
  bool _shownResult = false;
  QString _shownLanguage;
};

}  // namespace tolvan
