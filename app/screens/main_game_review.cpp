// The game screen's look back at a scored round: it keeps each round played
// on it (the deal and every decision) and opens the review over the table.
#include <QTimer>

#include "game/tolvan.h"
#include "screens/main_game_page.h"
#include "screens/round_review.h"
#include "screens/score_sheet.h"

namespace tolvan {

// Called while the round is scored, before its result shows: the engine still
// holds every decision of the round then.
void MainGamePage::_keepRound(int round) {
  if (!_game) return;
  if (std::optional<PlayedRound> played = _game->roundInPlay()) {
    _played[round] = std::move(*played);
    _lastScored = round;
  }
}

void MainGamePage::showReview(int index) {
  if (_review || !reviewable(index)) return;
  if (_sheet) {
    _sheet->hide();
    _sheet->deleteLater();
    _sheet = nullptr;
  }
  RoundReviewOptions options;
  options.names = _names;
  options.round = _played.at(index);
  options.roundNumber = index + 1;
  options.close = [this] { QTimer::singleShot(0, this, [this] { _closeReview(); }); };
  _review = new RoundReview(std::move(options), this);
  _review->setGeometry(0, 0, width(), height());
  _review->show();
  _review->raise();
  _review->setFocus(Qt::OtherFocusReason);
  rebuild();
}

void MainGamePage::_closeReview() {
  if (!_review) return;
  _review->hide();
  _review->deleteLater();
  _review = nullptr;
  _giveKeysBack(true);
}

}  // namespace tolvan
