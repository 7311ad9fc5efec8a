/*
 * Looks up message texts by key and fills in their parameters. An accessor pairs a table pointer
 * with a locale name; load replaces the one global accessor and of hands out copies of it, so a
 * copy taken earlier keeps its language. Named messages go through _format, which substitutes
 * placeholders in the other form, while counted ones go through _plural, which first picks a form
 * by the language's rule. Both try the accessor's table, then the English one, and finally show
 * the key itself.
 */
#include "core/texts.h"

#include <algorithm>

namespace tolvan {
namespace {

// Matches exact canonical names only, so "ru_RU" finds a table while "ru" or "ru_BY" gives null,
// which the accessors treat as English.
const MessageTable* tableNamed(const QString& name) {
  if (name == "en") return &englishMessages();
  if (name == "ru_RU") return &russianMessages();
  return nullptr;
}

// Built during static initialisation, so englishMessages() must already be callable before main.
S gCurrent = S::forLocale(QLocale(QLocale::English));

// Picks the form for a category, with other as the fallback for a form the message leaves null.
const char* pick(const MessageForms& f, PluralCategory category, long long n) {
  // Checked before the category because 0 is many in Russian and other in English, so a zero form
  // would otherwise never be reached.
  if (n == 0 && f.zero) return f.zero;
  const char* chosen = nullptr;
  switch (category) {
    case PluralCategory::zero: chosen = f.zero; break;
    case PluralCategory::one: chosen = f.one; break;
    case PluralCategory::few: chosen = f.few; break;
    case PluralCategory::many: chosen = f.many; break;
    case PluralCategory::other: break;
  }
  return chosen ? chosen : f.other;
}

}  // namespace

// Classifies by the absolute value, so -1 takes the same form as 1. A language code other than
// "ru" follows the English rule.
PluralCategory pluralCategory(const QString& languageCode, long long n) {
  const long long a = n < 0 ? -n : n;
  if (languageCode == "ru") {
    // 1, 21 and 101 are one, but 11 and 111 are not: 111 % 10 is 1, yet 111 % 100 is 11.
    if (a % 10 == 1 && a % 100 != 11) return PluralCategory::one;
    // 2 to 4, 22 and 104 are few, while 12 to 14 and 112 fall through to many, as do 0, 5 and 11.
    if (a % 10 >= 2 && a % 10 <= 4 && !(a % 100 >= 12 && a % 100 <= 14)) return PluralCategory::few;
    return PluralCategory::many;
  }
  return a == 1 ? PluralCategory::one : PluralCategory::other;
}

// Only the first two parts survive: "RU-ru" becomes "ru_RU", and "zh-Hans-CN" becomes "zh_Hans".
QString S::canonicalName(const QString& name) {
  QString n = name;
  n.replace('-', '_');
  const auto parts = n.split('_');
  // Splitting an empty name still yields one empty part, so first() is valid and the result is
  // empty.
  if (parts.size() < 2) return parts.first().toLower();
  QString country = parts[1];
  // Up to three characters count as a country code and are upper-cased; a longer part, such as the
  // script "Hans", keeps its case.
  if (country.size() <= 3) country = country.toUpper();
  return parts[0].toLower() + "_" + country;
}

S S::forLocale(const QLocale& locale) {
  // QLocale has already replaced deprecated language codes ("iw" → "he").
  const QString language = QLocale::languageToCode(locale.language());
  // Without a territory the name is the bare language, which avoids a trailing underscore and an
  // empty country.
  const QString name = locale.territory() == QLocale::AnyTerritory
                           ? language
                           : canonicalName(language + "_" + QLocale::territoryToCode(locale.territory()));
  const MessageTable* table = tableNamed(name);
  // Regional English such as "en_GB" has no entry of its own in tableNamed, so the language
  // decides. The accessor still reports "en_GB" as its name.
  if (!table && language == "en") table = &englishMessages();
  return S(table, name);
}

void S::load(const QLocale& locale) { gCurrent = forLocale(locale); }
S S::of() { return gCurrent; }

// Passes no arguments, so a template keeps its placeholders visible and a plural message shows its
// other form.
QString S::text(std::string_view key) const { return _format(key, {}); }

// Resolves the key, then copies the template piece by piece, replacing each known {name}. The
// argument names must match the placeholders in the tables exactly, including case.
QString S::_format(std::string_view key, std::initializer_list<std::pair<const char*, QString>> args) const {
  const MessageForms* forms = nullptr;
  if (_table) {
    if (auto it = _table->find(key); it != _table->end()) forms = &it->second;
  }
  if (!forms) {
    auto it = englishMessages().find(key);
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    if (it == englishMessages().end()) return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    forms = &it->second;
  }
  // One pass, so a parameter's value is never read as a placeholder itself.
  const QString source = QString::fromUtf8(forms->other);
  QString text;
  qsizetype i = 0;
  while (i < source.size()) {
    const qsizetype open = source.indexOf('{', i);
    const qsizetype close = open < 0 ? -1 : source.indexOf('}', open);
    // No complete placeholder is left; the final return appends the rest, including an unclosed
    // brace.
    if (close < 0) break;
    text += source.mid(i, open - i);
    const QString name = source.mid(open + 1, close - open - 1);
    const auto arg = std::find_if(args.begin(), args.end(), [&](const auto& a) { return name == a.first; });
    // An unknown placeholder stays in the text with its braces, which makes a mismatched name
    // visible on screen.
    text += arg != args.end() ? arg->second : source.mid(open, close - open + 1);
    // For "Hi {name}!" the braces are at 3 and 8, so copying resumes at 9 with the "!".
    i = close + 1;
  }
  return text + source.mid(i);
}

// Unlike _format, this must keep track of which language supplied the message, because the form
// depends on it.
QString S::_plural(std::string_view key, long long n) const {
  const MessageTable* table = _table;
  auto it = table ? table->find(key) : englishMessages().end();
  QString language = _name.section('_', 0, 0);
  if (!table || it == table->end()) {
    table = &englishMessages();
    it = table->find(key);
    // The rule has to change together with the table: under the Russian rule 21 is one, which
    // would pick the English singular for 21.
    language = "en";
  }
  if (it == table->end()) return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  QString text = QString::fromUtf8(pick(it->second, pluralCategory(language, n), n));
  // The number keeps its sign although the form was chosen without it. Only {n} is filled in here;
  // other placeholders stay as they are.
  return text.replace("{n}", QString::number(n));
}

#define TOLVAN_DEFINE_PLAIN(key) \
  QString S::key() const { return _format(#key, {}); }
// Defines one method per listed key, with the method's name turned into the lookup key, so
// renaming a key means renaming its table entries too.
TOLVAN_PLAIN_MESSAGES(TOLVAN_DEFINE_PLAIN)
#undef TOLVAN_DEFINE_PLAIN

QString S::aboutIconModel(const QString& title, const QString& author) const {
  return _format("aboutIconModel", {{"title", title}, {"author", author}});
}
QString S::aboutVersion(const QString& version) const { return _format("aboutVersion", {{"version", version}}); }
QString S::discardBy(const QString& name) const { return _format("discardBy", {{"name", name}}); }
// The parameter must be called {n} in the tables, since _plural fills in no other name.
QString S::discardPrompt(int n) const { return _plural("discardPrompt", n); }
QString S::gameOverTolvanIs(const QString& name) const { return _format("gameOverTolvanIs", {{"name", name}}); }
QString S::marksDelta(int n) const { return _plural("marksDelta", n); }
QString S::mpComputerName(int number) const {
  // QString::number writes plain digits without the locale's grouping, here and in the other
  // numeric parameters.
  return _format("mpComputerName", {{"number", QString::number(number)}});
}
QString S::mpPlayedForYou(const QString& cards) const { return _format("mpPlayedForYou", {{"cards", cards}}); }
QString S::mpTimeRanOutPlayed(const QString& card) const { return _format("mpTimeRanOutPlayed", {{"card", card}}); }
QString S::mpTimeRanOutPutBack(const QString& cards) const {
  return _format("mpTimeRanOutPutBack", {{"cards", cards}});
}
QString S::mpPresenceBack(const QString& name) const { return _format("mpPresenceBack", {{"name", name}}); }
QString S::mpPresenceComputerPlays(const QString& name) const {
  return _format("mpPresenceComputerPlays", {{"name", name}});
}
QString S::mpPresenceCountdown(const QString& name, int seconds) const {
  return _format("mpPresenceCountdown", {{"name", name}, {"seconds", QString::number(seconds)}});
}
QString S::mpPresenceDropped(const QString& name, int seconds) const {
  return _format("mpPresenceDropped", {{"name", name}, {"seconds", QString::number(seconds)}});
}
QString S::mpPresenceThinking(const QString& name) const { return _format("mpPresenceThinking", {{"name", name}}); }
QString S::mpPresenceYourTurn(int seconds) const {
  return _format("mpPresenceYourTurn", {{"seconds", QString::number(seconds)}});
}
QString S::mpQuickTerms(const QString& strength, const QString& rules) const {
  return _format("mpQuickTerms", {{"strength", strength}, {"rules", rules}});
}
QString S::mpRematchOffered(const QString& name) const { return _format("mpRematchOffered", {{"name", name}}); }
QString S::mpRulesMarks(int marks) const { return _format("mpRulesMarks", {{"marks", QString::number(marks)}}); }
QString S::mpTerms(const QString& strength, const QString& rules) const {
  return _format("mpTerms", {{"strength", strength}, {"rules", rules}});
}
QString S::roundResultLine(const QString& name, int solo, int pair) const {
  return _format("roundResultLine", {{"name", name}, {"solo", QString::number(solo)}, {"pair", QString::number(pair)}});
}
QString S::roundResultYou(int solo, int pair) const {
  return _format("roundResultYou", {{"solo", QString::number(solo)}, {"pair", QString::number(pair)}});
}
QString S::trickWonBy(const QString& name, int points) const {
  // The points go through _format, so the wording around them does not change with the count.
  return _format("trickWonBy", {{"name", name}, {"points", QString::number(points)}});
}
QString S::trickWonByYou(int points) const { return _format("trickWonByYou", {{"points", QString::number(points)}}); }
QString S::widowOwner(const QString& name) const { return _format("widowOwner", {{"name", name}}); }
QString S::widowOwnerDiamonds(const QString& name) const { return _format("widowOwnerDiamonds", {{"name", name}}); }
QString S::widowOwnerHearts(const QString& name) const { return _format("widowOwnerHearts", {{"name", name}}); }
QString S::widowOwnerHighestJack(const QString& name) const {
  return _format("widowOwnerHighestJack", {{"name", name}});
}
QString S::widowOwnerSpades(const QString& name) const { return _format("widowOwnerSpades", {{"name", name}}); }
QString S::dealNumberNote(const QString& number) const { return _format("dealNumberNote", {{"number", number}}); }
QString S::recordNote(const QString& number, const QString& strength) const {
  return _format("recordNote", {{"number", number}, {"strength", strength}});
}
QString S::reviewTitle(int round) const { return _format("reviewTitle", {{"round", QString::number(round)}}); }
QString S::reviewTrick(int trick, int count) const {
  return _format("reviewTrick", {{"trick", QString::number(trick)}, {"count", QString::number(count)}});
}
QString S::reviewProgress(int done, int count) const {
  return _format("reviewProgress", {{"done", QString::number(done)}, {"count", QString::number(count)}});
}
QString S::reviewChoice(const QString& take, const QString& refuse) const {
  return _format("reviewChoice", {{"take", take}, {"refuse", refuse}});
}
QString S::reviewOutcome(const QString& marks, int points) const {
  // The marks arrive as finished text, while the points are converted here.
  return _format("reviewOutcome", {{"marks", marks}, {"points", QString::number(points)}});
}
QString S::reviewPutBack(const QString& cards) const { return _format("reviewPutBack", {{"cards", cards}}); }
QString S::reviewPlayed(const QString& card) const { return _format("reviewPlayed", {{"card", card}}); }
QString S::reviewCost(const QString& cost, const QString& better) const {
  return _format("reviewCost", {{"cost", cost}, {"better", better}});
}
QString S::reviewCostMarks(int n) const { return _plural("reviewCostMarks", n); }
QString S::reviewCostPoints(int n) const { return _plural("reviewCostPoints", n); }
// Joins two finished phrases, so their plural forms have to be chosen before the call.
QString S::reviewCostBoth(const QString& marks, const QString& points) const {
  return _format("reviewCostBoth", {{"marks", marks}, {"points", points}});
}
QString S::widowPointsRegardless(int points) const {
  return _format("widowPointsRegardless", {{"points", QString::number(points)}});
}
QString S::widowRefusedBy(const QString& name) const { return _format("widowRefusedBy", {{"name", name}}); }
QString S::widowTakenBy(const QString& name) const { return _format("widowTakenBy", {{"name", name}}); }

}  // namespace tolvan
