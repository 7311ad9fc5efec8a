// The envelope, the typed readers with their exact messages, cards on the
// wire and the rotation of seats.
#include <gtest/gtest.h>

#include "protocol/wire.h"

namespace tolvan {
namespace {

// Runs f and turns its outcome into a string that a table can compare. Only a ProtocolException is
// caught, so an exception of another type escapes and fails the test. The marker for success is
// not empty, so a failure with an empty message still differs from it.
std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProtocolException& e) {
    return e.message();
  }
  return "<no failure>";
}

TEST(Envelope, DecodesOrFailsWithItsMessage) {
  struct Case {
    std::string text;
    std::string failure;  // empty: decodes
  };
  // The head is 26 characters and the closing quote and brace are 2, so 8164 letters fill the
  // frame to exactly 8192.
  const std::string pad8192 = [] {
    std::string head = R"({"v":2,"type":"pong","x":")";
    return head + std::string(8192 - head.size() - 2, 'a') + "\"}";
  }();
  // Position 30 lies inside the run of letters, so the JSON stays valid and only the length can
  // cause the failure.
  const std::string pad8193 = pad8192.substr(0, 30) + "a" + pad8192.substr(30);
  // 8192 UTF-16 units written with three-byte characters: accepted.
  const std::string wide = [] {
    std::string head = R"({"v":2,"type":"pong","x":")";
    std::string s = head;
    // Each character is one UTF-16 unit but three bytes, so this frame has 24520 bytes: a limit
    // counted in bytes would refuse it.
    for (std::size_t i = 0; i < 8192 - head.size() - 2; ++i) s += "\xE2\x82\xAC";
    return s + "\"}";
  }();
  // The outer object counts as a level: 31 lists inside it make 32 levels and pass, 32 lists make
  // 33 and fail. Brackets inside a string do not count. A missing version reads as null, and the
  // version is reported even when the type is missing too.
  const std::vector<Case> cases = {
      {R"({"v":2,"type":"pong"})", ""},
      {pad8192, ""},
      {wide, ""},
      {pad8193, "frame too large"},
      {"[]", "frame is not a JSON object"},
      {"{}", "unsupported protocol version: null"},
      {R"({"v":1,"type":"pong"})", "unsupported protocol version: 1"},
      {R"({"v":"2"})", "unsupported protocol version: \"2\""},
      {R"({"v":2.0})", "unsupported protocol version: 2.0"},
      // A message shows the size of a list, never its contents.
      {R"({"v":[1,[2],3]})", "unsupported protocol version: an array of 3"},
      {R"({"v":2,"type":"pong","x":)" + std::string(31, '[') + std::string(31, ']') + "}", ""},
      {R"({"v":2,"type":"pong","x":)" + std::string(32, '[') + std::string(32, ']') + "}", "frame nested too deeply"},
      {R"({"v":2,"type":"pong","x":")" + std::string(40, '[') + "\"}", ""},
  };
  // The limit cases prove nothing unless the frames have exactly these lengths, so a wrong length
  // stops the test here.
  ASSERT_EQ(pad8192.size(), 8192u);
  ASSERT_EQ(utf16Length(wide), 8192u);
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { decodeEnvelope(c.text); }), c.failure.empty() ? "<no failure>" : c.failure)
        << c.text.substr(0, 60);
  }
  // Only the start of the message is compared; the text after the prefix is left open.
  const std::string bad = failureOf([] { decodeEnvelope("{\"v\":"); });
  EXPECT_EQ(bad.rfind("invalid JSON: ", 0), 0u) << bad;
}

