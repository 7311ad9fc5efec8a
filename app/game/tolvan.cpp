// The game object's life: loading, the local match, the questions to the
// person, the pace and look it tells the table, and what the screen reads.
// Input is in tolvan_input.cpp and tolvan_keys.cpp, save points and undo in
// tolvan_saves.cpp, the screen's size and furniture in tolvan_layout.cpp, the
// network driver's hooks in tolvan_online.cpp.
#include "game/tolvan.h"

#include <QDebug>

#include "ai/ai_seats.h"
#include "core/card_art.h"
#include "core/crash_reporter.h"
#include "game/human_controller.h"
#include "neural/hint_request.h"

namespace tolvan {

namespace {
// An online round's result stays this many halves of a trick's hold.
constexpr int kOnlineResultHolds = 5;
}  // namespace

Tolvan::Tolvan(TolvanOptions options, Executor& executor)
    : _options(std::move(options)), _executor(executor), _loaded(_executor) {
  _rules = _options.snapshot ? _options.snapshot->rules : _options.rules;
  while (_options.names.size() < 3) _options.names.append(QString());
}

Tolvan::~Tolvan() {
  _executor.close();
  if (_table) _table->silence();
  _root.reset();
  _engine.reset();
  _observer.reset();
  _table.reset();
}

void Tolvan::load(QSizeF viewport) {
  if (_root) return;
  _root = OwnedTask(_load(viewport));
}

Task<> Tolvan::_load(QSizeF viewport) {
  _background = new Background();
  _background->setFelt(_look.feltCenter, _look.feltEdge);
  _scene.addItem(_background);
  // The art is usually warm from start-up; building it here keeps this step from
  // waiting on a load that might outlive the game.
  TableArt art{CardArt::deckNow(_language), CardArt::loadDeckSprites()};
  _table = std::make_unique<CardTable>(_scene, _executor, art);
  _table->setLook(_look);
  _applyPace();
  _fitScene(_screen.pendingSize.width() > 0 ? _screen.pendingSize : viewport);
  if (_screen.roundScore) showRoundScore(*_screen.roundScore);
  for (int seat = 0; seat < 3; ++seat) _table->setPlayerName(seat, _options.names[seat]);
  _observer = std::make_unique<TableObserver>(
      *_table, *_options.narrator, _executor, [this]() -> Task<> { co_await _acknowledge(); },
      [this] {
        if (onDealt) onDealt();
      },
      [this](RoundRecord record) -> Task<> { co_await _roundScored(record); });
  _observer->setShown([this] { _changed(); });
  _observer->setTapsHold(!_options.network);
  _observer->setTapToClear(_controls.tapToClear);
  _observer->setDecided([this](int seat) { _replayed(seat); });
  _table->positionElements();
  _changed();
  _loaded.complete();
  if (!_options.network) co_await _runMatch();
}

Task<> Tolvan::_runMatch() {
  _random = std::make_unique<PascalRandom>(_options.seed);
  for (int i = 0; i < 2; ++i) {
    if (usesNeural(_options.dealtUnder) && _options.neuralSeatFactory) {
      _computers[i] = _options.neuralSeatFactory(i + 1, *_random);
    } else {
      _computers[i] = controllerFor(_options.dealtUnder, *_random);
    }
  }
  _human = std::make_unique<HumanController>(*this);
  const bool replay = !_options.replay.empty();
  _observer->setReplaying(replay);
  _fastForward = replay;
  _applyPace();

  MatchEngineOptions engine;
  engine.controllers = {_human.get(), _computers[0].get(), _computers[1].get()};
  engine.observer = _observer.get();
  engine.onSnapshot = [this](const MatchSnapshot& snapshot) { _snapshot = snapshot; };
  engine.replay = _options.replay;
  engine.snapshot = _options.snapshot;
  engine.random = _random.get();
  engine.seed = _options.seed;
  engine.rules = _rules;
  engine.dealer = _options.dealer;
  _engine = std::make_unique<MatchEngine>(std::move(engine));
  _snapshot = _options.snapshot ? *_options.snapshot : MatchSnapshot{_options.seed, 0, {0, 0, 0}, _rules};
  if (_options.snapshot) _marks = _options.snapshot->marks;

  try {
    MatchResult result = co_await _engine->run();
    _result = result;
    _endReplay();
    if (_options.onMatchOver) _options.onMatchOver(result);
    _changed();
  } catch (const PromptAbandoned&) {
    _endReplay();
  } catch (const std::exception& e) {
    // The stack where the failure reached the match, for the log reader. Logged
    // here, it is not passed on to the owning task to be logged again.
    qDebug().noquote() << "the match stopped: " + QString::fromUtf8(e.what()) + "\n" + stackTrace();
    _endReplay();
  }
}

bool Tolvan::replaying() const { return _observer && _observer->replaying(); }

void Tolvan::_endReplay() {
  if (!_observer || !_observer->replaying()) return;
  _observer->setReplaying(false);
  _fastForward = false;
  _applyPace();
  if (_table) _table->positionElements();
  _changed();
}

void Tolvan::_ask(Json hintQuestion) {
  _hintQuestion = std::move(hintQuestion);
  ++_questionSerial;
}

void Tolvan::_changed() {
  if (_options.onChanged) _options.onChanged();
}

void Tolvan::_raise(std::shared_ptr<PromptBase> prompt) {
  _prompt = std::move(prompt);
  _changed();
}

void Tolvan::_lower() {
  _prompt.reset();
  _changed();
}

Task<bool> Tolvan::askTakeWidow(WidowContext context) {
  _endReplay();
  _persist();
  auto prompt = std::make_shared<TakeWidowPrompt>(_executor, context.widow);
  auto answer = prompt->completion();
  _ask(hintRequest(context));
  _raise(prompt);
  const bool take = co_await answer;
  _hintQuestion.reset();
  _lower();
  co_return take;
}

Task<CardList> Tolvan::askDiscard(DiscardContext context) {
  _endReplay();
  _persist();
  _discardPicks.clear();
  if (_table) _table->setLegalCards(context.hand);
  auto prompt = std::make_shared<DiscardPrompt>(_executor, _rules.widowSize);
  auto answer = prompt->completion();
  _ask(hintRequest(context, _marks));
  _raise(prompt);
  _refocus();
  const CardList cards = co_await answer;
  _hintQuestion.reset();
  _lower();
  if (_table) _table->setLegalCards({});
  _discardPicks.clear();
  _refocus();
  co_return cards;
}

Task<Card> Tolvan::askPlay(PlayContext context) {
  _endReplay();
  _persist();
  if (_table) _table->setLegalCards(context.legal);
  Completion<Card> question(_executor);
  _playQuestion = question;
  _playContext = context;
  _refocus();
  _ask(hintRequest(context, _engine ? _engine->decisions() : DecisionList{}, _marks));
  _changed();
  const Card card = co_await question;
  _hintQuestion.reset();
  co_return card;
}

Task<> Tolvan::_acknowledge() {
  if (!_controls.tapToClear) co_return;
  auto prompt = std::make_shared<AcknowledgePrompt>(_executor);
  auto answer = prompt->completion();
  _raise(prompt);
  co_await answer;
  _lower();
}

Task<> Tolvan::_roundScored(RoundRecord record) {
  _marks = record.marksAfter;
  if (_options.onRoundScored && _snapshot) _options.onRoundScored(_snapshot->round, record);
  // Seats that weigh their choices by the marks of the match hear them (none online).
  for (auto& seat : _computers) {
    if (seat) seat->setMarks(_marks);
  }
  auto prompt = std::make_shared<RoundResultPrompt>(_executor, record);
  auto answer = prompt->completion();
  _raise(prompt);
  if (_options.network) {
    // The server deals on at once: online the result shows for a while, or
    // until it is tapped away, and never holds the table.
    const std::int64_t hold = _fastForward ? 0 : kOnlineResultHolds * _pace.trickHoldMs / 2;
    std::weak_ptr<RoundResultPrompt> shown = prompt;
    _executor.postAfter(hold, [shown] {
      if (auto p = shown.lock(); p && !p->answered()) p->dismiss();
    });
  }
  co_await answer;
  _lower();
}

std::optional<int> Tolvan::observerSoloist() const {
  if (!_observer) return std::nullopt;
  return _observer->soloist();
}

int Tolvan::soloPoints() const {
  const auto s = observerSoloist();
  return s ? _observer->points()[*s] : 0;
}

int Tolvan::pairPoints() const {
  const auto s = observerSoloist();
  if (!s) return 0;
  int sum = 0;
  for (int seat = 0; seat < 3; ++seat) {
    if (seat != *s) sum += _observer->points()[seat];
  }
  return sum;
}

void Tolvan::setPace(const TablePace& pace) {
  _pace = pace;
  _applyPace();
}

void Tolvan::setLook(const TableLook& look) {
  _look = look;
  if (_background) _background->setFelt(look.feltCenter, look.feltEdge);
  if (_table) _table->setLook(look);
}

// Replaying and catching up run at the zero pace: no flight, pause or sound.
void Tolvan::_applyPace() {
  if (_table) _table->setPace(_fastForward ? TablePace{} : _pace);
}

void Tolvan::abandon() {
  showLastTrick(false);
  if (_playQuestion) {
    auto question = *_playQuestion;
    _playQuestion.reset();
    question.fail(PromptAbandoned());
  }
  if (_prompt) {
    _prompt->abandon();
    _prompt.reset();
  }
  if (_table) _table->silence();
}

void Tolvan::setControls(const PlayControls& controls) {
  _controls = controls;
  if (_observer) _observer->setTapToClear(controls.tapToClear);
}

// A change of language reaches the table at once: the corners of the cards,
// the banner and bubbles, and the last trick's plate. The screen tells it once
// the new texts are in place.
void Tolvan::setLanguage(const QString& language) {
  if (language == _language) return;
  _language = language;
  if (!_table) return;
  _table->setArt(TableArt{CardArt::deckNow(_language), CardArt::loadDeckSprites()});
  if (_observer) _observer->retell();
  if (_input.lastTrickShown) showLastTrick(true);
  _changed();
}

void Tolvan::renameSeat(int seat, const QString& name) {
  if (seat < 0 || seat > 2 || _options.names[seat] == name) return;
  _options.names[seat] = name;
  if (_table) _table->setPlayerName(seat, name);
  _changed();
}

}  // namespace tolvan
