/*
 * Pins down the wording a player meets in English and Russian, and how a locale selects it. Two
 * sources are involved: S fills in messages with plural forms and parameters, while TableStrings
 * offers fixed tables that are told apart by address. They read locales differently: Russian with
 * Ukraine as its territory gets English from S but the Russian table from TableStrings. S::load
 * sets the current texts that of() returns for both, so of() is read after it. Opponent names come
 * from a seeded generator, which makes the draws repeatable.
 */
#include <set>

#include <gtest/gtest.h>

#include "core/card_words.h"
#include "core/opponent_names.h"
#include "core/table_strings.h"
#include "core/texts.h"

namespace tolvan {
namespace {

const QLocale kEnglish(QLocale::English);
const QLocale kRussian(QLocale::Russian, QLocale::Russia);

TEST(Texts, BothTablesHoldTheSameKeys) {
  // Each loop finds only keys absent from the other table, so both directions are needed.
  for (const auto& [key, forms] : englishMessages()) EXPECT_TRUE(russianMessages().contains(key)) << key;
  for (const auto& [key, forms] : russianMessages()) EXPECT_TRUE(englishMessages().contains(key)) << key;
}

TEST(Texts, CardNamesAndRefusalsInBothLanguages) {
  const S en = S::forLocale(kEnglish), ru = S::forLocale(kRussian);
  const Card queenOfClubs{Suit::clubs, Rank::queen}, aceOfHearts{Suit::hearts, Rank::ace};
  EXPECT_EQ(spokenCardName(queenOfClubs, en), "Queen of clubs, trump");
  EXPECT_EQ(spokenCardName(aceOfHearts, en), "Ace of hearts");
  EXPECT_EQ(spokenCardName(queenOfClubs, ru), QString::fromUtf8("Дама треф, козырь"));
  EXPECT_EQ(spokenCardName(Card{Suit::diamonds, Rank::six}, ru), QString::fromUtf8("Шестёрка бубён"));
  EXPECT_EQ(refusalText(PlayRefusal::followTrumps, en), "You must follow trumps");
  EXPECT_EQ(refusalText(PlayRefusal::beat, en), "You must beat the trick");
  EXPECT_EQ(refusalText(PlayRefusal::trump, en), "You must trump");
  EXPECT_EQ(refusalText(PlayRefusal::followSuit, ru), QString::fromUtf8("Нужно отвечать в масть"));
}

TEST(Texts, PluralForms) {
  struct Case {
    QLocale locale;
    int n;
    const char* marks;
  };
  // English has forms for none, one and the rest. Russian goes by the last digits: 21 takes the
  // form of 1, and 22 and 104 that of 2 to 4, but 11 and 12 join 25 in the form for many.
  const Case cases[] = {
      {kEnglish, 0, "no marks"},   {kEnglish, 1, "+1 mark"},    {kEnglish, 2, "+2 marks"},
      {kEnglish, 21, "+21 marks"}, {kRussian, 0, "без штрафа"}, {kRussian, 1, "+1 штраф"},
      {kRussian, 21, "+21 штраф"},  {kRussian, 22, "+22 штрафа"},  {kRussian, 11, "+11 штрафов"},
      {kRussian, 25, "+25 штрафов"}, {kRussian, 12, "+12 штрафов"}, {kRussian, 104, "+104 штрафа"},
  };
  for (const Case& c : cases) {
    const QString marks = S::forLocale(c.locale).marksDelta(c.n);
    EXPECT_EQ(marks, QString::fromUtf8(c.marks)) << c.n;
    // Marks never read as card points: in Russian those are "очки".
    EXPECT_FALSE(marks.contains(QString::fromUtf8("очк"))) << marks.toStdString();
  }
  // For 1 both languages spell the number out, so this form holds no digit.
  EXPECT_EQ(S::forLocale(kEnglish).discardPrompt(1), "Put one more card back");
  EXPECT_EQ(S::forLocale(kEnglish).discardPrompt(3), "Put 3 more cards back");
  EXPECT_EQ(S::forLocale(kRussian).discardPrompt(1), "Отложите ещё одну карту");
  EXPECT_EQ(S::forLocale(kRussian).discardPrompt(2), "Отложите ещё 2 карты");
  EXPECT_EQ(S::forLocale(kRussian).discardPrompt(0), "Отложите ещё 0 карт");  // no zero form: many
  // The review's costs: marks and card points apart, in both languages.
  EXPECT_EQ(S::forLocale(kEnglish).reviewCostPoints(1), "1 card point");
  // Each count picks its own plural first; reviewCostBoth joins two finished phrases, not numbers.
  EXPECT_EQ(S::forLocale(kEnglish).reviewCostBoth(S::forLocale(kEnglish).reviewCostMarks(2),
                                                  S::forLocale(kEnglish).reviewCostPoints(15)),
            "2 marks and 15 card points");
  EXPECT_EQ(S::forLocale(kRussian).reviewCostPoints(21), QString::fromUtf8("21 очко"));
  EXPECT_EQ(S::forLocale(kRussian).reviewCostPoints(3), QString::fromUtf8("3 очка"));
  EXPECT_EQ(S::forLocale(kRussian).reviewCostMarks(5), QString::fromUtf8("5 штрафов"));
}

TEST(Texts, ParametersAndWordOrder) {
  const S en = S::forLocale(kEnglish);
  const S ru = S::forLocale(kRussian);
  EXPECT_EQ(en.roundResultLine("Athos", 70, 50), "Athos alone: 70 — pair: 50");
  EXPECT_EQ(en.aboutIconModel("Goat", "Ann"), "Icon model “Goat” by Ann");
  // The word before the name carries the grammatical case, so the name can go in undeclined.
  EXPECT_EQ(ru.widowOwner("Атос"), "Крестовый валет у игрока Атос");
  EXPECT_EQ(ru.gameOverTolvanIs("Атос"), "Толван — Атос");
  // A value that looks like a placeholder stays as it is.
  EXPECT_EQ(en.roundResultLine("{pair}", 1, 2), "{pair} alone: 1 — pair: 2");
}

TEST(Texts, UnknownLocaleFallsBackToEnglish) {
  for (const QLocale& locale : {QLocale(QLocale::German), QLocale(QLocale::Russian, QLocale::Ukraine)}) {
    const S s = S::forLocale(locale);
    EXPECT_EQ(s.settingsTitle(), "Settings");
    EXPECT_EQ(s.marksDelta(1), "+1 mark");
  }
  // Compares addresses: the table itself must be returned, not a copy with equal texts.
  EXPECT_EQ(&TableStrings::forLocale(QLocale(QLocale::German)), &TableStrings::english);
}

TEST(Texts, CanonicalLocaleNames) {
  // Letter case and the separator are both normalised; a bare language such as "en" stays without
  // a territory.
  for (const char* name : {"ru-RU", "ru_ru", "ru-ru", "RU_ru", "ru_RU"}) EXPECT_EQ(S::canonicalName(name), "ru_RU");
  EXPECT_EQ(S::canonicalName("en"), "en");
}

TEST(Texts, LoadInstallsTheTable) {
  S::load(kRussian);
  EXPECT_EQ(S::of().settingsTitle(), "Настройки");
  EXPECT_EQ(&TableStrings::of(), &TableStrings::russian);
  // Loading replaces the current texts for the whole process, so ending on English keeps Russian
  // from reaching tests that run later.
  S::load(kEnglish);
  EXPECT_EQ(S::of().settingsTitle(), "Settings");
}

TEST(TableStringsTest, RussianForAnyRussianLocale) {
  for (const QLocale& locale :
       {QLocale(QLocale::Russian), QLocale(QLocale::Russian, QLocale::Ukraine), QLocale("ru_RU")}) {
    EXPECT_EQ(&TableStrings::forLocale(locale), &TableStrings::russian);
  }
  // These are plain C strings, so STREQ compares the characters where EQ would compare pointers.
  EXPECT_STREQ(TableStrings::english.quit, "Quit");
  EXPECT_STREQ(TableStrings::russian.cancel, "Отмена");
}

TEST(OpponentNamesTest, SameSeedSameNamesAndDistinct) {
  EXPECT_GT(OpponentNames::all().size(), 40u);
  // Drawing advances a generator, so each call that must match gets a fresh one with the same
  // seed.
  QRandomGenerator a(7), b(7);
  const QStringList first = OpponentNames::pick(2, "en", a);
  EXPECT_EQ(first, OpponentNames::pick(2, "en", b));
  EXPECT_NE(first[0], first[1]);
  QRandomGenerator c(7);
  const QStringList russian = OpponentNames::pick(2, "ru", c);
  // The language changes only the spelling: the entry behind the first English name must supply
  // the first Russian one.
  for (const OpponentName& n : OpponentNames::all()) {
    if (first[0] == QString::fromUtf8(n.englishName)) {
      EXPECT_EQ(russian[0], QString::fromUtf8(n.russianName));
    }
  }
  QRandomGenerator d(1);
  // Asking for more than the pool holds must still work and yield the whole pool; the set's size
  // also shows that no two entries share an English name.
  const QStringList all = OpponentNames::pick(1000, "en", d);
  EXPECT_EQ(std::set<QString>(all.begin(), all.end()).size(), OpponentNames::all().size());
}

}  // namespace
}  // namespace tolvan
