/*
 * Turns the server's running counters and a snapshot into one page of Prometheus text. The
 * histogram is kept cumulative as times are observed, so writing it out needs no further sums. The
 * process figures are read from /proc into the snapshot, which has to happen before metricsText is
 * called for them to appear. metricsText then passes everything through one MetricsWriter, which
 * appends to a single string in call order: each family's header first, then its samples.
 */
#include "server_metrics.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tolvan::server {

void AnswerHistogram::observe(double seconds) {
  // There is no break after the first match because Prometheus buckets are cumulative: 0.003 s
  // adds one to the 0.005 bucket and to each of the eight above it. A time over 2.5 s enters no
  // bucket and shows only in count and sum.
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    if (seconds <= kBounds[i]) ++buckets[i];
  }
  ++count;
  sum += seconds;
}

void readProcessUsage(ServerSnapshot& snapshot) {
  std::ifstream stat("/proc/self/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command's name stands in brackets and may itself hold spaces or brackets, so fields are
  // counted from the last closing one. When the file cannot be read the text is empty, nothing is
  // found and the snapshot keeps its values.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return;
  // After the command's name: state is field 3, utime and stime 14 and 15, rss 24.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  // Counting starts at 3 because the process id and the name were cut off with the bracket. Fields
  // are read as text since the state is a letter; only the wanted ones are converted.
  for (int i = 3; i <= 24 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
    // The resident size is given in pages: 1000 pages of 4096 bytes make 4096000 bytes.
    if (i == 24) snapshot.residentBytes = std::stod(field) * static_cast<double>(sysconf(_SC_PAGESIZE));
  }
  // User and system time are added in clock ticks; at 100 ticks a second, 250 ticks are 2.5
  // seconds.
  snapshot.cpuSeconds = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {

class MetricsWriter {
 public:
  // Call this once for a name, before its samples: the format wants one header for a family and
  // its samples kept together below it.
  void family(const char* name, const char* type, const char* help) {
    _out += "# HELP ";
    _out += name;
    _out += ' ';
    _out += help;
    _out += "\n# TYPE ";
    _out += name;
    _out += ' ';
    _out += type;
    _out += '\n';
  }
  void sample(const std::string& name, double value, const std::string& labels = {}) {
    char number[40];
    // 17 significant digits bring a double back exactly, and a whole count such as 1234 still
    // prints as 1234. The longest result, with sign and exponent, fits the buffer.
    std::snprintf(number, sizeof number, "%.17g", value);
    _out += name;
    // The labels go out as given, so the caller supplies the quotes and any escaping.
    if (!labels.empty()) _out += "{" + labels + "}";
    _out += ' ';
    _out += number;
    _out += '\n';
  }
  void single(const char* name, const char* type, const char* help, double value) {
    family(name, type, help);
    sample(name, value);
  }
  std::string take() { return std::move(_out); }

 private:
  std::string _out;
};

void byCode(MetricsWriter& w, const char* name, const char* help, const std::array<std::uint64_t, kErrorCodes>& counts) {
  w.family(name, "counter", help);
  for (std::size_t i = 0; i < kErrorCodes; ++i) {
    // A code that has not occurred gets no sample, which keeps the page short; the family's header
    // is written even when every count is zero.
    if (counts[i] == 0) continue;
    w.sample(name, static_cast<double>(counts[i]),
             "code=\"" + std::string(wireText(static_cast<ErrorCode>(i))) + "\"");
  }
}

}  // namespace

std::string metricsText(const ServerCounters& c, const ServerSnapshot& s) {
  MetricsWriter w;
  w.single("tolvan_connections_open", "gauge", "Player connections open now.", static_cast<double>(s.connections));
  w.family("tolvan_tables", "gauge", "Tables by state.");
  w.sample("tolvan_tables", static_cast<double>(s.tablesWaiting), "state=\"waiting\"");
  w.sample("tolvan_tables", static_cast<double>(s.tablesPlaying), "state=\"playing\"");
  w.sample("tolvan_tables", static_cast<double>(s.tablesFinished), "state=\"finished\"");
  w.family("tolvan_seats", "gauge", "Seats of every table by who plays them.");
  w.sample("tolvan_seats", static_cast<double>(s.seatsPerson), "kind=\"person\"");
  w.sample("tolvan_seats", static_cast<double>(s.seatsComputer), "kind=\"computer\"");
  w.sample("tolvan_seats", static_cast<double>(s.seatsAway), "kind=\"away\"");
  w.single("tolvan_frames_received_total", "counter", "Frames received from players.",
           static_cast<double>(c.framesIn));
  w.single("tolvan_frames_sent_total", "counter", "Frames sent to players.", static_cast<double>(c.framesOut));
  byCode(w, "tolvan_frames_rejected_total", "Frames refused before the lobby saw them, by error code.", c.rejected);
  byCode(w, "tolvan_errors_sent_total", "Error frames sent, by error code.", c.errors);

  const char* histogram = "tolvan_answer_to_event_seconds";
  w.family(histogram, "histogram", "Time from a person's answer to the next event sent to them.");
  char bound[32];
  for (std::size_t i = 0; i < AnswerHistogram::kBounds.size(); ++i) {
    // The short form keeps the label readable and stable: 0.1 stays "0.1", where the 17 digits
    // used for values would give 0.10000000000000001.
    std::snprintf(bound, sizeof bound, "%g", AnswerHistogram::kBounds[i]);
    w.sample(std::string(histogram) + "_bucket", static_cast<double>(c.answerToEvent.buckets[i]),
             "le=\"" + std::string(bound) + "\"");
  }
  // The last bucket has no bound, so it equals the number of observations, including those above
  // 2.5 s.
  w.sample(std::string(histogram) + "_bucket", static_cast<double>(c.answerToEvent.count), "le=\"+Inf\"");
  w.sample(std::string(histogram) + "_sum", c.answerToEvent.sum);
  w.sample(std::string(histogram) + "_count", static_cast<double>(c.answerToEvent.count));

  w.single("tolvan_turn_takeovers_total", "counter", "Questions the turn clock handed to the computer.",
           static_cast<double>(c.takeovers));
  w.single("tolvan_rematches_total", "counter", "Rematches dealt.", static_cast<double>(c.rematches));

  w.family("tolvan_master_cards_total", "counter", "Master cards asked for, by who played them.");
  // The three outcomes split the cards asked for without overlap: 10 asked, 7 answered and 2 of
  // those cheaper give 5, 2 and 3. The counts are unsigned, so cheaper must not exceed answered,
  // nor answered exceed asked, or a difference wraps to a huge number.
  w.sample("tolvan_master_cards_total", static_cast<double>(s.masterAnswered - s.masterCheap), "outcome=\"searched\"");
  w.sample("tolvan_master_cards_total", static_cast<double>(s.masterCheap), "outcome=\"searched_cheaper\"");
  w.sample("tolvan_master_cards_total", static_cast<double>(s.masterAsked - s.masterAnswered), "outcome=\"hard\"");
  w.single("tolvan_master_cards_timed_out_total", "counter", "Master cards whose search ran out of time.",
           static_cast<double>(s.masterTimedOut));
  w.single("tolvan_master_cards_busy_total", "counter", "Master cards refused at once: the queue was full.",
           static_cast<double>(s.masterBusy));
  w.single("tolvan_master_queue_depth", "gauge", "Master cards waiting for a worker now.",
           static_cast<double>(s.masterQueue));
  w.single("tolvan_master_search_seconds", "gauge", "A full search's time on a worker, a running mean.",
           s.masterSearchMs / 1000.0);

  // A server alone leaves these families out altogether instead of showing them as zero.
  if (s.grouped) {
    w.single("tolvan_directory_round_trips_total", "counter", "Round trips to the room directory.",
             static_cast<double>(s.directoryRoundTrips));
    w.single("tolvan_directory_failures_total", "counter", "Round trips to the room directory that failed.",
             static_cast<double>(s.directoryFailures));
    w.single("tolvan_relay_links_open", "gauge", "Players' links to the node that holds their table, open now.",
             static_cast<double>(c.relayLinks));
  }
  w.single("tolvan_draining", "gauge", "1 while the server drains after a signal.", s.draining ? 1 : 0);
  w.single("tolvan_ready", "gauge", "1 while the server accepts new tables.", s.ready ? 1 : 0);
  w.single("process_resident_memory_bytes", "gauge", "Resident memory size in bytes.", s.residentBytes);
  w.single("process_cpu_seconds_total", "counter", "Total user and system CPU time spent in seconds.",
           s.cpuSeconds);
  return w.take();
}

}  // namespace tolvan::server
