/*
 * Carries settings and layout from the screens into the game object and its view, and game state
 * back out to the prompt overlay. tellTable() passes on the settings, layOutTable() places view
 * and scorepad for a screen size, and promptStateOf() collects what the overlay shows.
 * followPanelFocus() compares the visible panel and question number with those last seen and moves
 * the focus only when one has changed.
 */
#include "screens/table_chrome.h"

#include <algorithm>

#include "core/game_settings.h"
#include "core/texts.h"
#include "game/table_view.h"
#include "game/tolvan.h"
#include "kit/buttons.h"
#include "kit/focus_ring.h"
#include "screens/scorepad.h"

namespace tolvan {

void tellTable(Tolvan* game, TableView& view) {
  const GameSettings& settings = GameSettings::instance();
  view.setFelt(settings.tableLook());
  if (!game) return;
  game->setPace(settings.pace());
  game->setLook(settings.tableLook());
  game->setControls(settings.playControls());
  // Only the language part of the locale name is passed on: "ru_RU" becomes "ru".
  game->setLanguage(settings.effectiveLocale().name().left(2));
}

void layOutTable(Tolvan& game, TableView& view, TolvanScorepad& scorepad, QSize screen, double chromeWidth) {
  const int W = screen.width(), H = screen.height();
  view.setGeometry(0, 0, W, H);
  if (view.transform().m11() != game.zoom()) view.setTransform(QTransform::fromScale(game.zoom(), game.zoom()));
  // Room beside the corner buttons (12 margin, 48 button, 8 gap) on either side.
  const double room = W - 2 * (12 + 48 + 8);
  // A 360 px screen leaves 224 px and the pad takes it all; 300 px leaves 164, raised to 174; 800
  // px leaves 664, cut to 252.
  const int padWidth = static_cast<int>(std::clamp(room, 174.0, 252.0));
  const bool compact = TolvanScorepad::compactFor(QSizeF(W, H), room);
  // The added 12 is the pad's distance from the top, as in the move below: the game keeps 68 or
  // 128 px clear.
  const int band = (compact ? 56 : 116) + 12;
  game.setSafeInsets({});
  game.setChromeWidth(chromeWidth);
  game.setTopBand(QSizeF(padWidth, band));
  const S s = S::of();
  game.showRoundScore({s.roundScorePair(), game.pairPoints(), s.roundScoreSolo(), game.soloPoints(),
                       s.roundScoreTitle(), game.observerSoloist().has_value()});
  scorepad.set(game.names(), game.marks(), game.rules(), padWidth, game.observerSoloist(), compact);
  scorepad.move((W - padWidth) / 2, 12);
  scorepad.raise();
}

PromptOverlayState promptStateOf(Tolvan& game) {
  PromptOverlayState state;
  state.prompt = game.prompt();
  // Holds the game by reference, so the state must not be used after the game is gone.
  state.anchorY = [&game](PromptAnchor a) { return game.anchorY(a); };
  state.names = game.names();
  state.picked = static_cast<int>(game.discardPicks().size());
  state.toPutBack = game.rules().widowSize;
  state.result = game.result();
  return state;
}

}  // namespace tolvan

namespace tolvan {

void followPanelFocus(const Tolvan& game, const PromptOverlay& overlay, TableView& view, QWidget*& shown) {
  QWidget* panel = overlay.isVisible() ? overlay.panel() : nullptr;
  // Leaves the focus where the player has moved it as long as panel and question stay the same.
  // shown is only compared, never dereferenced, so a deleted panel does no harm here.
  if (panel == shown && game.questionSerial() == view.followedQuestion()) return;
  shown = panel;
  view.setFollowedQuestion(game.questionSerial());
  QWidget* first = nullptr;
  if (panel) {
    for (RaisedButton* b : panel->findChildren<RaisedButton*>()) {
      if (!b->isHidden()) {
        first = b;
        break;
      }
    }
  }
  // Whatever a click left the focus on (a button that is gone, Suggest), the
  // keyboard comes back here: a pointer player just sees no ring.
  if (first && game.keyboardInUse()) first->setFocus(Qt::TabFocusReason);
  else if (first) giveQuietFocus(first);
  else view.setFocus(Qt::OtherFocusReason);
}

}  // namespace tolvan
