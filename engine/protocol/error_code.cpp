/*
 * Translates refusal codes to wire text and back by searching one table in both directions, so a
 * single entry serves writing, reading and stream output. What the table lacks becomes unknown
 * instead of raising an error.
 */
#include "protocol/error_code.h"

#include <array>
#include <ostream>
#include <utility>

namespace tolvan {

namespace {

// The size is written out and has to grow with the enum: a 21st entry does not compile until it
// does, and a code without an entry is written as "unknown".
constexpr std::array<std::pair<ErrorCode, std::string_view>, 20> kWireTexts = {{
    {ErrorCode::badFrame, "bad_frame"},
    {ErrorCode::frameTooLarge, "frame_too_large"},
    {ErrorCode::rateLimited, "rate_limited"},
    {ErrorCode::serverError, "server_error"},
    {ErrorCode::serverFull, "server_full"},
    {ErrorCode::badName, "bad_name"},
    {ErrorCode::badRequest, "bad_request"},
    {ErrorCode::badRules, "bad_rules"},
    {ErrorCode::roomNotFound, "room_not_found"},
    {ErrorCode::roomFull, "room_full"},
    {ErrorCode::alreadySeated, "already_seated"},
    {ErrorCode::alreadyStarted, "already_started"},
    {ErrorCode::notInRoom, "not_in_room"},
    {ErrorCode::notHost, "not_host"},
    {ErrorCode::notFinished, "not_finished"},
    {ErrorCode::notYourTurn, "not_your_turn"},
    {ErrorCode::illegalMove, "illegal_move"},
    {ErrorCode::invalidToken, "invalid_token"},
    {ErrorCode::tableStuck, "table_stuck"},
    {ErrorCode::unknown, "unknown"},
}};

}  // namespace

std::string_view wireText(ErrorCode code) {
  for (const auto& [c, text] : kWireTexts) {
    if (c == code) return text;
  }
  return "unknown";
}

ErrorCode errorCodeOf(std::string_view text) {
  for (const auto& [code, t] : kWireTexts) {
    if (t == text) return code;
  }
  // A text such as "room_gone" ends here. Writing the result back gives "unknown", so the received
  // text is lost.
  return ErrorCode::unknown;
}

std::ostream& operator<<(std::ostream& out, ErrorCode code) { return out << wireText(code); }

}  // namespace tolvan
