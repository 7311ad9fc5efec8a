/*
 * Turns a small part of Markdown into sections of blocks, and a line of text into runs or HTML.
 * parse reads line by line, gathering paragraph lines, bullets or table rows until a line of
 * another kind, or a blank one, flushes them into the current section's blocks. Inline stars stay
 * in the block text until inlineRuns splits them, which spans uses to build HTML.
 */
#include "screens/rules_markdown.h"

#include <optional>

#include <QRegularExpression>

namespace tolvan::rules_md {

std::vector<Section> parse(const QString& source) {
  static const QRegularExpression comment("<!--.*?-->", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression separator("^:?-+:?$");
  QString text = source;
  // Removed before the split into lines, so a comment may run over several of them.
  text.remove(comment);

  std::vector<Section> sections;
  // Empty until the first "# " line. Blocks gathered before it are dropped, and a text without
  // such a line gives no sections.
  std::optional<QString> title;
  std::vector<Block> blocks;
  QStringList paragraph;
  QStringList bullets;
  std::vector<std::pair<QString, QString>> rows;

  const auto flushParagraph = [&] {
    if (!paragraph.isEmpty()) blocks.push_back(Paragraph{paragraph.join(' ')});
    paragraph.clear();
  };
  const auto flushBullets = [&] {
    if (!bullets.isEmpty()) blocks.push_back(Bullets{bullets});
    bullets.clear();
  };
  const auto flushTable = [&] {
    if (!rows.empty()) blocks.push_back(Table{rows});
    rows.clear();
  };
  // The order of the three does not matter, since a line of one kind flushes the other two and at
  // most one holds anything.
  const auto flushAll = [&] {
    flushParagraph();
    flushBullets();
    flushTable();
  };

  for (const QString& raw : text.split('\n')) {
    // Trailing space is cut first, so a line of spaces counts as blank and a carriage return
    // disappears.
    QString line = raw;
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    if (line.startsWith("# ")) {
      flushAll();
      if (title) sections.push_back({*title, std::move(blocks)});
      // A moved-from vector has no promised content, so it is reset before the next section.
      blocks = {};
      title = line.mid(2).trimmed();
    } else if (line.startsWith("### ")) {
      flushAll();
      blocks.push_back(Heading{line.mid(4).trimmed()});
    } else if (line.startsWith("|")) {
      flushParagraph();
      flushBullets();
      QStringList cells;
      for (const QString& piece : line.split('|')) {
        // Dropping empty pieces removes those outside the outer bars: "| a | b |" gives a and b.
        if (!piece.trimmed().isEmpty()) cells.append(piece.trimmed());
      }
      // Looks for one cell that is not dashes. If there is one, the row's first two cells are
      // kept; a row of dashes alone adds nothing.
      for (const QString& cell : cells) {
        if (separator.match(cell).hasMatch()) continue;
        if (cells.size() >= 2) rows.emplace_back(cells[0], cells[1]);
        break;
      }
    } else if (line.startsWith("- ") || line.startsWith("* ")) {
      flushParagraph();
      flushTable();
      bullets.append(line.mid(2).trimmed());
    } else if (!line.isEmpty()) {
      flushBullets();
      flushTable();
      paragraph.append(line.trimmed());
    } else {
      flushAll();
    }
  }
  flushAll();
  if (title) sections.push_back({*title, std::move(blocks)});

  // A Markdown table's first row is its header.
  for (Section& section : sections) {
    for (Block& block : section.blocks) {
      if (auto* table = std::get_if<Table>(&block); table && !table->rows.empty()) table->rows.erase(table->rows.begin());
    }
  }
  return sections;
}

std::vector<Run> inlineRuns(const QString& text) {
  // The double star is tried first, so "**b**" is not taken for italics. "a **b** c" gives plain
  // "a ", bold "b" and plain " c".
  static const QRegularExpression pattern(R"(\*\*(.+?)\*\*|\*([^*]+?)\*)",
                                          QRegularExpression::DotMatchesEverythingOption);
  std::vector<Run> runs;
  qsizetype at = 0;
  auto it = pattern.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    if (m.capturedStart() > at) runs.push_back({false, false, text.mid(at, m.capturedStart() - at)});
    // A start of -1 means the bold group took no part in the match, so it was the italic one.
    if (m.capturedStart(1) >= 0) {
      runs.push_back({true, false, m.captured(1)});
    } else {
      runs.push_back({false, true, m.captured(2)});
    }
    at = m.capturedEnd();
  }
  // Text without markers, empty text included, comes back as a single plain run.
  if (runs.empty()) return {{false, false, text}};
  if (at < text.size()) runs.push_back({false, false, text.mid(at)});
  return runs;
}

QString spans(const QString& text) {
  QString html;
  for (const Run& run : inlineRuns(text)) {
    // Escaped after the split, so the tags added below are the only markup; bold shows as a
    // colour, not a weight.
    const QString escaped = run.text.toHtmlEscaped();
    if (run.bold) {
      html += "<span style=\"color:#E0A868;\">" + escaped + "</span>";
    } else if (run.italic) {
      html += "<i>" + escaped + "</i>";
    } else {
      html += escaped;
    }
  }
  return html;
}

}  // namespace tolvan::rules_md
