/*
 * Turns the rules into JSON and back. Reading starts from the default rules, overwrites the fields
 * whose keys are present, and checks the sizes only once all fields are in. A refusal is thrown as
 * a FormatError with a fixed message and an excerpt of the offending value.
 */
#include "rules/rules.h"

#include <climits>
#include <string>

#include "rules/outside_json.h"

namespace tolvan {
namespace {

// Leaves field as it was for a missing or null key, which is how the defaults survive.
void readInt(const Json& object, const char* key, int& field) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return;
  // Floats such as 7.0 are not integers; neither is anything past an int.
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    // The parser stores non-negative integers as unsigned, so this branch is mainly for negative
    // ones. Reading 64 bits lets the range be tested before narrowing.
    const auto v = it->get<std::int64_t>();
    if (v >= INT_MIN && v <= INT_MAX) {
      field = static_cast<int>(v);
      return;
    }
  } else if (it->is_number_unsigned() && it->get<std::uint64_t>() <= INT_MAX) {
    // 2147483647 still gets here; 2147483648 falls through to the throw.
    field = static_cast<int>(it->get<std::uint64_t>());
    return;
  }
  throw FormatError(std::string(key) + " is not an integer", jsonExcerpt(*it));
}

void readBool(const Json& object, const char* key, bool& field) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return;
  if (!it->is_boolean()) throw FormatError(std::string(key) + " is not a bool", jsonExcerpt(*it));
  field = it->get<bool>();
}

}  // namespace

// Keys must match those in fromJson: a key spelled differently there would be ignored and its
// default used.
Json GameRules::toJson() const {
  Json j = Json::object();
  j["cardsPerHand"] = cardsPerHand;
  j["widowSize"] = widowSize;
  j["drawBand"] = drawBand;
  j["lowPenaltyMax"] = lowPenaltyMax;
  j["midPenaltyMax"] = midPenaltyMax;
  j["lowPenaltyMarks"] = lowPenaltyMarks;
  j["midPenaltyMarks"] = midPenaltyMarks;
  j["sweepPoints"] = sweepPoints;
  j["tolvanMarks"] = tolvanMarks;
  j["mustBeat"] = mustBeat;
  j["mustTrumpWhenVoid"] = mustTrumpWhenVoid;
  return j;
}

GameRules GameRules::fromJson(const Json& object) {
  if (!object.is_object()) throw FormatError("rules are not an object", jsonExcerpt(object));
  GameRules r;
  readInt(object, "cardsPerHand", r.cardsPerHand);
  readInt(object, "widowSize", r.widowSize);
  readInt(object, "drawBand", r.drawBand);
  readInt(object, "lowPenaltyMax", r.lowPenaltyMax);
  readInt(object, "midPenaltyMax", r.midPenaltyMax);
  readInt(object, "lowPenaltyMarks", r.lowPenaltyMarks);
  readInt(object, "midPenaltyMarks", r.midPenaltyMarks);
  readInt(object, "sweepPoints", r.sweepPoints);
  readInt(object, "tolvanMarks", r.tolvanMarks);
  readBool(object, "mustBeat", r.mustBeat);
  readBool(object, "mustTrumpWhenVoid", r.mustTrumpWhenVoid);
  // The sum is taken in long long because three times a large stored int would overflow. The
  // defaults give 3 + 3 * 7 = 24.
  if (static_cast<long long>(r.widowSize) + 3LL * r.cardsPerHand != 24) {
    throw FormatError("hands and widow do not add up to 24 cards", jsonExcerpt(object));
  }
  // The deal and the engine's fixed-size lists know only this pattern; other
  // sizes that add up would corrupt a round rather than fail.
  if (r.cardsPerHand != 7) {
    // Six cards a hand with a widow of six also make 24, and are refused here.
    throw FormatError("a table deals seven cards a seat and a widow of three", jsonExcerpt(object));
  }
  if (r.tolvanMarks <= 0) throw FormatError("a match nobody can lose is not a match", jsonExcerpt(object));
  return r;
}

// An empty optional keeps the current value, so false can be set explicitly.
GameRules GameRules::copyWith(std::optional<bool> beat, std::optional<bool> trump) const {
  GameRules r = *this;
  if (beat) r.mustBeat = *beat;
  if (trump) r.mustTrumpWhenVoid = *trump;
  return r;
}

}  // namespace tolvan
