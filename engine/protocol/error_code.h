// The server's refusals: one code each, with the wire text an "error" frame's
// "code" carries. Server and client both speak these values; neither compares
// the text.
#pragma once

#include <iosfwd>
#include <string_view>

namespace tolvan {

enum class ErrorCode {
  badFrame,
  frameTooLarge,
  rateLimited,
  serverError,
  serverFull,
  badName,
  badRequest,
  badRules,
  roomNotFound,
  roomFull,
  alreadySeated,
  alreadyStarted,
  notInRoom,
  notHost,
  notFinished,
  notYourTurn,
  illegalMove,
  invalidToken,
  tableStuck,
  // A code this build does not know, from a newer server; written back as "unknown".
  unknown,
};

std::string_view wireText(ErrorCode code);
// The code with this wire text; unknown for any other text.
ErrorCode errorCodeOf(std::string_view text);
// The wire text, for logs and test messages.
std::ostream& operator<<(std::ostream& out, ErrorCode code);

}  // namespace tolvan
