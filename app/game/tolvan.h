// Tolvan, the game object: a scene with the felt, the card table and the table
// observer; it runs a local match on the rules engine with the person at seat 0
// and two computer seats, routes taps, drags and keys to the cards, keeps the
// save points and the undo point, and tells the hosting screen whenever what it
// shows changed. Each part lives in a file of its own (see the sections below).
// Every wait runs on its own executor, closed when the object goes, so nothing
// of a dropped game ever resumes.
#pragma once

#include <array>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

#include <QGraphicsScene>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include "ai/ai_difficulty.h"
#include "async/owned_task.h"
#include "game/prompts.h"
#include "game/scoped_executor.h"
#include "game/table_narrator.h"
#include "game/table_observer.h"
#include "rules/controller.h"
#include "rules/match_engine.h"
#include "rules/match_save.h"
#include "neural/round_review.h"
#include "table/background.h"
#include "table/card_table.h"

namespace tolvan {

struct RoundScoreDisplay {
  QString pairLabel;
  int pairPoints = 0;
  QString soloLabel;
  int soloPoints = 0;
  QString title;
  bool visible = false;
};

struct TolvanOptions {
  AiDifficulty dealtUnder = AiDifficulty::normal;
  std::int64_t seed = 0;
  TableNarrator* narrator = nullptr;
  // Makes a neural computer seat; none until the neural opponent is available.
  // Master seats; given the match generator for the classic fallback.
  std::function<std::unique_ptr<PlayerController>(int seat, PascalRandom& random)> neuralSeatFactory;
  std::function<void(const MatchResult&)> onMatchOver;
  // Each scored round with its number in the match, before its result shows.
  std::function<void(int round, const RoundRecord&)> onRoundScored;
  std::function<void(const MatchSnapshot&, const DecisionList&)> onPersist;
  std::function<void()> onChanged;  // required
  QStringList names;
  DecisionList replay;
  std::optional<MatchSnapshot> snapshot;
  GameRules rules;
  bool network = false;
  // Deals round r (0 for the first) in place of the seed, when given: a
  // practice round deals one round's cards again.
  std::function<Deal(int round)> dealer;
  // A match resumed from its save finds the undo point again in the replayed
  // decisions; one rebuilt by undo does not (undo goes one move at a time).
  bool undoFromReplay = false;
};

class Tolvan : public QObject {
 public:
  explicit Tolvan(TolvanOptions options, Executor& executor);
  ~Tolvan() override;

  QGraphicsScene& scene() { return _scene; }
  // Loads the art and builds the table for a viewport of that size, then
  // starts the match (locally); the steps after the art run when it arrives.
  void load(QSizeF viewport);
  bool loaded() const { return _table != nullptr; }
  // Completes once the table and the observer exist.
  Completion<void> loadedCompletion() const { return _loaded; }
  CardTable* table() const { return _table.get(); }
  TableObserver* observer() const { return _observer.get(); }

  // Read by the hosting screen.
  const std::shared_ptr<PromptBase>& prompt() const { return _prompt; }
  const std::optional<MatchResult>& result() const { return _result; }
  const Marks& marks() const { return _marks; }
  const QStringList& names() const { return _options.names; }
  const CardList& discardPicks() const { return _discardPicks; }
  QColor backgroundColor() const { return _look.feltEdge; }
  std::optional<int> observerSoloist() const;
  int soloPoints() const;
  int pairPoints() const;
  bool playQuestionPending() const { return _playQuestion.has_value(); }
  // Whether the hand has cards for the keyboard now: to play, or to put back.
  bool handTakesKeys() const { return !_focusCandidates().empty(); }
  const GameRules& rules() const { return _rules; }
  std::int64_t seed() const { return _options.seed; }
  AiDifficulty dealtUnder() const { return _options.dealtUnder; }
  bool replaying() const;
  // The open question as a hint request, built from seat 0's view alone; none while nothing is asked.
  const std::optional<Json>& hintQuestion() const { return _hintQuestion; }
  // Grows with every question to the person, so a late answer can tell it is stale.
  int questionSerial() const { return _questionSerial; }

  // Written by the hosting screen: the settings' pace and look, for the
  // table while it is not replaying, the person's controls, and the language
  // (two letters) the table speaks and letters its cards in.
  void setPace(const TablePace& pace);
  void setLook(const TableLook& look);
  void setControls(const PlayControls& controls);
  void setLanguage(const QString& language);
  void renameSeat(int seat, const QString& name);
  const QString& language() const { return _language; }
  void abandon();
  std::function<void()> onDealt;

  // The questions to the person (also used by the online driver).
  Task<bool> askTakeWidow(WidowContext context);
  Task<CardList> askDiscard(DiscardContext context);
  Task<Card> askPlay(PlayContext context);

  // Save points and undo (tolvan_saves.cpp).
  const std::optional<MatchSave>& currentSave() const { return _currentSave; }
  // Where undo goes: the save point of the person's last answered question.
  // While a question waits that is the one before it; once it is answered
  // (a notice, the round result, the opponents' turns) it is that question's.
  const std::optional<MatchSave>& undoPoint() const;
  bool canUndo() const;
  // The rounds this game object has scored, and the number of the first.
  std::vector<RoundRecord> records() const;
  int firstRound() const { return _options.snapshot ? _options.snapshot->round : 0; }
  // The round in play with its deal and every decision so far, for a look
  // back at it once it is scored (tolvan_review.cpp); none online.
  std::optional<PlayedRound> roundInPlay() const;

