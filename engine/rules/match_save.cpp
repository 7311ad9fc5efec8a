/*
 * Turns a saved match into JSON text and back. Reading checks the version, then the snapshot's
 * numbers, then the rules the marks are measured against, and the decisions last. The helpers for
 * single decisions and cards throw FormatError, and MatchSave::decode turns that into an empty
 * result. The form of each decision is checked here, while its fit to the game is left to
 * HandEngine during the replay.
 */
#include "rules/match_save.h"

#include "rules/outside_json.h"

namespace tolvan {
namespace {

Card cardFromJson(const Json& value) {
  const auto n = jsonInteger(value);
  // A value that is no integer and a number outside 1 to 24 both end as no card, so one test
  // refuses 0, 25 and 2.5 alike.
  const auto card = n ? cardByNumber(*n) : std::nullopt;
  if (!card) throw FormatError("not a card number", jsonExcerpt(value));
  return *card;
}

}  // namespace

Json cardsToJson(const CardList& cards) {
  Json a = Json::array();
  for (Card c : cards) a.push_back(c.number());
  return a;
}

std::optional<std::int64_t> jsonInteger(const Json& value) {
  if (value.is_number_unsigned()) return static_cast<std::int64_t>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

Json decisionToJson(const Decision& decision) {
  Json j = Json::object();
  if (const auto* w = std::get_if<TakeWidowDecision>(&decision)) {
    j["t"] = "w";
    j["take"] = w->take;
  } else if (const auto* d = std::get_if<DiscardDecision>(&decision)) {
    j["t"] = "d";
    j["cards"] = cardsToJson(d->cards);
  } else {
    j["t"] = "p";
    // The variant has three alternatives, so this branch must hold a play; a fourth kind added
    // without its own branch would make std::get throw.
    j["card"] = std::get<PlayDecision>(decision).card.number();
  }
  return j;
}

Decision decisionFromJson(const Json& object) {
  if (!object.is_object()) throw FormatError("a decision is not an object", jsonExcerpt(object));
  const auto t = object.find("t");
  if (t == object.end() || !t->is_string()) throw FormatError("unknown decision", jsonExcerpt(object));
  const std::string kind = t->get<std::string>();
  if (kind == "w") {
    const auto take = object.find("take");
    if (take == object.end() || !take->is_boolean()) throw FormatError("take is not a bool", jsonExcerpt(object));
    return TakeWidowDecision{take->get<bool>()};
  }
  if (kind == "d") {
    const auto cards = object.find("cards");
    if (cards == object.end() || !cards->is_array()) throw FormatError("cards is not a list", jsonExcerpt(object));
    // No put-back holds more cards than the deck.
    if (cards->size() > CardList::capacity()) throw FormatError("too many cards", jsonExcerpt(object));
    DiscardDecision d;
    // One bad number throws and abandons the whole decision. Whether the cards make a legal
    // put-back is judged when it is replayed.
    for (const Json& c : *cards) d.cards.push_back(cardFromJson(c));
    return d;
  }
  if (kind == "p") {
    const auto card = object.find("card");
    if (card == object.end()) throw FormatError("card is missing", jsonExcerpt(object));
    return PlayDecision{cardFromJson(*card)};
  }
  throw FormatError("unknown decision", jsonExcerpt(object));
}

std::string MatchSave::encode() const {
  Json j = Json::object();
  j["v"] = 1;
  j["seed"] = snapshot.seed;
  // Counts finished rounds, so it is also the index of the round the decisions belong to.
  j["round"] = snapshot.round;
  j["marks"] = snapshot.marks;
  j["rules"] = snapshot.rules.toJson();
  Json list = Json::array();
  for (const Decision& d : decisions) list.push_back(decisionToJson(d));
  j["decisions"] = std::move(list);
  return j.dump();
}

std::optional<MatchSave> MatchSave::decode(std::string_view text) {
  try {
    const auto parsed = parseOutsideJson(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json& j = *parsed;
    const auto field = [&](const char* key) -> const Json* {
      const auto it = j.find(key);
      return it == j.end() ? nullptr : &*it;
    };

    const Json* v = field("v");
    // An empty optional never equals 1, so a version that is not an integer is refused together
    // with a wrong one.
    if (!v || jsonInteger(*v) != 1) return std::nullopt;

    const Json* seed = field("seed");
    const Json* round = field("round");
    const auto seedValue = seed ? jsonInteger(*seed) : std::nullopt;
    const auto roundValue = round ? jsonInteger(*round) : std::nullopt;
    if (!seedValue || !roundValue || *roundValue < 0) return std::nullopt;
    // A match that reached the round limit is over; resuming it would deal for ever.
    if (*roundValue >= kRoundLimit) return std::nullopt;

    const Json* marks = field("marks");
    if (!marks || !marks->is_array() || marks->size() != 3) return std::nullopt;
    Marks m{};
    for (int i = 0; i < 3; ++i) {
      const auto mark = jsonInteger((*marks)[i]);
      // Checked as 64-bit before the narrowing below, so a mark of 2147483648 is refused instead
      // of changing value.
      if (!mark || *mark < 0 || *mark > INT32_MAX) return std::nullopt;
      m[i] = static_cast<int>(*mark);
    }

    const Json* rules = field("rules");
    if (!rules || !rules->is_object()) return std::nullopt;
    const GameRules r = GameRules::fromJson(*rules);
    for (int mark : m) {
      // The engine looks for a loser only after scoring a round, so a match already decided would
      // get one more round if it were resumed.
      if (reachesTolvan(mark, r)) return std::nullopt;
    }

    const Json* decisions = field("decisions");
    if (!decisions || !decisions->is_array()) return std::nullopt;
    MatchSave save{MatchSnapshot{*seedValue, static_cast<int>(*roundValue), m, r}, {}};
    // A single malformed decision discards the whole save through the catch below, not just the
    // tail of the list.
    for (const Json& d : *decisions) save.decisions.push_back(decisionFromJson(d));
    return save;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tolvan
