/*
 * Builds card names and refusal reasons from the message table passed in, so the caller's table
 * decides the language. Nothing is cached, and a new table takes effect on the next call.
 */
#include "core/card_words.h"

#include <QStringList>

namespace tolvan {

QString spokenCardName(Card card, const S& s) {
  QString rank;
  switch (card.rank) {
    case Rank::six: rank = s.cardRankSix(); break;
    case Rank::jack: rank = s.cardRankJack(); break;
    case Rank::queen: rank = s.cardRankQueen(); break;
    case Rank::king: rank = s.cardRankKing(); break;
    case Rank::ten: rank = s.cardRankTen(); break;
    case Rank::ace: rank = s.cardRankAce(); break;
  }
  QString suit;
  switch (card.suit) {
    case Suit::clubs: suit = s.cardSuitClubs(); break;
    case Suit::spades: suit = s.cardSuitSpades(); break;
    case Suit::hearts: suit = s.cardSuitHearts(); break;
    case Suit::diamonds: suit = s.cardSuitDiamonds(); break;
  }
  // The plain name is finished first and then put whole into the trump phrase, so each language
  // can place the trump wording where it likes.
  const QString name = s.cardName().replace("{rank}", rank).replace("{suit}", suit);
  return isTrump(card) ? s.cardTrump().replace("{card}", name) : name;
}

QString shortCardText(Card card, const S& s) {
  // All three tables are indexed by the enum values, so their order must follow Rank and Suit; 10
  // comes after the king.
  static const char* const kRanks[] = {"6", "J", "Q", "K", "10", "A"};
  static const char* const kRanksRu[] = {"6", "В", "Д", "К", "10", "Т"};
  static const char* const kSuits[] = {"♦", "♥", "♠", "♣"};
  const bool russian = s.localeName().startsWith("ru");
  const auto rank = static_cast<std::size_t>(card.rank);
  return QString::fromUtf8(russian ? kRanksRu[rank] : kRanks[rank]) +
         QString::fromUtf8(kSuits[static_cast<std::size_t>(card.suit)]);
}

// An empty list gives an empty string, and a single card has no separator.
QString shortCardsText(const CardList& cards, const S& s) {
  QStringList names;
  for (Card card : cards) names.append(shortCardText(card, s));
  return names.join(", ");
}

QString refusalText(PlayRefusal refusal, const S& s) {
  switch (refusal) {
    case PlayRefusal::followTrumps: return s.playMustFollowTrumps();
    case PlayRefusal::followSuit: return s.playMustFollowSuit();
    case PlayRefusal::trump: return s.playMustTrump();
    case PlayRefusal::beat: return s.playMustBeat();
  }
  // Reached only by a value outside the four cases.
  return {};
}

}  // namespace tolvan
