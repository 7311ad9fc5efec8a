// S: the keyed messages of the screens and the table, in English and Russian.
// Templates take named parameters ("{name}"); plural messages carry up to five
// forms (zero, one, few, many, other) chosen by the language's CLDR rules, with
// the zero form whenever n is 0. A locale without a table, or a key missing
// from one, shows the English text.
#pragma once

#include <string_view>
#include <unordered_map>

#include <QLocale>
#include <QString>

namespace tolvan {

// One message: a plain text or template in `other`; plural forms where given.
struct MessageForms {
  // First on purpose for positional initialisers: a single string fills this field and leaves the
  // plural forms null. It is also the last resort for a missing form, so each message needs it.
  const char* other = nullptr;
  // Used for 1 in English, and in Russian also for 21, 31 and so on, so a Russian text here should
  // contain {n} rather than a fixed "1".
  const char* one = nullptr;
  // Optional wording for exactly 0; when null, 0 takes the form of its ordinary category.
  const char* zero = nullptr;
  // Chosen only under the Russian rule, for counts such as 2, 3, 4 and 22.
  const char* few = nullptr;
  // Chosen only under the Russian rule, for counts such as 0, 5, 11 and 20.
  const char* many = nullptr;
};
using MessageTable = std::unordered_map<std::string_view, MessageForms>;

// Accessors keep the address of the returned table, so it must stay valid as long as they are in
// use. The map's keys are views, so their characters must live equally long.
const MessageTable& englishMessages();
// May lack keys: the lookup falls back to English message by message, not for the whole table.
const MessageTable& russianMessages();

// pluralCategory returns one, few, many or other; the zero form is chosen from n itself. The order
// differs from the fields of MessageForms, so the two must not be matched by position.
enum class PluralCategory { zero, one, few, many, other };
// The CLDR category of n: English one/other, Russian one/few/many.
PluralCategory pluralCategory(const QString& languageCode, long long n);

// Every key in table order.
#define TOLVAN_PLAIN_MESSAGES(X)                                                                      \
  X(aboutAppName) X(actionUndo) X(cardName) X(cardRankAce) X(cardRankJack) X(cardRankKing)          \
  X(cardRankQueen) X(cardRankSix) X(cardRankTen) X(cardSuitClubs) X(cardSuitDiamonds) X(cardSuitHearts) \
  X(cardSuitSpades) X(cardTrump) X(commonBack) X(commonOk) X(discardByYou) X(discardReady)              \
  X(gameOverRematch) X(gameOverTitle) X(gameOverYouAreTheTolvan) X(handTitle) X(leaveGameBody) X(lessonTrumpsBody)  \
  X(lessonTrumpsOrder) X(lessonTrumpsTitle) X(menuHelp) X(menuNewGame) X(menuSwipeGotIt)              \
  X(menuSwipeHint) X(menuTitle) X(menuWebsite) X(menuImprint) X(mpAiLevel) X(mpCancel) X(mpCodeCopied)              \
  X(mpConnecting) X(mpDefaultName) X(mpDisplayName) X(mpEnterCode) X(mpErrAlreadyStarted)            \
  X(mpErrBadName) X(mpErrDisconnected) X(mpErrGeneric) X(mpErrRateLimited) X(mpErrRejoin)            \
  X(mpErrRoomFull) X(mpErrRoomNotFound) X(mpErrServerFull) X(mpErrUnreachable) X(mpFairDeal)           \
  X(mpFairDealCommitment) X(mpFairDealMismatch) X(mpFairDealMismatchBody) X(mpFairDealPending)         \
  X(mpFairDealVerified) X(mpFairDealVerifiedBody)                                                      \
  X(mpGameEnded) X(mpInstallModified) X(mpLeaveGameBody) X(mpLeaveGameTitle) X(mpLeaveRoom) X(mpModes) \
  X(mpReconnecting) X(mpRematchWaiting) X(mpReturnEnded) X(mpReturnToTable) X(mpRulesNoTrump) X(mpServerSilent) \
  X(mpShareCode) X(mpStartGame) X(mpStartGameHint) X(mpTableStuck) X(mpTimeRanOutRefused) X(mpTimeRanOutTook) \
  X(mpWaitingHost) X(mpYouSuffix) \
  X(newGameTitle) X(player1) X(playLastTrick) X(playMustBeat) X(playMustFollowSuit)       \
  X(playMustFollowTrumps) X(playMustTrump) X(quitConfirm) X(quitMessage) X(quitTitle) X(roundOverTitle)             \
  X(roundScorePair) X(roundScoreSolo) X(roundScoreTitle) X(rulesChangedBody) X(rulesChangedTitle)      \
  X(rulesUnavailable) X(settingUndo) X(settingUndoDesc) X(settingsAnimationSpeed) X(settingsCrashReports) \
  X(settingsCrashReportsSubtitle) X(settingsDifficulty) X(settingsDifficultyEasy) X(settingsDifficultyHard) \
  X(settingsDifficultyMaster) X(settingsDifficultyNormal) X(settingsDragToTable) X(settingsFelt) X(settingsFeltBlue)          \
  X(settingsFeltCharcoal) X(settingsFeltGreen) X(settingsFeltMoss) X(settingsGameplay) X(settingsHaptics) \
  X(settingsHighlight) X(settingsLanguage) X(settingsLanguageEnglish) X(settingsLanguageRussian)      \
  X(settingsLanguageSystem) X(settingsMedia) X(settingsMustBeat) X(settingsMustBeatSubtitle)          \
  X(settingsMustTrump) X(settingsMustTrumpSubtitle) X(settingsSound) X(settingsSpeedFast)             \
  X(settingsSpeedInstant) X(settingsSpeedNormal) X(settingsSpeedSlow) X(settingsTapToClear)           \
  X(settingsTapToClearSubtitle) X(settingsTitle) X(settingsTrickSeats) X(settingsTutorial) X(tutorialGotIt) X(widowOwnerYou) \
  X(widowOwnerYouDiamonds) X(widowOwnerYouHearts) X(widowOwnerYouSpades) X(widowRefuse) X(widowRefusedByYou) X(widowTake) X(widowTakenByYou) \
  X(hintSuggest) X(settingHint) X(settingHintDesc) X(sheetTitle) X(sheetRound) X(sheetSoloist) \
  X(sheetWidow) X(sheetWidowTaken) X(sheetWidowRefused) X(sheetSoloPoints) X(sheetPairPoints) \
  X(sheetMarksAdded) X(sheetTotal) X(sheetEmpty) X(statsTitle) X(statsAll) X(statsPlayed) \
  X(statsFinished) X(statsAbandoned) X(statsWon) X(statsTolvan) X(statsHinted) X(statsSoloAverage) \
  X(statsDefenderAverage) X(statsBest) X(statsWorst) X(statsReset) X(statsResetTitle) \
  X(statsResetBody) X(statsResetConfirm) X(statsRecordsTitle) X(statsSaveBest) X(statsSaveWorst) \
  X(statsNoBestRecord) X(statsNoWorstRecord) X(statsNoRecords) \
  X(reviewButton) X(reviewHindsight) X(reviewDeal) X(reviewWorking) X(reviewBest) X(reviewTook) X(reviewRefused) \
  X(reviewTaking) X(reviewRefusing) X(reviewNothing) X(reviewClose) X(reviewPrevious) X(reviewNext) \
  X(reviewWidow) X(reviewPutBackTitle) X(reviewUnavailable) X(reviewWiped) X(reviewPlayAgain) X(practiceLabel) X(practiceBack) \
  X(newGameByNumber) X(dealNumberTitle) X(dealNumberBody) X(dealNumberPlaceholder) X(dealNumberStart) \
  X(dealNumberEmpty) X(dealNumberNotDigits) X(dealNumberTooLarge) \
  X(recordSave) X(recordOpen) X(recordSaveTitle) X(recordOpenTitle) X(recordFileType) X(recordSaved) \
  X(recordNotSaved) X(recordIncomplete) X(recordUnreadableTitle) X(recordUnreadable) X(recordNotReplaying) \
  X(recordSaveShort) X(recordTitle)

// A small value to copy freely: a table pointer and a name. Copies are independent of the
// installed accessor, so code that should follow a language change has to call of() again.
class S {
 public:
  // The accessor of the installed locale (English before any load).
  static S of();
  // Installs the table of the locale's canonical name ("en" or "ru_RU"); a
  // name without a table leaves every accessor on English.
  static void load(const QLocale& locale);
  // An accessor for a locale, without installing it.
  static S forLocale(const QLocale& locale);
  // "ru_RU" from "ru-ru", "ru_ru", a QLocale's name, …
  static QString canonicalName(const QString& name);

