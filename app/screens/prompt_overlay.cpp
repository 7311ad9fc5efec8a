/*
 * Shows one panel at a time for the current prompt or the finished match, and sizes and places
 * itself around it. rebuild is the entry point: it compares the state with the _shown fields, has
 * _build make a new panel if they differ, and then works out the position on each call that has a
 * panel. _build picks one of five builders, whose buttons answer the prompt or run a callback from
 * the state. Prompt buttons hold a shared pointer to their prompt, so it outlives the state that
 * delivered it.
 */
#include "screens/prompt_overlay.h"

#include <QApplication>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/texts.h"
#include "screens/game_buttons.h"

namespace tolvan {

namespace {

constexpr int kPanelMaxWidth = 360;
// Two buttons with the 12 pixel gap take 2 * 132 + 12 = 276, which fits the 360 - 2 * 18 = 324
// pixels inside a panel's side margins.
constexpr int kButtonWidth = 132;

// color is pasted into a style sheet, so it has to be a colour that Qt style sheets accept.
QLabel* label(const QString& text, const QFont& font, const QString& color, QWidget* parent,
              Qt::Alignment align = Qt::AlignCenter) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  l->setAlignment(align);
  l->setStyleSheet("color: " + color + "; background: transparent;");
  return l;
}

// A name cut to its column; the whole name shows in a tooltip.
QLabel* elided(const QString& text, int width, const QFont& font, const QString& color, QWidget* parent) {
  // Measured with the same font the label gets; another font would cut at the wrong place.
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
  QLabel* l = label(shown, font, color, parent, Qt::AlignLeft | Qt::AlignVCenter);
  l->setFixedWidth(width);
  if (shown != text) l->setToolTip(text);
  return l;
}

GamePanel* makePanel(QWidget* parent) {
  auto* p = new GamePanel(parent);
  p->setMaximumWidth(kPanelMaxWidth);
  return p;
}

// Names are matched to buttons by position, and buttons beyond the end of names stay unnamed. The
// stretch at both ends keeps the row centred whether it holds one button or two.
QWidget* buttonRow(QWidget* parent, std::initializer_list<std::pair<QString, std::function<void()>>> buttons,
                   const QStringList& names = {}) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addStretch();
  int i = 0;
  for (const auto& [text, action] : buttons) {
    auto* b = new DialogButton(text, action, row);
    b->setFixedWidth(kButtonWidth);
    if (i < names.size()) b->setObjectName(names[i]);
    layout->addWidget(b);
    ++i;
  }
  layout->addStretch();
  return row;
}

QString marksText(int change) {
  if (change == 0) return QString::fromUtf8("—");
  // The message has only the "+" forms; a wipe is shown with a minus.
  return change > 0 ? S::of().marksDelta(change) : QString::fromUtf8("−%1").arg(-change);
}

// Follows the three cases of marksText. Gaining marks is the bad outcome, so it gets the reddish
// colour and losing them the green one.
QString marksColor(int change) {
  if (change == 0) return "#A9AE92";
  return change > 0 ? "#EF8A6A" : "#A8C878";
}

}  // namespace

