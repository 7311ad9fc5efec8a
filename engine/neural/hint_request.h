// The questions a person can ask the master about (take the widow, which
// cards to put back, which card to play) as worker requests built only from
// what that person's seat can see: its hand, the widow it is offered, the
// tricks on the table, the announced widow answer, its own put-back and the
// marks. Nothing of another seat's hand goes into a request, so the answer
// cannot depend on it.
#pragma once

#include "neural/model.h"
#include "rules/controller.h"
#include "rules/decision.h"

namespace tolvan {

enum class HintKind { widow, discard, play };

// The worlds a play hint searches: a fixed number, so the suggestion does not
// depend on the machine's speed.
inline constexpr int kHintWorlds = 32;

Json hintRequest(const WidowContext& ctx);
Json hintRequest(const DiscardContext& ctx, const Marks& marks);
// roundDecisions: the decisions of the round so far; only the widow answer and,
// when the person is the soloist, the person's own put-back are read from it.
Json hintRequest(const PlayContext& ctx, const DecisionList& roundDecisions, const Marks& marks);

HintKind hintKindOf(const Json& request);
// The contexts a request describes, for the classic opponent's answer. Throw on a malformed request.
WidowContext widowContextOf(const Json& request);
DiscardContext discardContextOf(const Json& request);
PlayContext playContextOf(const Json& request);

// On the worker: the answer to any request it is sent. A card request answers
// its card number; a widow hint 1 (take) or 0 (refuse); a put-back hint the
// cards as a mask, bit n − 1 for card number n. Throws on a malformed request.
int answerWorkerRequest(NeuralModel& model, const Json& request);

CardList cardsOfMask(int mask);
int maskOfCards(const CardList& cards);

}  // namespace tolvan
