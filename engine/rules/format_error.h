// The error of the strict readers of outside data: a fixed message, and the
// offending text for the log.
#pragma once

#include <stdexcept>
#include <string>

namespace tolvan {

class FormatError : public std::runtime_error {
 public:
  FormatError(const std::string& message, std::string source = {})
      : std::runtime_error(message), _source(std::move(source)) {}
  const std::string& source() const { return _source; }

 private:
  std::string _source;
};

}  // namespace tolvan
