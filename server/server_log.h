// One line per event of interest on standard error. Callers pass codes, seats
// and reasons only: never a token, a seed before its reveal, or a frame.
#pragma once

#include <string_view>

namespace tolvan::server {

void setLogQuiet(bool quiet);
void logLine(std::string_view line);

}  // namespace tolvan::server
