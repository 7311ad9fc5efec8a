// Words about cards for the person: a card's spoken name for screen readers
// ("Queen of clubs, trump"), its short form in a line of text, and the
// one-line reason a card may not be played, all in the language of the given message table.
#pragma once

#include <QString>

#include "core/texts.h"
#include "rules/card.h"
#include "rules/trick.h"

namespace tolvan {

QString spokenCardName(Card card, const S& s);
QString refusalText(PlayRefusal refusal, const S& s);
// "10♥", "К♠": a card in a line of text, with the court letters of the language.
QString shortCardText(Card card, const S& s);
// Short card texts joined by ", ".
QString shortCardsText(const CardList& cards, const S& s);

}  // namespace tolvan
