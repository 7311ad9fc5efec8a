/*
 * Turns a hint request into an answer the person could legally give. suggest first obtains a
 * worker, asks it and has its number checked against the request; if there is no worker, or its
 * answer fails, the classic opponent decides instead. The state is shared with running tasks, so
 * they can finish after the service is gone.
 */
#include "game/hint_service.h"

#include <algorithm>

#include "ai/ai_seats.h"
#include "rules/widow.h"

namespace tolvan {

// The number's meaning depends on the kind: 0 or 1 for the widow, a card mask for the discard, a
// card number for a play. A malformed request throws while being read and ends as no hint.
std::optional<Hint> hintOfAnswer(const Json& request, int answer) {
  try {
    switch (hintKindOf(request)) {
      case HintKind::widow:
        if (answer != 0 && answer != 1) return std::nullopt;
        return Hint{HintKind::widow, answer == 1, {}};
      case HintKind::discard: {
        const DiscardContext ctx = discardContextOf(request);
        if (answer <= 0) return std::nullopt;
        const CardList cards = cardsOfMask(answer);
        // A non-empty refusal means the rules forbid putting these cards back from this hand.
        if (putBackRefusal(ctx.hand, cards, ctx.rules)) return std::nullopt;
        return Hint{HintKind::discard, false, cards};
      }
      case HintKind::play: {
        const PlayContext ctx = playContextOf(request);
        const auto card = cardByNumber(answer);
        if (!card || std::find(ctx.legal.begin(), ctx.legal.end(), *card) == ctx.legal.end()) return std::nullopt;
        return Hint{HintKind::play, false, {*card}};
      }
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Reads the request completely before asking, so a malformed one ends without creating a
// controller.
Task<std::optional<Hint>> classicHint(Json request) {
  HintKind kind = HintKind::play;
  WidowContext widow;
  DiscardContext discard;
  PlayContext play;
  try {
    kind = hintKindOf(request);
    if (kind == HintKind::widow) widow = widowContextOf(request);
    if (kind == HintKind::discard) discard = discardContextOf(request);
    if (kind == HintKind::play) play = playContextOf(request);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  // Its own generator, seeded by what the person holds: the match's is not touched.
  PascalRandom random(maskOfCards(kind == HintKind::widow ? widow.hand : kind == HintKind::discard ? discard.hand : play.hand));
  // Plays at the hard level whatever the match's own difficulty is.
  const std::unique_ptr<PlayerController> classic = controllerFor(AiDifficulty::hard, random);
  switch (kind) {
    case HintKind::widow: {
      Task<bool> asked = classic->takeWidow(widow);
      const bool take = co_await std::move(asked);
      co_return Hint{HintKind::widow, take, {}};
    }
    case HintKind::discard: {
      Task<CardList> asked = classic->discard(discard);
      const CardList cards = co_await std::move(asked);
      co_return Hint{HintKind::discard, false, cards};
    }
    case HintKind::play: {
      Task<Card> asked = classic->play(play);
      const Card card = co_await std::move(asked);
      co_return Hint{HintKind::play, false, {card}};
    }
  }
  co_return std::nullopt;
}

HintService::HintService(Executor& executor, AssetReader read)
    : _state(std::make_shared<State>(State{executor, std::move(read), nullptr, nullptr, false, false})) {}

HintService::~HintService() {
  // Set before disposing, so that a load still running sees it on resuming and disposes of its own
  // result. The shared worker is left alone, as it belongs to the match.
  _state->gone = true;
  if (_state->own) _state->own->dispose();
}

Task<std::shared_ptr<NeuralService>> HintService::_worker(std::shared_ptr<State> state) {
  // Checked at each request, so once the shared worker is disposed the service turns to its own.
  if (state->shared && !state->shared->disposed()) co_return state->shared;
  if (!state->ownTried) {
    // Set before waiting, so a second request during the load does not start another worker; it
    // finds own still null and gets the classic answer. A failed load is not repeated either.
    state->ownTried = true;
    Task<std::shared_ptr<NeuralService>> loading = NeuralService::load(state->executor, state->read);
    std::shared_ptr<NeuralService> loaded = co_await std::move(loading);
    if (state->gone) {
      if (loaded) loaded->dispose();
      co_return nullptr;
    }
    state->own = loaded;
  }
  co_return state->own;
}

// Hands over the shared state instead of this, which may be gone before the task ends.
Task<std::optional<Hint>> HintService::suggest(Json request) { return _suggest(_state, std::move(request)); }

Task<std::optional<Hint>> HintService::_suggest(std::shared_ptr<State> state, Json request) {
  Task<std::shared_ptr<NeuralService>> starting = _worker(state);
  const std::shared_ptr<NeuralService> worker = co_await std::move(starting);
  if (worker) {
    int answer = -1;
    try {
      Task<int> asked = worker->ask(request);
      answer = co_await std::move(asked);
    } catch (const std::exception&) {
      answer = -1;  // busy, timed out or disposed: the classic opponent answers instead
    }
    // The -1 of a failed request is rejected here like an unfitting answer: it is neither 0 nor 1,
    // and no card mask.
    if (auto hint = hintOfAnswer(request, answer)) co_return hint;
  }
  // The request is moved only now, because the worker and the check above still needed it.
  Task<std::optional<Hint>> classic = classicHint(std::move(request));
  co_return co_await std::move(classic);
}

}  // namespace tolvan
