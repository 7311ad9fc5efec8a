// One line per event of interest on standard error. Callers pass codes, seats
// and reasons only: never a token, a seed before its reveal, or a frame.
// As text, a time stamp and the line; as JSON, one object a line with the
// time, the level, an event name, the table's code and the seat when the
// line names them, and the line itself as "message".
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace tolvan::server {

enum class LogFormat { text, json };

void setLogQuiet(bool quiet);
void setLogFormat(LogFormat format);
void logLine(std::string_view line);

// The line as it is written, without its newline.
std::string formatLogLine(LogFormat format, std::string_view line, std::time_t now);

}  // namespace tolvan::server
