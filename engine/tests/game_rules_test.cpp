/*
 * Checks how a rule set is read from JSON and written back. One table pairs each input with its
 * exact refusal text or with acceptance, and so also pins which check speaks first: the card total
 * before the dealt sizes, and both before the length of the match. A second test ties the
 * defaults, the copy and the written form together.
 */
#include <gtest/gtest.h>

#include "rules/rules.h"

namespace tolvan {
namespace {

struct RulesCase {
  const char* json;
  const char* error;  // nullptr: accepted
};

TEST(GameRules, FromJsonCases) {
  // An absent key takes its default, so cardsPerHand 8 alone meets a widow of 3: 3 * 8 + 3 = 27,
  // not 24. Sizes 9 and -3 do reach 3 * 9 - 3 = 24, and only the separate size check refuses them.
  // Integers must be written as such: 7.0 and 1e3 are refused despite their whole values, as is
  // 99999999999, which does not fit 32 bits.
  const std::vector<RulesCase> cases = {
      {R"({})", nullptr},
      {R"({"cardsPerHand": 8})", "hands and widow do not add up to 24 cards"},
      // Sizes that add up but that the deal does not follow.
      {R"({"cardsPerHand": 6, "widowSize": 6})", "a table deals seven cards a seat and a widow of three"},
      {R"({"cardsPerHand": 5, "widowSize": 9})", "a table deals seven cards a seat and a widow of three"},
      {R"({"cardsPerHand": 0, "widowSize": 24})", "a table deals seven cards a seat and a widow of three"},
      {R"({"cardsPerHand": -1, "widowSize": 27})", "a table deals seven cards a seat and a widow of three"},
      {R"({"cardsPerHand": 9, "widowSize": -3})", "a table deals seven cards a seat and a widow of three"},
      {R"({"cardsPerHand": 6, "widowSize": 6, "tolvanMarks": 0})", "a table deals seven cards a seat and a widow of three"},
      {R"({"tolvanMarks": 0})", "a match nobody can lose is not a match"},
      {R"({"tolvanMarks": 1})", nullptr},
      {R"({"mustBeat": "yes"})", "mustBeat is not a bool"},
      {R"({"mustBeat": null})", nullptr},
      {R"({"mustTrumpWhenVoid": 1})", "mustTrumpWhenVoid is not a bool"},
      {R"({"cardsPerHand": 7.0})", "cardsPerHand is not an integer"},
      {R"({"widowSize": "3"})", "widowSize is not an integer"},
      {R"({"drawBand": []})", "drawBand is not an integer"},
      {R"({"lowPenaltyMax": {}})", "lowPenaltyMax is not an integer"},
      {R"({"midPenaltyMax": true})", "midPenaltyMax is not an integer"},
      {R"({"lowPenaltyMarks": 1.5})", "lowPenaltyMarks is not an integer"},
      {R"({"midPenaltyMarks": "x"})", "midPenaltyMarks is not an integer"},
      {R"({"sweepPoints": 1e3})", "sweepPoints is not an integer"},
      {R"({"tolvanMarks": 99999999999})", "tolvanMarks is not an integer"},
      // The first bad key in declaration order decides.
      {R"({"mustBeat": 3, "cardsPerHand": "x"})", "cardsPerHand is not an integer"},
      {R"({"tolvanMarks": 0, "cardsPerHand": 8})", "hands and widow do not add up to 24 cards"},
      {R"({"unknown": 1, "cardsPerHand": null})", nullptr},
  };
  for (const auto& c : cases) {
    const Json j = Json::parse(c.json);
    if (!c.error) {
      EXPECT_NO_THROW(GameRules::fromJson(j)) << c.json;
      continue;
    }
    // Caught by hand because the text is compared as well as the type. An exception of another
    // type would leave the test body, fail the test and skip the remaining rows.
    try {
      GameRules::fromJson(j);
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), c.error) << c.json;
    }
  }
}

TEST(GameRules, DefaultsAndRoundTrip) {
  EXPECT_EQ(GameRules::fromJson(Json::object()), GameRules{});
  const GameRules r = GameRules{}.copyWith(true, false);
  EXPECT_TRUE(r.mustBeat);
  EXPECT_FALSE(r.mustTrumpWhenVoid);
  EXPECT_EQ(GameRules::fromJson(r.toJson()), r);
  // Both flags of r differ from their defaults, so this fails if an omitted argument meant the
  // default instead of the current value.
  EXPECT_EQ(r.copyWith(), r);
  // The text itself is compared, so a renamed or moved key fails here even where reading it back
  // would still work.
  EXPECT_EQ(GameRules{}.toJson().dump(),
            R"({"cardsPerHand":7,"widowSize":3,"drawBand":60,"lowPenaltyMax":30,"midPenaltyMax":59,)"
            R"("lowPenaltyMarks":4,"midPenaltyMarks":2,"sweepPoints":120,"tolvanMarks":12,"mustBeat":false,)"
            R"("mustTrumpWhenVoid":true})");
  // A field forgotten in either direction would come back as its default, 12 or 60, and break the
  // equality.
  GameRules odd;
  odd.tolvanMarks = 1;
  odd.drawBand = 50;
  EXPECT_EQ(GameRules::fromJson(odd.toJson()), odd);
}

}  // namespace
}  // namespace tolvan
