/*
 * Holds the English and Russian texts as two constant tables and chooses between them by language.
 * forLocale decides from a given locale, while of asks the app's current texts for their locale
 * name on each call. Both return a reference to one of the two constants, so nothing is copied,
 * and any language but Russian gets English.
 */
#include "core/table_strings.h"

#include "core/texts.h"

namespace tolvan {

// The texts fill the members by position, so their order must follow the declaration. Neighbouring
// literals without a comma join into one text, which is why the broken lines end in a space; a
// comma lost between two entries would merge them and move every later text up by one member.
// "Play online" appears twice on purpose, as the two places have different wording in Russian.
const TableStrings TableStrings::english{
    "Resume game",
    "New game",
    "Play online",
    "Settings",
    "Leave game",
    "Rules",
    "Quit",
    "About",
    "Reset settings and rules",
    "Application",
    "Data",
    "OK",
    "Cancel",
    "Back",
    "Got it",
    "Leave the game?",
    "The others carry on without you, and your seat is played by the computer. You cannot come back to this table.",
    "Leave",
    "Quit?",
    "The game closes. Anything unfinished is kept for next time.",
    "Reset settings and rules?",
    "Every setting goes back to how it started — and so do the house rules, which is the half of this people do "
    "not expect. Any rule you have changed is set back to its default. Undo and the Suggest button stay as you "
    "set them.",
    "Reset",
    "Reset settings",
    "Reset settings?",
    "Every setting goes back to how it started.",
    "End the game in progress?",
    "A match keeps the opponents and the rules it was dealt with until it ends. Changing this setting ends the "
    "match in progress, and there will be nothing to resume.",
    "A match is played to its end against the opponents it started with. Changing the difficulty ends the match "
    "in progress, and there will be nothing to resume.",
    "Change it and end the game",
    "Changing the difficulty or a rule ends a game in progress.",
    "Network game in progress",
    "The rules and the opponents cannot be changed while you are playing online — the table is shared, and no "
    "one seat re-deals it. Terminate the game first if you want to change them.",
    "Locked while a network game is on.",
    "Play online",
    "Play against other people. Quick match seats you with whoever is waiting; a room is yours to share with "
    "people you choose.",
    "Your name",
    "Quick match",
    "Seats you at the next table with room, whoever is at it.",
    "Create room",
    "Opens a table under your own rules and gives you a code to pass on.",
    "Join",
    "Enter the code somebody has given you.",
    "Room code",
    "A seat nobody takes is played by the computer, so a table never waits on somebody who is not coming.",
};

// Must keep the same order and number of entries as the English table, since a swapped pair would
// still compile and show the wrong text. The room of the English texts is called a table here
// throughout, from opening one to its code, so a new text about rooms should use that word too.
const TableStrings TableStrings::russian{
    "Продолжить игру",
    "Новая игра",
    "Играть по сети",
    "Настройки",
    "Покинуть игру",
    "Правила",
    "Выход",
    "О программе",
    "Сбросить настройки и правила",
    "Приложение",
    "Данные",
    "ОК",
    "Отмена",
    "Назад",
    "Понятно",
    "Покинуть игру?",
    "Остальные продолжат без вас, а за ваше место будет играть компьютер. Вернуться за этот стол будет нельзя.",
    "Покинуть",
    "Выйти?",
    "Игра закроется. Всё незаконченное сохранится до следующего раза.",
    "Сбросить настройки и правила?",
    "Все настройки вернутся к исходным — и домашние правила тоже, а вот этого обычно не ждут. Каждое правило, "
    "которое вы меняли, снова станет таким, как по умолчанию. Отмена хода и кнопка подсказки останутся такими, "
    "как вы их настроили.",
    "Сбросить",
    "Сбросить настройки",
    "Сбросить настройки?",
    "Все настройки вернутся к исходным.",
    "Завершить текущую игру?",
    "Партия до конца идёт с теми соперниками и по тем правилам, с которыми она сдана. Если изменить эту "
    "настройку, текущая партия закончится и продолжить её будет нельзя.",
    "Партия до конца идёт с теми соперниками, с которыми она начата. Если сменить сложность, текущая партия "
    "закончится и продолжить её будет нельзя.",
    "Изменить и завершить игру",
    "Смена сложности или правила завершит текущую игру.",
    "Идёт сетевая игра",
    "Правила и соперников нельзя менять, пока вы играете по сети: стол общий, и никто из игроков не пересдаёт "
    "его в одиночку. Сначала завершите игру, если хотите это изменить.",
    "Недоступно во время сетевой игры.",
    "Игра по сети",
    "Играйте против живых людей. Быстрая игра посадит вас к тем, кто уже ждёт; свой стол можно открыть для тех, "
    "кого вы позовёте сами.",
    "Ваше имя",
    "Быстрая игра",
    "Сажает за ближайший стол со свободным местом, кто бы за ним ни сидел.",
    "Открыть стол",
    "Открывает стол по вашим правилам и даёт код, который можно передать другим.",
    "Присоединиться",
    "Введите код, который вам дали.",
    "Код стола",
    "Место, которое никто не занял, достаётся компьютеру, так что стол никогда не ждёт того, кто не придёт.",
};

// Only the language is compared, so Russian is chosen whatever the territory.
const TableStrings& TableStrings::forLocale(const QLocale& locale) {
  return locale.language() == QLocale::Russian ? russian : english;
}

// The prefix test accepts a bare "ru" as well as a name with a territory such as "ru_RU". A caller
// that keeps the reference stays with that language; calling again picks up a changed locale name.
const TableStrings& TableStrings::of() {
  return S::of().localeName().startsWith("ru") ? russian : english;
}

}  // namespace tolvan
