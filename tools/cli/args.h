// A small reader for "--name value" and "--flag" command lines. Any mistake
// throws UsageError, which main turns into the usage line and exit status 2.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvan::cli {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  // valued: options that take a value; flags: options that stand alone.
  Args(const std::vector<std::string>& words, const std::set<std::string>& valued, const std::set<std::string>& flags);

  bool has(const std::string& name) const { return _values.count(name) || _flags.count(name); }
  std::string text(const std::string& name) const;
  // Any decimal integer, taken modulo 2^64 (a seed keeps its low bits).
  std::int64_t integer(const std::string& name) const;
  std::int64_t integer(const std::string& name, std::int64_t fallback) const;
  // A comma-separated list of integers; empty text gives an empty list.
  std::vector<int> integers(const std::string& name) const;

 private:
  std::map<std::string, std::string> _values;
  std::set<std::string> _flags;
};

std::int64_t parseInteger(const std::string& text);

}  // namespace tolvan::cli
