/*
 * Words a table's strength and rules in the language of the texts passed in; termsLine joins the
 * other two, and a strength outside 0 to 3 reads as normal.
 */
#include "screens/multiplayer_terms.h"

namespace tolvan {

QString strengthName(int aiSkill, const S& texts) {
  switch (aiSkill) {
    case 0: return texts.settingsDifficultyEasy();
    case 2: return texts.settingsDifficultyHard();
    case 3: return texts.settingsDifficultyMaster();
    default: return texts.settingsDifficultyNormal();
  }
}

QString rulesSummary(const GameRules& rules, const S& texts) {
  QStringList parts{texts.mpRulesMarks(rules.tolvanMarks)};
  if (rules.mustBeat) parts << texts.settingsMustBeat().toLower();
  // Named when the rule is off, whereas mustBeat is named when on.
  if (!rules.mustTrumpWhenVoid) parts << texts.mpRulesNoTrump();
  return parts.join(", ");
}

QString termsLine(int aiSkill, const GameRules& rules, const S& texts) {
  return texts.mpTerms(strengthName(aiSkill, texts), rulesSummary(rules, texts));
}

}  // namespace tolvan
