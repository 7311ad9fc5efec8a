// The small Markdown subset of the rules files: "# " sections, "### "
// headings, paragraphs, "- "/"* " bullets, two-column tables, **bold** and
// *italic* runs and <!-- comments -->. Everything else is paragraph text.
#pragma once

#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

namespace tolvan::rules_md {

struct Heading {
  QString text;
  friend bool operator==(const Heading&, const Heading&) = default;
};
struct Paragraph {
  QString text;
  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};
struct Bullets {
  QStringList items;
  friend bool operator==(const Bullets&, const Bullets&) = default;
};
struct Table {
  std::vector<std::pair<QString, QString>> rows;
  friend bool operator==(const Table&, const Table&) = default;
};
using Block = std::variant<Heading, Paragraph, Bullets, Table>;

struct Section {
  QString title;
  std::vector<Block> blocks;
  friend bool operator==(const Section&, const Section&) = default;
};

struct Run {
  bool bold = false;
  bool italic = false;
  QString text;
  friend bool operator==(const Run&, const Run&) = default;
};

std::vector<Section> parse(const QString& text);
std::vector<Run> inlineRuns(const QString& text);
// The runs as rich text for a label: bold in the accent colour, italic in italics.
QString spans(const QString& text);

}  // namespace tolvan::rules_md