  // The screen's size and furniture, in the screen's pixels (tolvan_layout.cpp).
  void resize(QSizeF size);
  void setSafeInsets(SafeInsets insets);
  void setChromeWidth(double width);
  void setTopBand(QSizeF band);
  // How much the view enlarges the scene (tableZoom of the window).
  double zoom() const { return _screen.zoom; }
  void showRoundScore(const RoundScoreDisplay& display);
  double anchorY(PromptAnchor anchor) const;

  // The pointer, in scene coordinates, and the put-back's picks (tolvan_input.cpp).
  void tapDown(QPointF point);
  void tapUp(QPointF point);
  void dragUpdate(QPointF point);
  void dragEnd();
  void confirmDiscard();
  void toggleDiscardPick(Card card);

  // Keyboard play, refused cards and the last trick (tolvan_keys.cpp). The
  // focus ring moves step cards along what the person may choose now (the
  // hand, and the picks during the put-back; only legal cards when the hints
  // are on), and plays or picks the focused card.
  void moveFocus(int step);
  void activateFocus();
  // A pointer took over: the ring goes until a key brings it back.
  void clearFocus();
  std::optional<Card> focusCard() const { return _table ? _table->focusCard() : std::nullopt; }
  // Plays card when legal; otherwise the card shakes and the rules' reason
  // shows at the hand. False when nothing was played.
  bool tryPlay(Card card);
  // The round's last completed trick with its winner, over the table; only
  // while the person is asked to play.
  bool canShowLastTrick() const;
  void showLastTrick(bool shown);
  // The control and its key: a press shows the last trick (or hides it when
  // shown); a release after a hold hides it again, a quick tap leaves it up.
  void pressLastTrick();
  void releaseLastTrick();
  // The person plays by keyboard: set by a key, cleared by the pointer.
  bool keyboardInUse() const { return _input.keyboardFocus; }

  // The network driver's hooks (tolvan_online.cpp): a game object that runs
  // no match of its own and shows the server's.
  static std::unique_ptr<Tolvan> network(TableNarrator& narrator, std::function<void()> onChanged, QStringList names,
                                         GameRules rules, Executor& executor);
  // Catching up after a rejoin runs at the zero pace, like a replay.
  void setCatchingUp(bool on);
  // Takes back the question the person is being asked, if any: its wait
  // fails with QuestionWithdrawn and the table stays as it is.
  void withdrawQuestion();
  void restoreMarks(const Marks& marks);
  void finish(const MatchResult& result);

 private:
  Task<> _load(QSizeF viewport);
  Task<> _runMatch();
  void _endReplay();
  void _persist();
  void _replayed(int seat);
  void _raise(std::shared_ptr<PromptBase> prompt);
  void _lower();
  Task<> _acknowledge();
  Task<> _roundScored(RoundRecord record);
  void _release(std::optional<QPointF> point);
  bool _playCard(Card card);
  void _applySize();
  void _fitScene(QSizeF viewport);
  void _applyFurniture();
  void _changed();
  void _applyPace();
  void _ask(Json hintQuestion);
  DiscardPrompt* _discardPrompt() const;
  bool _questionWaiting() const;
  std::vector<Card> _focusCandidates() const;
  void _refocus();

  TolvanOptions _options;
  ScopedExecutor _executor;
  Completion<void> _loaded;
  GameRules _rules;
  QGraphicsScene _scene;
  Background* _background = nullptr;
  std::unique_ptr<CardTable> _table;
  std::unique_ptr<TableObserver> _observer;
  TablePace _pace;
  TableLook _look;
  PlayControls _controls;
  bool _fastForward = false;  // replaying or catching up
  QString _language = QStringLiteral("en");

  // The match.
  std::unique_ptr<PlayerController> _human;
  std::array<std::unique_ptr<PlayerController>, 2> _computers;
  std::unique_ptr<PascalRandom> _random;
  std::unique_ptr<MatchEngine> _engine;
  std::optional<MatchSnapshot> _snapshot;
  std::optional<MatchSave> _currentSave;
  std::optional<MatchSave> _previousSave;
  std::optional<MatchResult> _result;
  Marks _marks{};

  // The question to the person.
  std::shared_ptr<PromptBase> _prompt;
  std::optional<Completion<Card>> _playQuestion;
  std::optional<PlayContext> _playContext;  // the question's hand, trick and rules, for refusals
  CardList _discardPicks;
  std::optional<Json> _hintQuestion;
  int _questionSerial = 0;

  // The screen's size and furniture (tolvan_layout.cpp).
  struct Screen {
    SafeInsets safeInsets;
    double chromeWidth = 112;
    QSizeF topBand{0, 0};
    QSizeF pendingSize{0, 0};
    QSizeF appliedSize{0, 0};
    double zoom = 1;
    bool sizeQueued = false;
    std::optional<RoundScoreDisplay> roundScore;
  };
  Screen _screen;

  // The pointer and the keys (tolvan_input.cpp, tolvan_keys.cpp).
  struct Input {
    std::optional<QPointF> pointer;
    std::optional<Card> pressedPick;  // a picked card under the finger, taken back on release
    std::optional<Card> pressedCard;  // the hand's card under the finger at the press
    QPointF pressedAt;
    bool keyboardFocus = false;  // the ring is shown and follows the questions
    int focusIndex = 0;
    bool lastTrickShown = false;
    std::optional<std::int64_t> lastTrickPressedAt;  // a press that showed it
  };
  Input _input;

  OwnedTask _root;
};

}  // namespace tolvan
