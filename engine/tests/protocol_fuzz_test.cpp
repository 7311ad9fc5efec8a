// No decoder may crash, whatever arrives: valid frames mutated byte by byte,
// spliced with JSON fragments, and plain random text. Every outcome must be a
// decoded message or one of the two reader errors.
#include <gtest/gtest.h>

#include <random>

#include "protocol/messages.h"

namespace tolvan {
namespace {

// Valid frames to start from, covering both directions as well as events, requests and histories.
// A mutated valid frame gets past the outer checks far more often than random text does.
const std::vector<std::string> kSeeds = {
    R"({"v":2,"type":"roomState","code":"ABC234","seats":[{"seat":0,"name":"Ann","isAi":false,"connected":true}],"hostSeat":0,"yourSeat":0,"started":false})",
    R"({"v":2,"type":"gameStarted","rules":{"cardsPerHand":7,"widowSize":3,"mustBeat":true},"seedCommitment":"ab"})",
    R"({"v":2,"type":"event","event":{"kind":"roundScored","record":{"soloistSeat":2,"widowTaken":true,"soloistPoints":45,"pairPoints":75,"marksBefore":[2,4,0],"marksAfter":[2,4,2]}}})",
    R"({"v":2,"type":"event","event":{"kind":"matchFinished","tolvan":null,"marks":[3,12,5]}})",
    R"({"v":2,"type":"request","request":{"kind":"play","id":12,"seat":1,"hand":[3,17,24],"legalCards":[17,24],"trickLeader":2,"trickPlays":[{"seat":2,"card":20}],"completedTricks":[{"leader":0,"plays":[{"seat":0,"card":4},{"seat":1,"card":8},{"seat":2,"card":1}]}],"soloistSeat":0,"trickPoints":[21,0,10]}})",
    R"({"v":2,"type":"request","request":{"kind":"discard","id":2,"seat":2,"hand":[1,2,3,4,5,6,7,8,9,10],"dealtHand":[1,2,3,4,5,6,7],"widow":[8,9,10]}})",
    R"({"v":2,"type":"resyncStart","marks":[0,0,0],"history":[]})",
    R"({"v":2,"type":"seedReveal","seed":7,"salt":"x"})",
    R"({"v":2,"type":"createRoom","name":"Ann","aiSkill":3,"rules":{"cardsPerHand":7}})",
    R"({"v":2,"type":"discardAnswer","id":3,"cards":[9,2,20]})",
    R"({"v":2,"type":"playAnswer","id":12,"card":5})",
};
// Pieces that break a frame in a particular way: numbers beyond the range of a double or a 64-bit
// integer, a card one past 24, unbalanced brackets, an escaped zero character, and bytes that are
// not complete UTF-8.
const std::vector<std::string> kFragments = {"null", "-1", "1e400", "99999999999999999999", "[", "]", "{",
                                             "}", "\"", ",", ":", "[1,2,3]", "{}", "\"\\u0000\"", "0.5",
                                             "true", "25", "\xff", "\xe2\x82", "[[[[[[[[[["};

// Feeds one text to four decoders. Each has its own try, so a rejection by one does not keep the
// text from the next. An exception of any type other than the two caught here escapes and fails
// the test.
void decodeAll(const std::string& text) {
  for (int decoder = 0; decoder < 4; ++decoder) {
    try {
      switch (decoder) {
        case 0: {
          const ServerMessage m = decodeServerMessage(text);
          // Whatever decodes must encode again and rotate without harm.
          (void)encode(m);
          if (const auto* e = std::get_if<GameEventMsg>(&m)) {
            try {
              (void)mapSeats(e->event, seatRotation(1));
            } catch (const ProtocolException&) {
            }
          }
          if (const auto* r = std::get_if<DecisionRequestMsg>(&m)) {
            try {
              // A request that decodes can still be refused later, for instance a trick with too
              // many plays in toContext, so rotation and conversion are run as well.
              const AnyRequest local = mapSeats(r->request, seatRotation(2));
              if (const auto* p = std::get_if<PlayRequest>(&local)) (void)p->toContext(GameRules{});
              if (const auto* w = std::get_if<TakeWidowRequest>(&local)) (void)w->toContext();
            } catch (const ProtocolException&) {
            }
          }
          break;
        }
        case 1:
          (void)encode(decodeClientMessage(text));
          break;
        case 2: {
          // With the last argument false the parser returns a discarded value for bad JSON instead
          // of throwing its own exception type, which the catches below would let through.
          const Json o = Json::parse(text, nullptr, false);
          if (o.is_discarded()) break;
          (void)gameEventFromJson(o.is_object() && o.contains("event") ? o["event"] : o);
          break;
        }
        case 3: {
          const Json o = Json::parse(text, nullptr, false);
          if (o.is_discarded()) break;
          (void)decisionRequestFromJson(o.is_object() && o.contains("request") ? o["request"] : o);
          break;
        }
      }
    } catch (const ProtocolException&) {
    } catch (const FormatError&) {
    }
  }
}

TEST(ProtocolFuzz, MutatedFramesNeverCrashADecoder) {
  std::mt19937 random(2026);  // fixed: a failure must repeat
  for (int round = 0; round < 20000; ++round) {
    // The first draw picks the frame, the next decides on one to four mutations; each mutation
    // works on the result of the one before.
    std::string text = kSeeds[random() % kSeeds.size()];
    const int mutations = 1 + static_cast<int>(random() % 4);
    // An erase can leave the text empty, and the position below would then be a remainder by zero,
    // so the loop stops.
    for (int m = 0; m < mutations && !text.empty(); ++m) {
      const std::size_t at = random() % text.size();
      switch (random() % 4) {
        case 0:
          text[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          // Removes one to eight characters; erase stops at the end of the string when fewer are
          // left.
          text.erase(at, 1 + random() % 8);
          break;
        case 2:
          text.insert(at, kFragments[random() % kFragments.size()]);
          break;
        case 3: {
          // Swap a number for another, the likeliest way to reach deep checks.
          const auto digit = text.find_first_of("0123456789", at);
          // Replaces a single digit by a number from -10 to 49, so changing the 2 of card 20 can
          // give 490. The cast to int comes before the subtraction, as unsigned arithmetic would
          // wrap for small draws. Without a digit from this position on, the mutation does
          // nothing.
          if (digit != std::string::npos) text.replace(digit, 1, std::to_string(static_cast<int>(random() % 60) - 10));
          break;
        }
      }
    }
    decodeAll(text);
  }
}

TEST(ProtocolFuzz, RandomTextNeverCrashesADecoder) {
  std::mt19937 random(7);
  // JSON punctuation, digits and the letters of the literals and of common keys. Repeated letters
  // are drawn more often.
  const std::string alphabet = "{}[]\":,0123456789-.eE truefalsnl\\uvtypekindcard";
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    decodeAll(text);
  }
  // Deep nesting is a case of its own, because a reader that recurses per bracket could exhaust
  // the stack. The first text never closes its brackets, the second closes all 8000 of them.
  decodeAll(std::string(9000, '['));
  decodeAll(std::string(8000, '[') + std::string(8000, ']'));
}

}  // namespace
}  // namespace tolvan