PromptOverlay::PromptOverlay(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

// A panel that goes with the keyboard on it would pass the keyboard on as if
// Tab had been pressed, and the hand would show its ring to a pointer player:
// the screen holds it until the screen hands it on.
void PromptOverlay::_parkKeyboard() {
  // With no focus widget at all the test is false and the focus stays as it is.
  if (parentWidget() && isAncestorOf(QApplication::focusWidget())) parentWidget()->setFocus(Qt::OtherFocusReason);
}

// Only the prompt's identity, the picked count, the presence of a result and the language are
// compared. Names, toPutBack and the callbacks are not, so a panel keeps the ones it was built
// with until one of the compared values changes. Placement runs even without a new panel, so a
// resized screen only needs another call.
void PromptOverlay::rebuild(const PromptOverlayState& state, QSize screen) {
  // The address serves for comparison only; _shownPrompt is never dereferenced and does not keep
  // the prompt alive.
  const void* prompt = state.prompt.get();
  const QString language = S::of().localeName();
  // _shownPicked starts at -1, which no count of picked cards equals, so the first call always
  // builds.
  const bool changed = prompt != _shownPrompt || state.picked != _shownPicked ||
                       state.result.has_value() != _shownResult || language != _shownLanguage;
  if (changed) {
    if (_panel) {
      // This has to come before hide(), because Qt moves the focus away from a widget that is
      // being hidden.
      _parkKeyboard();
      _panel->hide();
      // Deferred, so that a click handler of a button on the old panel can still return if it led
      // to this call.
      _panel->deleteLater();
    }
    // May be null when there is nothing to ask. The _shown fields are updated all the same, so an
    // unchanged state is not built again on the next call.
    _panel = _build(state);
    if (_panel) {
      // Screen readers name a panel by its first line, or its button.
      const auto lines = _panel->findChildren<QLabel*>();
      const auto buttons = _panel->findChildren<RaisedButton*>();
      _panel->setAccessibleName(!lines.isEmpty() ? lines.front()->text()
                                                 : (buttons.isEmpty() ? QString() : buttons.front()->label()));
    }
    _shownPrompt = prompt;
    _shownPicked = state.picked;
    _shownResult = state.result.has_value();
    _shownLanguage = language;
  }
  if (!_panel) {
    _parkKeyboard();
    hide();
    return;
  }
  // The larger of the two hints, capped at 360: hints of 280 and 300 give 300, while 400 gives
  // 360.
  const int w = std::min(kPanelMaxWidth, std::max(_panel->sizeHint().width(), _panel->minimumSizeHint().width()));
  // Wrapped text gets taller as it gets narrower, so the height must be asked for the final width.
  const int h = _panel->hasHeightForWidth() ? _panel->heightForWidth(w) : _panel->sizeHint().height();
  // Room for the panel's drop shadow around it.
  constexpr int kMargin = 16;
  // The panel sits 16 pixels inside the overlay on each side: a 300 by 120 panel makes the overlay
  // 332 by 152.
  _panel->setGeometry(kMargin, kMargin, w, h);
  _panel->show();
  resize(w + 2 * kMargin, h + 2 * kMargin);
  // Centred unless a prompt below says otherwise; a match result stays centred even if a prompt is
  // still set. top is the panel's own upper edge, without the shadow margin. anchorY is called
  // only for the acknowledge, discard and widow prompts and must be set for those.
  int top = (screen.height() - h) / 2;
  if (!state.result && state.prompt) {
    switch (state.prompt->kind()) {
      case PromptKind::acknowledge:
        // The anchor is where the lower edge goes: with the anchor at 600 and a height of 50, top
        // is 550.
        top = static_cast<int>(state.anchorY(PromptAnchor::aboveHand)) - h;
        break;
      case PromptKind::discard:
      case PromptKind::takeWidow:
        // Under the cards on the table; where the window is too short for that,
        // over their lower edge rather than over the hand.
        top = std::min(static_cast<int>(state.anchorY(PromptAnchor::belowTableCards)),
                       static_cast<int>(state.anchorY(PromptAnchor::aboveHand)) - h);
        break;
      case PromptKind::roundResult:
        break;
    }
  }
  // The margin is subtracted so that the panel, not the overlay, lands on the computed spot. On a
  // screen 400 wide, a 300 wide panel puts the overlay at 34 and the panel at 34 + 16 = 50.
  move((screen.width() - w) / 2 - kMargin, top - kMargin);
  show();
  raise();
}

// A result wins over any prompt, and an answered prompt gives no panel. The casts are unchecked,
// so each kind() must belong to exactly the prompt class named beside it.
QWidget* PromptOverlay::_build(const PromptOverlayState& state) {
  if (state.result) return _gameOver(state);
  if (!state.prompt || state.prompt->answered()) return nullptr;
  switch (state.prompt->kind()) {
    case PromptKind::roundResult:
      return _roundResult(state, std::static_pointer_cast<RoundResultPrompt>(state.prompt));
    case PromptKind::acknowledge:
      return _acknowledge(std::static_pointer_cast<AcknowledgePrompt>(state.prompt));
    case PromptKind::discard:
      return _discardBar(state);
    case PromptKind::takeWidow:
      return _widowPanel(std::static_pointer_cast<TakeWidowPrompt>(state.prompt));
  }
  return nullptr;
}

QWidget* PromptOverlay::_widowPanel(std::shared_ptr<TakeWidowPrompt> prompt) {
  const S s = S::of();
  GamePanel* p = makePanel(this);
  p->setObjectName("widowPanel");
  auto* column = new QVBoxLayout(p);
  column->setContentsMargins(18, 14, 18, 16);
  column->setSpacing(12);
  QLabel* text = label(s.widowPointsRegardless(prompt->widowPoints()), bodyFont(13), "#A9AE92", p);
  text->setWordWrap(true);
  // The panel's width less its side margins of 18 each, 324 pixels. Fixing it gives the wrapped
  // text a definite width to compute its height from.
  text->setFixedWidth(kPanelMaxWidth - 36);
  column->addWidget(text);
  // The answered() checks ignore a second press that arrives while the panel is still up after the
  // first.
  column->addWidget(buttonRow(p, {{s.widowTake(), [prompt] { if (!prompt->answered()) prompt->take(); }},
                                  {s.widowRefuse(), [prompt] { if (!prompt->answered()) prompt->refuse(); }}},
                              {"widowTake", "widowRefuse"}));
  return p;
}

QWidget* PromptOverlay::_discardBar(const PromptOverlayState& state) {
  const S s = S::of();
  GamePanel* p = makePanel(this);
  p->setObjectName("discardBar");
  auto* column = new QVBoxLayout(p);
  column->setContentsMargins(18, 12, 18, 12);
  column->setSpacing(10);
  // Each pick changes state.picked and so rebuilds the bar. With three cards to put back and one
  // picked, the text asks for 2 more; at three it switches to the ready text and the button
  // appears.
  const bool ready = state.picked == state.toPutBack;
  column->addWidget(label(ready ? s.discardReady() : s.discardPrompt(state.toPutBack - state.picked), bodyFont(14),
                          "#F2EFE2", p));
  if (ready) column->addWidget(buttonRow(p, {{s.commonOk(), state.confirmDiscard}}, {"discardOk"}));
  return p;
}

// A bare button without a GamePanel behind it. It holds no label, so rebuild takes the accessible
// name from the button.
QWidget* PromptOverlay::_acknowledge(std::shared_ptr<AcknowledgePrompt> prompt) {
  auto* holder = new QWidget(this);
  holder->setObjectName("acknowledge");
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* ok = new DialogButton(S::of().commonOk(), [prompt] { if (!prompt->answered()) prompt->ok(); }, holder);
  ok->setObjectName("acknowledgeOk");
  ok->setFixedWidth(kButtonWidth);
  layout->addWidget(ok);
  return holder;
}

QWidget* PromptOverlay::_roundResult(const PromptOverlayState& state, std::shared_ptr<RoundResultPrompt> prompt) {
  const S s = S::of();
  const RoundRecord& r = prompt->record;
  GamePanel* p = makePanel(this);
  p->setObjectName("roundResult");
  auto* column = new QVBoxLayout(p);
  column->setContentsMargins(18, 16, 18, 16);
  column->setSpacing(10);
  column->addWidget(label(s.roundOverTitle(), titleFont(20), "#F2EFE2", p));
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(6);
  const Marks delta = r.delta();
  QStringList pair;
  // The pair shares one row, and its change of marks is read from the lower of its two seats: with
  // the soloist at seat 0 that is seat 1, otherwise seat 0.
  int lowerPairSeat = -1;
  for (int seat = 0; seat < 3; ++seat) {
    if (seat == r.soloistSeat) continue;
    pair << state.names.value(seat);
    if (lowerPairSeat < 0) lowerPairSeat = seat;
  }
  // Columns are name 150, points 48, an empty gap of 12 and marks 76, together 286 of the 324
  // pixels available. The fixed widths keep both rows aligned whatever the names.
  auto row = [&](int index, const QString& name, bool dot, int points, int change) {
    auto* nameBox = new QWidget(p);
    auto* nameLayout = new QHBoxLayout(nameBox);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(6);
    if (dot) {
      auto* d = new QLabel(nameBox);
      d->setFixedSize(6, 6);
      d->setStyleSheet("background: #E0A868; border-radius: 3px;");
      nameLayout->addWidget(d);
    }
    // The dot takes 6 pixels and the spacing another 6, leaving 150 - 12 = 138 for the name.
    nameLayout->addWidget(elided(name, dot ? 138 : 150, bodyFont(14), "#F2EFE2", nameBox));
    nameBox->setFixedWidth(150);
    grid->addWidget(nameBox, index, 0);
    QLabel* pts = label(QString::number(points), titleFont(16), "#E0A868", p, Qt::AlignRight | Qt::AlignVCenter);
    pts->setFixedWidth(48);
    grid->addWidget(pts, index, 1);
    grid->setColumnMinimumWidth(2, 12);
    QLabel* marks = label(marksText(change), bodyFont(13), marksColor(change), p, Qt::AlignRight | Qt::AlignVCenter);
    marks->setFixedWidth(76);
    grid->addWidget(marks, index, 3);
  };
  row(0, state.names.value(r.soloistSeat), true, r.soloistPoints, delta[r.soloistSeat]);
  row(1, pair.join(" + "), false, r.pairPoints, delta[lowerPairSeat]);
  column->addLayout(grid);
  auto ok = [prompt] { if (!prompt->answered()) prompt->dismiss(); };
  // An empty callback means the action is not on offer, so its button is left out; playAgain below
  // works the same way.
  if (state.review) {
    column->addWidget(buttonRow(p, {{s.commonOk(), ok}, {s.reviewButton(), state.review}}, {"roundResultOk", "roundResultReview"}));
  } else {
    column->addWidget(buttonRow(p, {{s.commonOk(), ok}}, {"roundResultOk"}));
  }
  if (state.playAgain) {
    auto* again = new DialogButton(s.reviewPlayAgain(), state.playAgain, p);
    again->setObjectName("roundResultPlayAgain");
    // As wide as the two-button row above including its gap, 276 pixels, so the edges line up.
    again->setFixedWidth(2 * kButtonWidth + 12);
    column->addWidget(again, 0, Qt::AlignHCenter);
  }
  return p;
}

QWidget* PromptOverlay::_gameOver(const PromptOverlayState& state) {
  const S s = S::of();
  const MatchResult& result = *state.result;
  GamePanel* p = makePanel(this);
  p->setObjectName("gameOver");
  auto* column = new QVBoxLayout(p);
  column->setContentsMargins(18, 18, 18, 16);
  column->setSpacing(10);
  // result.tolvan may be empty, in which case the plain title is shown, nobody is named and no
  // seat is marked in red. If it is the viewer, the title says so and the line naming the loser is
  // dropped.
  const bool youLost = result.tolvan && *result.tolvan == state.viewerSeat;
  column->addWidget(label(youLost ? s.gameOverYouAreTheTolvan() : s.gameOverTitle(), titleFont(24),
                          youLost ? "#E2664A" : "#E0A868", p));
  if (result.tolvan && !youLost) {
    column->addWidget(label(s.gameOverTolvanIs(state.names.value(*result.tolvan)), bodyFont(15), "#F2EFE2", p));
  }
  auto* grid = new QGridLayout();
  grid->setVerticalSpacing(4);
  for (int seat = 0; seat < 3; ++seat) {
    const QString color = result.tolvan && *result.tolvan == seat ? "#E2664A" : "#E0A868";
    grid->addWidget(elided(state.names.value(seat), 150, bodyFont(14), "#F2EFE2", p), seat, 0);
    QLabel* marks = label(QString::number(result.marks[seat]), titleFont(16), color, p, Qt::AlignRight | Qt::AlignVCenter);
    marks->setFixedWidth(40);
    grid->addWidget(marks, seat, 1);
  }
  // The stretches take up the spare width, so the grid stays compact in the middle instead of
  // spreading its columns apart.
  auto* gridHolder = new QHBoxLayout();
  gridHolder->addStretch();
  gridHolder->addLayout(grid);
  gridHolder->addStretch();
  column->addLayout(gridHolder);
  column->addWidget(buttonRow(p, {{s.gameOverRematch(), state.rematch}, {s.menuTitle(), state.toMenu}},
                              {"rematch", "toMenu"}));
  // Saving is offered only next to the score sheet; without showSheet this row is left out
  // altogether.
  if (state.showSheet && state.saveRecord) {
    column->addWidget(buttonRow(p, {{s.sheetTitle(), state.showSheet}, {s.recordSaveShort(), state.saveRecord}},
                                {"gameOverSheet", "gameOverSaveRecord"}));
  } else if (state.showSheet) {
    column->addWidget(buttonRow(p, {{s.sheetTitle(), state.showSheet}}, {"gameOverSheet"}));
  }
  return p;
}

}  // namespace tolvan
