// What every protocol message shares: the envelope with its version, the limit
// on an incoming frame, the strict typed readers whose messages are part of the
// behaviour, cards as their numbers 1..24, and the rotation of the server's
// seats into the local table's seats (local 0 is always this client).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/error_code.h"
#include "rules/card.h"
#include "rules/rules.h"

namespace tolvan {

inline constexpr int kProtocolVersion = 2;
// Counted in UTF-16 code units; a frame of exactly this length is accepted.
inline constexpr std::size_t kMaxFrameChars = 8192;
// The same limit in bytes of UTF-8: a UTF-16 unit is at most three bytes.
inline constexpr std::size_t kMaxFrameBytes = 3 * kMaxFrameChars;

// The one error of every reader and decoder of the protocol.
class ProtocolException : public std::runtime_error {
 public:
  explicit ProtocolException(std::string message, ErrorCode code = ErrorCode::badFrame)
      : std::runtime_error("ProtocolException: " + message), _message(std::move(message)), _code(code) {}
  const std::string& message() const { return _message; }
  // What the server answers a frame that failed so.
  ErrorCode code() const { return _code; }

 private:
  std::string _message;
  ErrorCode _code;
};

std::string readString(const Json& object, std::string_view key);
std::int64_t readInt(const Json& object, std::string_view key);
// readInt for values that must fit 32 bits (seats, points, rounds); a larger
// integer fails with the same message.
int readInt32(const Json& object, std::string_view key);
bool readBool(const Json& object, std::string_view key);
const Json& readList(const Json& object, std::string_view key);
std::vector<int> readIntList(const Json& object, std::string_view key);
CardList readCards(const Json& object, std::string_view key);
std::optional<CardList> readCardsOrNull(const Json& object, std::string_view key);
std::optional<int> readIntOrNull(const Json& object, std::string_view key);
std::string readStringOr(const Json& object, std::string_view key);
// Keys that newer peers add: absent or null gives nothing, any other value
// must have the key's type like a required one.
bool hasKey(const Json& object, std::string_view key);
std::optional<std::int64_t> readOptionalInt(const Json& object, std::string_view key);
std::optional<bool> readOptionalBool(const Json& object, std::string_view key);
// The value under key when it is a JSON object, else "expected an object".
const Json& readObject(const Json& object, std::string_view key);
const Json& requireObject(const Json& value);

// The JSON object of one frame: size, syntax, object, version, in that order.
Json decodeEnvelope(std::string_view text);
// The length of UTF-8 text in UTF-16 code units.
std::size_t utf16Length(std::string_view text);

Card decodeCard(std::int64_t number);
CardList decodeCards(const Json& array);
Json encodeCards(const CardList& cards);

// An insertion-ordered object with "v" and "type" first.
Json envelope(std::string_view type);

// Seat rotation: server seat s is local seat (s - mySeat + 3) mod 3.
using SeatMap = std::function<int(int)>;
int rotateSeat(int serverSeat, int mySeat);
SeatMap seatRotation(int mySeat);
// A per-seat list re-indexed by local seat; fails unless it has three entries.
std::vector<int> mapSeatList(const std::vector<int>& list, const SeatMap& toLocal);

}  // namespace tolvan