TEST(Readers, AcceptOrFailWithTheKeyInTheMessage) {
  // 1e3 is a whole number but is parsed as floating point, so readInt refuses it. The value of
  // "big" is beyond the 32-bit maximum of 2147483647.
  const Json o = Json::parse(R"({"s":"x","i":3,"f":1.5,"e":1e3,"b":true,"l":[1,2],"c":[1,25],"m":[1,"2"],
    "n":null,"w":5,"big":99999999999,"t":"1"})");
  struct Case {
    std::function<void()> read;
    std::string failure;
  };
  // The OrNull readers give no value for both null and an absent key, but still fail on a wrong
  // type, whereas readStringOr falls back to an empty string. A bad list element fails without
  // naming the key.
  const std::vector<Case> cases = {
      {[&] { EXPECT_EQ(readString(o, "s"), "x"); }, ""},
      {[&] { readString(o, "i"); }, "expected string at \"i\""},
      {[&] { EXPECT_EQ(readInt(o, "i"), 3); }, ""},
      {[&] { readInt(o, "f"); }, "expected int at \"f\""},
      {[&] { readInt(o, "e"); }, "expected int at \"e\""},
      {[&] { readInt(o, "absent"); }, "expected int at \"absent\""},
      {[&] { readInt32(o, "big"); }, "expected int at \"big\""},
      {[&] { EXPECT_TRUE(readBool(o, "b")); }, ""},
      {[&] { readBool(o, "n"); }, "expected bool at \"n\""},
      {[&] { readList(o, "hand"); }, "expected list at \"hand\""},
      {[&] { EXPECT_EQ(readIntList(o, "l"), (std::vector<int>{1, 2})); }, ""},
      {[&] { readIntList(o, "m"); }, "expected an int"},
      {[&] { readCards(o, "c"); }, "card number out of range: 25"},
      {[&] { readCards(o, "m"); }, "expected an int"},
      {[&] { EXPECT_FALSE(readCardsOrNull(o, "n")); }, ""},
      {[&] { EXPECT_FALSE(readCardsOrNull(o, "absent")); }, ""},
      {[&] { readCardsOrNull(o, "w"); }, "expected card list? at \"w\""},
      {[&] { EXPECT_FALSE(readIntOrNull(o, "n")); }, ""},
      {[&] { readIntOrNull(o, "t"); }, "expected int? at \"t\""},
      {[&] { EXPECT_EQ(readStringOr(o, "i"), ""); }, ""},
      {[&] { readObject(o, "l"); }, "expected an object"},
      {[&] { decodeCard(0); }, "card number out of range: 0"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A lambda cannot be printed, so the index identifies the failing case.
    EXPECT_EQ(failureOf(cases[i].read), cases[i].failure.empty() ? "<no failure>" : cases[i].failure)
        << "case " << i;
  }
}

TEST(Readers, ACardListLongerThanTheDeckFails) {
  Json o = Json::object();
  o["hand"] = Json::array();
  // The numbers run from 1 to 24 and then 1 again, so each is a valid card and only the count of
  // 25 is at fault.
  for (int i = 0; i < 25; ++i) o["hand"].push_back(1 + i % 24);
  EXPECT_EQ(failureOf([&] { readCards(o, "hand"); }), "too many cards at \"hand\"");
}

TEST(Cards, TravelAsTheirNumbersInOrder) {
  CardList cards{cardOf(24), cardOf(1), cardOf(13)};
  // The numbers are deliberately unsorted, so an encoder that sorted them would fail.
  EXPECT_EQ(encodeCards(cards).dump(), "[24,1,13]");
  EXPECT_EQ(decodeCards(encodeCards(cards)), cards);
}

TEST(SeatRotation, MapsSeatsAndPerSeatLists) {
  struct Case {
    int mySeat;
    std::array<int, 3> localOf;  // local seat of server seats 0, 1, 2
  };
  // The player's own seat becomes local seat 0 and the others follow in order: with mySeat 1,
  // server seat 2 becomes 1 and server seat 0 becomes 2.
  for (const Case& c : {Case{0, {0, 1, 2}}, Case{1, {2, 0, 1}}, Case{2, {1, 2, 0}}}) {
    for (int s = 0; s < 3; ++s) EXPECT_EQ(rotateSeat(s, c.mySeat), c.localOf[s]);
  }
  // In C++ -4 % 3 is -1, so a plain remainder would leave the range.
  EXPECT_EQ(rotateSeat(-4, 0), 2);  // every integer lands in 0..2
  const SeatMap toLocal = seatRotation(1);
  // Each value moves to the local seat of its server seat: 10 belongs to server seat 0, which is
  // local seat 2, so it ends up last.
  EXPECT_EQ(mapSeatList({10, 20, 30}, toLocal), (std::vector<int>{20, 30, 10}));
  EXPECT_EQ(failureOf([&] { mapSeatList({1, 2}, toLocal); }), "a per-seat list needs three entries");
}

}  // namespace
}  // namespace tolvan
