// Words about cards for the person: a card's spoken name for screen readers
// ("Queen of clubs, trump") and the one-line reason a card may not be played,
// both in the language of the given message table.
#pragma once

#include <QString>

#include "core/texts.h"
#include "rules/card.h"
#include "rules/trick.h"

namespace tolvan {

QString spokenCardName(Card card, const S& s);
QString refusalText(PlayRefusal refusal, const S& s);

}  // namespace tolvan