  // The requested locale's name, not that of the table in use: for French in France it is "fr_FR"
  // although the texts are English.
  QString localeName() const { return _name; }

#define TOLVAN_DECLARE_PLAIN(key) QString key() const;
  // The same list drives the declarations here and the definitions in the source file. A new key
  // needs an entry in the list and one in the English table; without the latter its own name is
  // shown.
  TOLVAN_PLAIN_MESSAGES(TOLVAN_DECLARE_PLAIN)
#undef TOLVAN_DECLARE_PLAIN

  QString aboutIconModel(const QString& title, const QString& author) const;
  // Parameters are inserted as given, with no escaping or formatting.
  QString aboutVersion(const QString& version) const;
  QString discardBy(const QString& name) const;
  // Counted message: n both selects the form and replaces {n}.
  QString discardPrompt(int n) const;
  QString gameOverTolvanIs(const QString& name) const;
  // Accepts negative counts: -2 is classified as 2 but shown as "-2".
  QString marksDelta(int n) const;
  // The number is inserted as given, so the caller decides whether counting starts at 0 or 1.
  QString mpComputerName(int number) const;
  QString mpPlayedForYou(const QString& cards) const;
  QString mpPresenceBack(const QString& name) const;
  QString mpPresenceComputerPlays(const QString& name) const;
  // The seconds are a plain parameter and select no plural form, so the template must read well
  // for each value.
  QString mpPresenceCountdown(const QString& name, int seconds) const;
  QString mpPresenceDropped(const QString& name, int seconds) const;
  QString mpPresenceThinking(const QString& name) const;
  QString mpPresenceYourTurn(int seconds) const;
  QString mpQuickTerms(const QString& strength, const QString& rules) const;
  QString mpRematchOffered(const QString& name) const;
  QString mpRulesMarks(int marks) const;
  QString mpTimeRanOutPlayed(const QString& card) const;
  QString mpTimeRanOutPutBack(const QString& cards) const;
  QString mpTerms(const QString& strength, const QString& rules) const;
  // The two scores fill {solo} and {pair}; a translation may place them in a different order,
  // since matching is by name.
  QString roundResultLine(const QString& name, int solo, int pair) const;
  QString roundResultYou(int solo, int pair) const;
  QString trickWonBy(const QString& name, int points) const;
  QString trickWonByYou(int points) const;
  QString widowOwner(const QString& name) const;
  QString widowOwnerDiamonds(const QString& name) const;
  QString widowOwnerHearts(const QString& name) const;
  QString widowOwnerHighestJack(const QString& name) const;
  QString widowOwnerSpades(const QString& name) const;
  QString widowPointsRegardless(int points) const;
  QString widowRefusedBy(const QString& name) const;
  QString widowTakenBy(const QString& name) const;
  // Takes the number as text, so its digits are shown exactly as the caller wrote them.
  QString dealNumberNote(const QString& number) const;
  QString recordNote(const QString& number, const QString& strength) const;
  QString reviewTitle(int round) const;
  // Both values are shown unchecked; nothing here keeps trick within count.
  QString reviewTrick(int trick, int count) const;
  QString reviewProgress(int done, int count) const;
  QString reviewChoice(const QString& take, const QString& refuse) const;
  QString reviewOutcome(const QString& marks, int points) const;
  QString reviewPutBack(const QString& cards) const;
  QString reviewPlayed(const QString& card) const;
  // Both parameters are finished texts, so a cost can be worded by one of the counted messages
  // below before it is passed in.
  QString reviewCost(const QString& cost, const QString& better) const;
  // Counted separately from the points, because the two numbers in one sentence can need different
  // plural forms: in Russian 1 is one while 5 is many.
  QString reviewCostMarks(int n) const;
  QString reviewCostPoints(int n) const;
  QString reviewCostBoth(const QString& marks, const QString& points) const;

  // The text of a key with its parameters, for code that holds keys as data.
  QString text(std::string_view key) const;

 private:
  // Private, so accessors come only from forLocale or from copying, which keeps the table and the
  // name consistent with each other.
  S(const MessageTable* table, QString name) : _table(table), _name(std::move(name)) {}
  // The argument list is only read during the call; the pairs are temporaries that end with the
  // caller's expression.
  QString _format(std::string_view key, std::initializer_list<std::pair<const char*, QString>> args) const;
  // Takes the count as long long, so the int counts of the public methods widen without loss.
  QString _plural(std::string_view key, long long n) const;

  // Not owned; otherwise it points to one of the two tables above.
  const MessageTable* _table;  // null: English
  // _plural reads the language from the part before the underscore, so the name must stay in
  // canonical form.
  QString _name;
};

}  // namespace tolvan
