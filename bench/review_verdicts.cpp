// Every verdict of the review benchmark's rounds as text, one a line, and
// each round's time and solved positions on stderr: a change to the solver
// or the review must leave the text the same (compare two runs with diff).
// Usage: review_verdicts [ROUNDS]  (rounds of each role, 64 unless given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "review_samples.h"

namespace tolvan {
namespace {

void print(const char* name, const ReviewLine& line) { std::printf(" %s=%d/%d", name, line.marks, line.soloistPoints); }

void printVerdict(const char* role, const ReviewSample& s, const Verdict& v) {
  std::printf("%s seed %lld step %d kind %d", role, static_cast<long long>(s.seed), v.step, static_cast<int>(v.kind));
  print("chosen", v.chosen);
  print("best", v.best);
  print("take", v.take);
  print("refuse", v.refuse);
  std::printf(" bestIsTake=%d putBack=", v.bestIsTake);
  for (Card c : v.bestPutBack) std::printf("%d,", c.number());
  std::printf(" card=%d\n", v.bestCard.number());
}

}  // namespace
}  // namespace tolvan

int main(int argc, char** argv) {
  using namespace tolvan;
  const int count = argc > 1 ? std::atoi(argv[1]) : 64;
  if (count < 1) {
    std::fprintf(stderr, "usage: review_verdicts [ROUNDS]\n");
    return 2;
  }
  for (const bool soloist : {true, false}) {
    const char* role = soloist ? "soloist" : "defender";
    double worst = 0;
    double total = 0;
    std::size_t positions = 0;
    for (const ReviewSample& s : reviewSamples(soloist, count)) {
      const auto start = std::chrono::steady_clock::now();
      RoundReviewer reviewer(s.round, s.seat);
      for (int step : reviewer.judgedSteps()) printVerdict(role, s, reviewer.verdict(step));
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::fprintf(stderr, "%s seed %lld: %.1f ms, %zu positions\n", role, static_cast<long long>(s.seed), ms,
                   reviewer.positionsSolved());
      total += ms;
      worst = std::max(worst, ms);
      positions += reviewer.positionsSolved();
    }
    std::fprintf(stderr, "%s: %d rounds, avg %.1f ms, worst %.1f ms, %zu positions a round\n", role, count,
                 total / count, worst, positions / static_cast<std::size_t>(count));
  }
  return 0;
}
