// Drives the real game screen offscreen the way a person would: waits for the
// next question, taps cards on the table and presses the panels' buttons. The
// buttons' guard delay is passed on the UI executor's clock, not by sleeping.
#pragma once

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "core/game_settings.h"
#include "core/qt_executor.h"
#include "game/saved_game.h"
#include "rules/deck.h"
#include "rules/widow.h"
#include "game/table_view.h"
#include "game/tolvan.h"
#include "screens/main_game_page.h"
#include "screens/prompt_overlay.h"
#include "wait_for.h"

namespace tolvan::testing {

// The first seed from start whose first deal gives the person the widow.
inline std::int64_t seedWithWidowForPerson(std::int64_t start) {
  for (std::int64_t seed = start;; ++seed) {
    PascalRandom random(seed);
    const Deal deal = Deal::next(random);
    if (Widow::owner(deal.hands, deal.widow) == 0) return seed;
  }
}

// No animation, no sound, no notices to tap away and no trump lesson: a match
// runs as fast as its questions are answered.
inline void playAtFullSpeed() {
  GameSettings& s = GameSettings::instance();
  s.setAnimationSpeed(AnimationSpeed::instant);
  s.setTapToClear(false);
  s.setSoundOn(false);
  s.setTutorialMode(false);
}

// A new match with a fixed seed, in the form the screen resumes from.
inline SavedGame freshMatch(std::int64_t seed, const GameRules& rules) {
  return SavedGame{MatchSave{MatchSnapshot{seed, 0, {0, 0, 0}, rules}, {}}, GameSettings::instance().aiDifficulty()};
}

// The game screen shown offscreen at a size, on a save or a fresh match.
inline std::unique_ptr<MainGamePage> openGamePage(std::optional<SavedGame> save, QSize size = QSize(1280, 720)) {
  auto page = std::make_unique<MainGamePage>(save);
  page->resize(size);
  page->show();
  return page;
}

inline QWidget* button(QWidget& root, const QString& name) {
  for (QWidget* b : root.findChildren<QWidget*>(name)) {
    if (b->isVisible()) return b;
  }
  return nullptr;
}

inline bool press(QWidget& root, const QString& name) {
  QWidget* b = button(root, name);
  if (!b) return false;
  uiExecutor().advanceClock(600);
  QTest::mouseClick(b, Qt::LeftButton);
  return true;
}

// A point on the card that no neighbour covers: its left strip, or anywhere
// on the last card of the hand.
inline QPoint tapPoint(const CardTable& table, const CardComponent& card) {
  const double s = table.scale();
  return QPoint(static_cast<int>(card.x() + 10 * s), static_cast<int>(card.layoutY() + 60 * s));
}

inline void tapCard(auto& page, Card card) {
  const CardComponent* c = page.game()->table()->componentFor(card);
  const QPoint at = page.view()->mapFromScene(QPointF(tapPoint(*page.game()->table(), *c)));
  QTest::mouseClick(page.view()->viewport(), Qt::LeftButton, {}, at);
}

// The person's cards in hand, in table order.
inline std::vector<Card> userHand(const Tolvan& game) {
  std::vector<std::pair<int, Card>> cards;
  for (CardComponent* c : game.table()->cards()) {
    if (c->seat == 0) cards.emplace_back(c->order, c->card);
  }
  std::sort(cards.begin(), cards.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Card> out;
  for (auto& [order, card] : cards) out.push_back(card);
  return out;
}

inline std::vector<Card> legalCards(const Tolvan& game) {
  std::vector<Card> out;
  for (Card c : userHand(game)) {
    if (game.table()->isLegal(c)) out.push_back(c);
  }
  return out;
}

// What the person is being asked now, if anything.
enum class Question { none, widow, discard, play, acknowledge, roundResult, gameOver };

inline Question currentQuestion(auto& page) {
  Tolvan* game = page.game();
  if (!game || !game->loaded()) return Question::none;
  if (game->result()) return button(page, "rematch") ? Question::gameOver : Question::none;
  if (game->playQuestionPending()) return Question::play;
  const auto& prompt = game->prompt();
  if (!prompt || prompt->answered()) return Question::none;
  switch (prompt->kind()) {
    case PromptKind::takeWidow:
      return button(page, "widowTake") ? Question::widow : Question::none;
    case PromptKind::discard:
      return page.overlay()->panel() ? Question::discard : Question::none;
    case PromptKind::acknowledge:
      return button(page, "acknowledgeOk") ? Question::acknowledge : Question::none;
    case PromptKind::roundResult:
      return button(page, "roundResultOk") ? Question::roundResult : Question::none;
  }
  return Question::none;
}

inline Question nextQuestion(auto& page, int limitMs = 10000) {
  Question q = Question::none;
  waitFor(
      [&] {
        QCoreApplication::processEvents();
        q = currentQuestion(page);
        return q != Question::none;
      },
      limitMs);
  return q;
}

// Answers one question the way a person would: takes the widow, puts back the
// first cards of the hand, plays the first legal card, dismisses notices.
inline void answer(auto& page, Question q) {
  Tolvan& game = *page.game();
  switch (q) {
    case Question::widow:
      press(page, "widowTake");
      break;
    case Question::discard:
      if (static_cast<int>(game.discardPicks().size()) < game.rules().widowSize) {
        const auto hand = userHand(game);
        tapCard(page, hand.front());
      } else {
        press(page, "discardOk");
      }
      break;
    case Question::play:
      tapCard(page, legalCards(game).front());
      break;
    case Question::acknowledge:
      press(page, "acknowledgeOk");
      break;
    case Question::roundResult:
      press(page, "roundResultOk");
      break;
    case Question::none:
    case Question::gameOver:
      break;
  }
  QCoreApplication::processEvents();
}

}  // namespace tolvan::testing
