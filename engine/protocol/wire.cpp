/*
 * Reads and writes the parts that protocol messages have in common. The typed readers fetch a
 * value through valueAt, which turns a missing key and a non-object parent into null, and then
 * check its type; the strict ones throw ProtocolException, the optional ones let null pass.
 * decodeEnvelope takes a frame from raw text to an object of the right version, and the message
 * decoders read their fields from such an object. The seat functions at the end turn server seats
 * into local ones.
 */
#include "protocol/wire.h"

#include <climits>

#include "rules/match_save.h"
#include "rules/outside_json.h"

namespace tolvan {
namespace {

// Lives as long as the program, because valueAt hands out references to it.
const Json kNull;

// The result refers into object or to kNull, so it must not outlive object. A key holding null
// looks the same as an absent one.
const Json& valueAt(const Json& object, std::string_view key) {
  if (!object.is_object()) return kNull;
  const auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

std::optional<std::int64_t> integerOf(const Json& value) {
  // Unsigned values come first because is_number_integer is true for them too, and one above
  // INT64_MAX would turn negative in the signed read. A number written with a fraction, such as
  // 3.0, is no integer here.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::optional<int> int32Of(const Json& value) {
  const auto v = integerOf(value);
  if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

// The cards of a list; a list under a key says where a longer one was, for a
// longer list cannot hold distinct cards.
CardList cardsOf(const Json& array, std::string_view key) {
  CardList cards;
  for (const Json& element : array) {
    const auto n = integerOf(element);
    if (!n) throw ProtocolException("expected an int");
    // Decoded before the capacity test, so a bad card number is reported ahead of a list that is
    // too long.
    const Card card = decodeCard(*n);
    if (cards.size() == CardList::capacity()) {
      throw ProtocolException(key.empty() ? "too many cards" : "too many cards at " + quoted(key));
    }
    cards.push_back(card);
  }
  return cards;
}

}  // namespace

std::string readString(const Json& object, std::string_view key) {
  const Json& v = valueAt(object, key);
  if (!v.is_string()) throw ProtocolException("expected string at " + quoted(key));
  return v.get<std::string>();
}

std::int64_t readInt(const Json& object, std::string_view key) {
  const auto v = integerOf(valueAt(object, key));
  if (!v) throw ProtocolException("expected int at " + quoted(key));
  return *v;
}

int readInt32(const Json& object, std::string_view key) {
  const auto v = int32Of(valueAt(object, key));
  if (!v) throw ProtocolException("expected int at " + quoted(key));
  return *v;
}

bool readBool(const Json& object, std::string_view key) {
  const Json& v = valueAt(object, key);
  if (!v.is_boolean()) throw ProtocolException("expected bool at " + quoted(key));
  return v.get<bool>();
}

// Returns a reference into object and makes no copy; object must outlive the loop over the list.
const Json& readList(const Json& object, std::string_view key) {
  const Json& v = valueAt(object, key);
  if (!v.is_array()) throw ProtocolException("expected list at " + quoted(key));
  return v;
}

// The length is left to the users of the list: mapSeatList, for one, insists on three entries.
std::vector<int> readIntList(const Json& object, std::string_view key) {
  std::vector<int> out;
  for (const Json& element : readList(object, key)) {
    const auto v = int32Of(element);
    if (!v) throw ProtocolException("expected an int");
    out.push_back(*v);
  }
  return out;
}

CardList readCards(const Json& object, std::string_view key) { return cardsOf(readList(object, key), key); }

std::optional<CardList> readCardsOrNull(const Json& object, std::string_view key) {
  const Json& v = valueAt(object, key);
  if (v.is_null()) return std::nullopt;
  // Tested here although readCards tests it again, so that the message carries the "?" of an
  // optional list.
  if (!v.is_array()) throw ProtocolException("expected card list? at " + quoted(key));
  return readCards(object, key);
}

std::optional<int> readIntOrNull(const Json& object, std::string_view key) {
  const Json& v = valueAt(object, key);
  if (v.is_null()) return std::nullopt;
  const auto i = int32Of(v);
  if (!i) throw ProtocolException("expected int? at " + quoted(key));
  return *i;
}

// A value of another type counts as missing instead of failing, so the caller cannot tell either
// from an empty string that was sent.
std::string readStringOr(const Json& object, std::string_view key) {
  const Json& v = valueAt(object, key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

bool hasKey(const Json& object, std::string_view key) {
  return !valueAt(object, key).is_null();
}

std::optional<std::int64_t> readOptionalInt(const Json& object, std::string_view key) {
  if (!hasKey(object, key)) return std::nullopt;
  return readInt(object, key);
}

std::optional<bool> readOptionalBool(const Json& object, std::string_view key) {
  if (!hasKey(object, key)) return std::nullopt;
  return readBool(object, key);
}

const Json& requireObject(const Json& value) {
  if (!value.is_object()) throw ProtocolException("expected an object");
  return value;
}

const Json& readObject(const Json& object, std::string_view key) { return requireObject(valueAt(object, key)); }

// Counts lead bytes and does not validate the text. One ASCII letter, one three-byte and one
// four-byte character take 8 bytes and give 1 + 1 + 2 = 4 units.
std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b & 0xC0) == 0x80) continue;  // continuation byte
    units += b >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
  }
  return units;
}

Json decodeEnvelope(std::string_view text) {
  // Valid UTF-8 never has more units than bytes, so a text within the limit in bytes skips the
  // count. 5000 two-byte characters are 10000 bytes but 5000 units, and pass.
  if (text.size() > kMaxFrameChars && utf16Length(text) > kMaxFrameChars) {
    throw ProtocolException("frame too large", ErrorCode::frameTooLarge);
  }
  // Looks at the raw text, so it has to come before the parser descends into it.
  if (!jsonDepthWithin(text)) throw ProtocolException("frame nested too deeply");
  Json frame;
  try {
    frame = Json::parse(text);
  } catch (const Json::exception& e) {  // syntax errors and numbers past a double alike
    throw ProtocolException(std::string("invalid JSON: ") + e.what());
  }
  if (!frame.is_object()) throw ProtocolException("frame is not a JSON object");
  const Json& v = valueAt(frame, "v");
  // An empty optional is unequal to any number, so a missing version or one that is no integer
  // fails here too.
  if (integerOf(v) != kProtocolVersion) {
    throw ProtocolException("unsupported protocol version: " + jsonExcerpt(v));
  }
  return frame;
}

Card decodeCard(std::int64_t number) {
  const auto card = cardByNumber(number);
  if (!card) throw ProtocolException("card number out of range: " + std::to_string(number));
  return *card;
}

CardList decodeCards(const Json& array) { return cardsOf(array, {}); }

Json encodeCards(const CardList& cards) { return cardsToJson(cards); }

Json envelope(std::string_view type) {
  Json j = Json::object();
  j["v"] = kProtocolVersion;
  j["type"] = type;
  return j;
}

int rotateSeat(int serverSeat, int mySeat) {
  // The subtraction is done in long long, as two extreme ints would overflow an int. The remainder
  // keeps the sign of its left side: for seat -5 and mySeat 0 it is -2 % 3 = -2, which the next
  // line lifts to 1.
  const long long r = (static_cast<long long>(serverSeat) - mySeat + 3) % 3;
  return static_cast<int>(r < 0 ? r + 3 : r);
}

SeatMap seatRotation(int mySeat) {
  // mySeat is captured by value, so the map can outlive this call.
  return [mySeat](int s) { return rotateSeat(s, mySeat); };
}

std::vector<int> mapSeatList(const std::vector<int>& list, const SeatMap& toLocal) {
  if (list.size() != 3) throw ProtocolException("a per-seat list needs three entries");
  std::vector<int> out(3);
  // toLocal must give 0, 1 and 2 once each, since its result is used as an index unchecked. With
  // seatRotation(1), {10, 20, 30} becomes {20, 30, 10}.
  for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(toLocal(i))] = list[static_cast<std::size_t>(i)];
  return out;
}

}  // namespace tolvan
