/*
 * Shows the rules as collapsible sections, loaded once the event loop runs so that the page can
 * open on a spinner first. The constructor settles the asset and queues _load, which ends either
 * in a message or in _showSections; each adds its page to the stacked body and switches to it. The
 * set _expanded holds which sections are open, by index, and toggle keeps the set and the
 * section's view in step.
 */
#include "screens/rules.h"

#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/texts.h"
#include "kit/felt_background.h"
#include "kit/game_skin.h"
#include "kit/navigator.h"
#include "kit/scaffolds.h"
#include "kit/skin_style.h"
#include "screens/rules_section_view.h"

namespace tolvan {

// Expects the bare language code; the constructor cuts a locale name such as "ru_RU" down to "ru"
// first.
QString RulesPage::assetFor(const QString& languageCode) {
  return QString(":/assets/rules/") + (languageCode == "ru" ? "rules_ru" : "rules_en") + ".md";
}

RulesPage::RulesPage(QString asset, QWidget* parent) : QWidget(parent) {
  setObjectName("RulesPage");
  // Chosen once: a language change while the screen is open does not reload it.
  _asset = asset.isEmpty() ? assetFor(S::of().localeName().section('_', 0, 0)) : std::move(asset);
  _felt = new FeltBackground(this);
  _bar = new TitleBar(S::of().menuHelp(),
                      [this] {
                        // The navigator is looked up at the press rather than in the constructor,
                        // and without one the press does nothing.
                        if (auto* nav = Navigator::of(this)) nav->pop(this);
                      },
                      22, this);
  _bar->findChild<QLabel*>("TitleBarTitle")->setStyleSheet("color: white;");
  _body = new QStackedWidget(this);
  auto* loading = new QWidget;
  auto* center = new QVBoxLayout(loading);
  center->addWidget(new Spinner(QColor(0xE0A868)), 0, Qt::AlignCenter);
  _body->addWidget(loading);
  // Passing this as context drops the call if the page is destroyed before it runs.
  QTimer::singleShot(0, this, &RulesPage::_load);
}

void RulesPage::_load() {
  QFile file(_asset);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 turns into replacement characters: a damaged file, not rules.
    if (!text.contains(QChar::ReplacementCharacter)) _sections = rules_md::parse(text);
  }
  // Covers a file that did not open as well as one with damaged text. An empty file is no failure:
  // it parses to zero sections and shows an empty list.
  if (!_sections) {
    _failed = true;
    auto* message = new QLabel(S::of().rulesUnavailable());
    message->setObjectName("RulesUnavailable");
    message->setFont(GameSkin::tolvan().body(15));
    message->setStyleSheet(QString("color: %1; margin: 32px;").arg(GameSkin::tolvan().mutedColor.name()));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    _body->addWidget(message);
    _body->setCurrentWidget(message);
    return;
  }
  _showSections();
}

// Needs _sections to be set, as _load makes sure.
void RulesPage::_showSections() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName("RulesList");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  auto* page = new QWidget;
  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(16, 4, 16, 24);
  auto* holder = new QWidget;
  holder->setMaximumWidth(720);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (int i = 0; i < int(_sections->size()); ++i) {
    // The index ties things together: it is the key in _expanded, part of the object name and the
    // argument to toggle. A section toggled before loading ended is built open here.
    auto* view = new RulesSectionView((*_sections)[i], _expanded.contains(i), [this, i] { toggle(i); });
    view->setObjectName(QString("RulesSection%1").arg(i));
    column->addWidget(view);
  }
  column->addStretch(1);
  outer->addWidget(holder);
  scroll->setWidget(page);
  page->setAttribute(Qt::WA_TranslucentBackground);
  _body->addWidget(scroll);
  _body->setCurrentWidget(scroll);
}

void RulesPage::toggle(int index) {
  const bool open = !_expanded.contains(index);
  if (open) {
    _expanded.insert(index);
  } else {
    _expanded.erase(index);
  }
  // Before the sections exist no view is found, and the change stays in _expanded alone.
  if (auto* view = findChild<RulesSectionView*>(QString("RulesSection%1").arg(index))) view->setExpanded(open);
}

void RulesPage::resizeEvent(QResizeEvent*) {
  // There is no layout, so the children are placed by hand: felt over the whole page, a bar 56
  // high, the body below it.
  _felt->setGeometry(rect());
  _bar->setGeometry(0, 0, width(), 56);
  _body->setGeometry(0, 56, width(), height() - 56);
}

}  // namespace tolvan
