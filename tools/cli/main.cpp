// tolvan-cli: scripting and tournaments on the engine. Every command prints
// compact JSON on one line; a bad command line prints one usage line on
// standard error and exits with status 2.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"

namespace {

constexpr const char* kUsage =
    "usage: tolvan-cli deal --seed S [--round R] | "
    "legal --hand N,N,... [--trick N,N] [--must-beat] [--no-must-trump] | "
    "match --seed S --seats A,B,C [--log] | "
    "arena --a X --b Y --deals N [--seed S] [--worlds W] [--bound oracle] [--by-kind] [--json] | "
    "inference --deals N [--seed S] [--a X] [--b Y] [--worlds W] [--weight K] | "
    "bench | replay FILE"
#ifdef TOLVAN_CLI_VERIFY_DEALS
    " | verify-deals --commitment HEX --seed S --salt HEX [--rounds N]"
#endif
    ;

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvan::cli;
  const std::map<std::string, int (*)(const std::vector<std::string>&)> commands = {
      {"deal", dealCommand},
      {"legal", legalCommand},
      {"match", matchCommand},
      {"arena", arenaCommand},
      {"inference", inferenceCommand},
      {"bench", benchCommand},
      {"replay", replayCommand},
#ifdef TOLVAN_CLI_VERIFY_DEALS
      {"verify-deals", verifyDealsCommand},
#endif
  };
  if (argc < 2 || !commands.count(argv[1])) {
    std::cerr << kUsage << '\n';
    return 2;
  }
  try {
    return commands.at(argv[1])(std::vector<std::string>(argv + 2, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << kUsage << " (" << e.what() << ")\n";
    return 2;
  }
}
