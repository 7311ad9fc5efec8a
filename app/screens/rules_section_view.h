// One section of the rules: a panel whose header row expands and collapses
// its blocks (height and arrow animated over 180 ms).
#pragma once

#include <functional>

#include <QVariantAnimation>
#include <QWidget>

#include "screens/rules_markdown.h"

namespace tolvan {

class RulesSectionView : public QWidget {
  Q_OBJECT
 public:
  RulesSectionView(const rules_md::Section& section, bool expanded, std::function<void()> onToggle,
                   QWidget* parent = nullptr);
  void setExpanded(bool expanded);
  QWidget* header() const { return _header; }

 private:
  QWidget* _header;
  QWidget* _blocks;
  QWidget* _clip;
  bool _expanded;
  QVariantAnimation _grow;
};

// A block of the rules as a widget.
QWidget* makeRulesBlock(const rules_md::Block& block);

}  // namespace tolvan
