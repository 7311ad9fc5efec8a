// The terms of an online table in words: the strength of its computer
// players and a short account of its rules.
#pragma once

#include <QString>

#include "core/texts.h"
#include "rules/rules.h"

namespace tolvan {

QString strengthName(int aiSkill, const S& texts);
// "game to 12 marks", then the rules that differ from the usual ones.
QString rulesSummary(const GameRules& rules, const S& texts);
QString termsLine(int aiSkill, const GameRules& rules, const S& texts);

}  // namespace tolvan
