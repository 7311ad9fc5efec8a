/*
 * Holds a fixed list of bilingual names and draws a random selection from it. The list itself
 * never changes: all gives a view of it, while pick shuffles a copy and converts the first entries
 * to text in one language. The random generator belongs to the caller and is advanced by each
 * pick.
 */
#include "core/opponent_names.h"

#include <array>
#include <vector>

namespace tolvan {
namespace {

constexpr std::array kNames{
    OpponentName{"Sherlock Holmes", "Шерлок Холмс"},
    OpponentName{"Dr Watson", "Доктор Ватсон"},
    OpponentName{"Hercule Poirot", "Эркюль Пуаро"},
    OpponentName{"Miss Marple", "Мисс Марпл"},
    OpponentName{"Don Quixote", "Дон Кихот"},
    OpponentName{"Sancho Panza", "Санчо Панса"},
    OpponentName{"Robin Hood", "Робин Гуд"},
    OpponentName{"King Arthur", "Король Артур"},
    OpponentName{"Merlin", "Мерлин"},
    OpponentName{"Baron Munchausen", "Барон Мюнхгаузен"},
    OpponentName{"Robinson Crusoe", "Робинзон Крузо"},
    OpponentName{"Captain Nemo", "Капитан Немо"},
    OpponentName{"Phileas Fogg", "Филеас Фогг"},
    OpponentName{"D'Artagnan", "Д’Артаньян"},
    OpponentName{"Athos", "Атос"},
    OpponentName{"Cyrano de Bergerac", "Сирано де Бержерак"},
    OpponentName{"Gulliver", "Гулливер"},
    OpponentName{"Tom Sawyer", "Том Сойер"},
    OpponentName{"Huckleberry Finn", "Гекльберри Финн"},
    OpponentName{"Long John Silver", "Джон Сильвер"},
    OpponentName{"Captain Flint", "Капитан Флинт"},
    OpponentName{"Ostap Bender", "Остап Бендер"},
    OpponentName{"Eugene Onegin", "Евгений Онегин"},
    OpponentName{"Hermann", "Германн"},
    OpponentName{"Vasily Tyorkin", "Василий Тёркин"},
    OpponentName{"Baba Yaga", "Баба-яга"},
    OpponentName{"Koschei", "Кощей"},
    OpponentName{"Ilya Muromets", "Илья Муромец"},
    OpponentName{"Vasilisa the Wise", "Василиса Премудрая"},
    OpponentName{"Emelya", "Емеля"},
    OpponentName{"Julius Caesar", "Юлий Цезарь"},
    OpponentName{"Cleopatra", "Клеопатра"},
    OpponentName{"Napoleon", "Наполеон"},
    OpponentName{"Catherine the Great", "Екатерина Великая"},
    OpponentName{"Peter the Great", "Пётр Великий"},
    OpponentName{"Leonardo da Vinci", "Леонардо да Винчи"},
    OpponentName{"Isaac Newton", "Исаак Ньютон"},
    OpponentName{"Marie Curie", "Мария Кюри"},
    OpponentName{"Dmitri Mendeleev", "Дмитрий Менделеев"},
    OpponentName{"Mozart", "Моцарт"},
    OpponentName{"Tchaikovsky", "Чайковский"},
    OpponentName{"Pushkin", "Пушкин"},
    OpponentName{"Shakespeare", "Шекспир"},
    OpponentName{"Joan of Arc", "Жанна д’Арк"},
    OpponentName{"Marco Polo", "Марко Поло"},
    OpponentName{"Christopher Columbus", "Христофор Колумб"},
    OpponentName{"Yuri Gagarin", "Юрий Гагарин"},
    OpponentName{"Casanova", "Казанова"},
};

}  // namespace

// The span points into a constant with static lifetime, so it stays valid and nothing is copied.
std::span<const OpponentName> OpponentNames::all() { return kNames; }

QStringList OpponentNames::pick(int count, const QString& languageCode, QRandomGenerator& random) {
  std::vector<OpponentName> names(kNames.begin(), kNames.end());
  // Swaps each place, from the last down, with a random one at or before it; bounded excludes its
  // upper limit, so i = 3 draws from 0 to 3. The whole list is shuffled whatever count is, so
  // equal generator states give the same order for every count and language. The list must not be
  // empty, or size() - 1 would wrap round.
  for (std::size_t i = names.size() - 1; i > 0; --i) {
    std::swap(names[i], names[random.bounded(static_cast<quint32>(i + 1))]);
  }
  QStringList out;
  // A count beyond the list gives every name once; zero or less gives none.
  for (int i = 0; i < count && i < static_cast<int>(names.size()); ++i) {
    // Only the exact code "ru" selects Russian; "ru_RU" would get the English names.
    out.append(QString::fromUtf8(languageCode == "ru" ? names[i].russianName : names[i].englishName));
  }
  return out;
}

}  // namespace tolvan
