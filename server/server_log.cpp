#include "server_log.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tolvan::server {
namespace {

bool quietLog = false;  // set once at start-up, before the loop runs
LogFormat logFormat = LogFormat::text;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Lines about a table begin "table CODE"; a seat is named "seat N".
std::optional<std::string> tableOf(std::string_view line) {
  if (!startsWith(line, "table ")) return std::nullopt;
  const std::string_view rest = line.substr(6);
  return std::string(rest.substr(0, rest.find_first_of(" :")));
}

std::optional<int> seatOf(std::string_view line) {
  const std::size_t at = line.find("seat ");
  if (at == std::string_view::npos || at + 5 >= line.size() || !std::isdigit(static_cast<unsigned char>(line[at + 5]))) {
    return std::nullopt;
  }
  return line[at + 5] - '0';
}

// The fixed words of a line, joined by "_": what varies (the table's code, a
// seat, numbers, addresses, what stands in brackets) is left out, so each
// kind of line gets one stable name a log pipeline can group by.
std::string eventOf(std::string_view line, bool hasTable) {
  if (hasTable) {
    line.remove_prefix(std::min(line.size(), line.find_first_of(" :", 6)));
  }
  std::vector<std::string> words;
  int depth = 0;
  std::string word;
  bool variable = false;
  const auto flush = [&] {
    if (!word.empty() && !variable && words.size() < 8) words.push_back(word);
    word.clear();
    variable = false;
  };
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    if (c == '(') ++depth;
    if (c == ')') {
      depth = std::max(0, depth - 1);
      continue;
    }
    if (depth > 0) continue;
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c == ' ' || c == ',' || c == ';' || (c == ':' && (i + 1 >= line.size() || line[i + 1] == ' '))) {
      flush();
    } else {
      variable = true;  // digits, dots and colons inside: a number or an address
    }
  }
  // "seat" before its number is part of what varies.
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "seat" && seatOf(line)) continue;
    if (words[i] == "at" && i + 1 < words.size() && words[i + 1] == "seat") continue;
    if (!out.empty()) out += '_';
    for (const char c : words[i]) out += c == '\'' ? '_' : c;
  }
  return out.empty() ? "server" : out;
}

const char* levelOf(std::string_view line) {
  for (const char* fault : {"error handling", "the match stopped", "accept failed", "out of descriptors"}) {
    if (line.find(fault) != std::string_view::npos) return "error";
  }
  for (const char* refusal : {"refused", "rejected", "closed ", "dropped an outgoing", "cannot be reached", "went unanswered"}) {
    if (line.find(refusal) != std::string_view::npos) return "warning";
  }
  return "info";
}

}  // namespace

void setLogQuiet(bool quiet) { quietLog = quiet; }
void setLogFormat(LogFormat format) { logFormat = format; }

std::string formatLogLine(LogFormat format, std::string_view line, std::time_t now) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  if (format == LogFormat::text) return std::string(stamp) + " " + std::string(line);
  nlohmann::ordered_json record;
  record["time"] = stamp;
  record["level"] = levelOf(line);
  const std::optional<std::string> table = tableOf(line);
  record["event"] = eventOf(line, table.has_value());
  if (table) record["table"] = *table;
  if (const auto seat = seatOf(line)) record["seat"] = *seat;
  record["message"] = std::string(line);
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void logLine(std::string_view line) {
  if (quietLog) return;
  const std::string text =
      formatLogLine(logFormat, line, std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace tolvan::server
