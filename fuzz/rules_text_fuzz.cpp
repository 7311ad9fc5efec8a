// The rules screen's Markdown subset: any text parses into sections whose
// texts came from the input, and inline runs and spans cope with any text.
#include "fuzz_check.h"
#include "screens/rules_markdown.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvan;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto sections = rules_md::parse(text);
  fuzz::check(rules_md::parse(text) == sections, "parsing is a function of the text");
  for (const auto& section : sections) {
    fuzz::check(section.title.size() <= text.size(), "a title is part of the text");
    (void)rules_md::spans(section.title);
  }
  qsizetype runChars = 0;
  for (const auto& run : rules_md::inlineRuns(text)) runChars += run.text.size();
  fuzz::check(runChars <= text.size(), "inline runs hold no more than the text");
  return 0;
}
