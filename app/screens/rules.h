// RulesPage: the rules of the game from the Markdown asset of the current
// language, as collapsible sections on the felt.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QWidget>

#include "screens/rules_markdown.h"

class QScrollArea;
class QStackedWidget;

namespace tolvan {

class RulesPage : public QWidget {
  Q_OBJECT
 public:
  // asset: the file to read; empty picks the one for the current language.
  explicit RulesPage(QString asset = {}, QWidget* parent = nullptr);
  // "assets/rules/rules_ru.md" for "ru", else the English file (as a resource path).
  static QString assetFor(const QString& languageCode);
  bool loaded() const { return _sections.has_value(); }
  bool failed() const { return _failed; }
  const std::set<int>& expanded() const { return _expanded; }
  void toggle(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _load();
  void _showSections();
  QString _asset;
  std::optional<std::vector<rules_md::Section>> _sections;
  bool _failed = false;
  std::set<int> _expanded;
  QWidget* _felt;
  QWidget* _bar;
  QStackedWidget* _body;
};

}  // namespace tolvan
