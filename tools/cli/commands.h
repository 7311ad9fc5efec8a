// The subcommands of tolvan-cli. Each prints compact JSON on standard output
// (arena prints a table unless asked for JSON) and returns the exit status;
// bad arguments throw UsageError.
#pragma once

#include <string>
#include <vector>

namespace tolvan::cli {

int dealCommand(const std::vector<std::string>& args);
int legalCommand(const std::vector<std::string>& args);
int matchCommand(const std::vector<std::string>& args);
int arenaCommand(const std::vector<std::string>& args);
int inferenceCommand(const std::vector<std::string>& args);
int benchCommand(const std::vector<std::string>& args);
int replayCommand(const std::vector<std::string>& args);
int verifyDealsCommand(const std::vector<std::string>& args);

}  // namespace tolvan::cli
