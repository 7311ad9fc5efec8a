// What both table screens lay over the game object: the table over the whole
// screen with the scorepad's band kept clear at the top, the round score
// board, the scorepad centred at the top, and the prompt overlay's view of the
// game. Each screen adds its own buttons and actions.
#pragma once

#include <QSize>

#include "screens/prompt_overlay.h"

namespace tolvan {

class TableView;
class Tolvan;
class TolvanScorepad;

// The settings' pace, look, controls and language, told to the game (when there is
// one), and the look to the bare felt the view shows without it.
void tellTable(Tolvan* game, TableView& view);

void layOutTable(Tolvan& game, TableView& view, TolvanScorepad& scorepad, QSize screen, double chromeWidth);

// The keyboard follows the panels and the questions: onto a new panel's first
// button, back to the hand when the panel goes or a new question is asked.
// shown is the panel last seen; a null one with the view's followed question
// reset hands the keyboard back now.
void followPanelFocus(const Tolvan& game, const PromptOverlay& overlay, TableView& view, QWidget*& shown);

// The prompt, names, picks, put-back count and result; the actions are the screen's.
PromptOverlayState promptStateOf(Tolvan& game);

}  // namespace tolvan
