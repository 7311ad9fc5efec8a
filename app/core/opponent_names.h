// Display names for the computer opponents: well-known fictional and
// historical figures, each in English and Russian.
#pragma once

#include <span>

#include <QRandomGenerator>
#include <QStringList>

namespace tolvan {

struct OpponentName {
  const char* englishName;
  const char* russianName;
};

class OpponentNames {
 public:
  static std::span<const OpponentName> all();
  // Shuffles a copy of the whole list with random and takes the first count
  // names, Russian for the language code "ru"; the names are always distinct.
  static QStringList pick(int count, const QString& languageCode, QRandomGenerator& random);
};

}  // namespace tolvan
