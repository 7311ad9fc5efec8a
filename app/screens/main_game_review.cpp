// The game screen's look back at a scored round: it keeps each round played
// on it (the deal and every decision), opens the review over the table, and
// plays a round's cards again as practice while the match waits.
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "core/qt_executor.h"
#include "core/texts.h"
#include "game/master_service.h"
#include "game/table_view.h"
#include "game/tolvan.h"
#include "kit/buttons.h"
#include "kit/game_panel.h"
#include "screens/game_buttons.h"
#include "screens/table_chrome.h"
#include "screens/main_game_page.h"
#include "screens/round_review.h"
#include "screens/score_sheet.h"
#include "screens/scorepad.h"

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
  if (!practicing()) {
    options.playAgain = [this, index] { QTimer::singleShot(0, this, [this, index] { playAgain(index); }); };
  }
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

// The practice round is a game object of its own over the same table view:
// it deals the round's cards every round, stores nothing and reports no
// round to the statistics; the match's game object waits untouched.
void MainGamePage::playAgain(int index) {
  if (practicing() || !_game || !reviewable(index)) return;
  if (_review) _closeReview();
  const Deal deal = _played.at(index).deal;
  TolvanOptions options;
  options.dealtUnder = _dealtUnder;
  options.seed = *_seed;
  options.narrator = &_narrator;
  if (usesNeural(_dealtUnder) && _neural) options.neuralSeatFactory = masterSeatFactory(_neural, *_seed);
  options.onChanged = [this, alive = _alive] {
    if (*alive) _queueRebuild();
  };
  options.names = _names;
  options.rules = _dealtRules;
  options.dealer = [deal](int) { return deal; };
  _view->setGame(nullptr);
  _parkedMatch = std::move(_game);
  _game = std::make_unique<Tolvan>(std::move(options), uiExecutor());
  tellTable(_game.get(), *_view);
  _view->setGame(_game.get());

  auto* bar = new GamePanel(this);
  bar->setObjectName("practiceBar");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(14, 6, 8, 6);
  row->setSpacing(12);
  auto* label = new QLabel(S::of().practiceLabel(), bar);
  label->setFont(titleFont(15));
  label->setStyleSheet("color: #E0A868; background: transparent;");
  row->addWidget(label);
  auto* back = new DialogButton(S::of().practiceBack(), [this] { QTimer::singleShot(0, this, [this] { leavePractice(); }); }, bar);
  back->setObjectName("practiceBack");
  back->setMinimumWidth(150);
  row->addWidget(back);
  _practiceBar = bar;
  bar->show();
  _giveKeysBack(true);
}

void MainGamePage::leavePractice() {
  if (!practicing()) return;
  _game->abandon();
  _view->setGame(nullptr);
  _game = std::move(_parkedMatch);
  tellTable(_game.get(), *_view);
  _view->setGame(_game.get());
  delete _practiceBar;
  _practiceBar = nullptr;
  _giveKeysBack(true);
}

// In the scorepad's place: the practice's marks are not the match's.
void MainGamePage::_placePracticeBar() {
  if (!_practiceBar) return;
  _scorepad->hide();
  _practiceBar->adjustSize();
  _practiceBar->move((width() - _practiceBar->width()) / 2, 12);
  _practiceBar->raise();
}

}  // namespace tolvan
