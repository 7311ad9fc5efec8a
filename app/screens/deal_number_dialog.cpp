/*
 * Asks for a deal number in a dialog and hands it back through a coroutine. Enter and the start
 * button run the same handler, which parses the field and either closes the dialog with 1 or shows
 * the reason and keeps it open. The coroutine reads the number only after that 1.
 */
#include "screens/deal_number_dialog.h"

#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/table_strings.h"
#include "core/texts.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "kit/game_skin.h"

namespace tolvan {

QString dealNumberErrorText(DealNumberError error) {
  const S s = S::of();
  switch (error) {
    case DealNumberError::empty: return s.dealNumberEmpty();
    case DealNumberError::notDigits: return s.dealNumberNotDigits();
    case DealNumberError::tooLarge: return s.dealNumberTooLarge();
  }
  return {};
}

Task<std::optional<std::uint32_t>> askDealNumber(QWidget* context) {
  const GameSkin& skin = GameSkin::of(context);
  // The number travels beside the dialog's answer, which is an int: 3000000000 fits in 32 unsigned
  // bits but not in an int. Shared ownership keeps the slot alive for the handlers.
  auto chosen = std::make_shared<std::optional<std::uint32_t>>();
  Task<std::optional<int>> dialog = showSkinnedDialog(context, [&](DialogCloser close) {
    const S s = S::of();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new DialogMessage(s.dealNumberBody()));
    auto* field = new QLineEdit;
    field->setObjectName("dealNumberField");
    field->setPlaceholderText(s.dealNumberPlaceholder());
    // Longer than the ten digits of the largest 32-bit number, so an oversized entry can be typed
    // and refused with its reason.
    field->setMaxLength(24);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(field);
    auto* error = new QLabel;
    error->setObjectName("dealNumberError");
    error->setWordWrap(true);
    error->setFont(skin.body(13));
    error->setStyleSheet(QString("color: %1; background: transparent;").arg(skin.warmColor.name()));
    // Room for the reason from the start: the panel is sized once, when it opens.
    error->setMinimumHeight(QFontMetrics(error->font()).lineSpacing() * 2);
    column->addWidget(error);
    auto start = [field, error, close, chosen] {
      const auto parsed = parseDealNumber(field->text());
      // The number is stored before close(1), so it is in place when the coroutine goes on.
      if (const auto* n = std::get_if<std::uint32_t>(&parsed)) {
        *chosen = *n;
        close(1);
        return;
      }
      error->setText(dealNumberErrorText(std::get<DealNumberError>(parsed)));
      field->setFocus(Qt::OtherFocusReason);
    };
    QObject::connect(field, &QLineEdit::returnPressed, field, start);
    QObject::connect(field, &QLineEdit::textEdited, error, [error] { error->clear(); });
    auto* ok = new PillButton(s.dealNumberStart(), start);
    ok->setObjectName("dealNumberStart");
    auto* cancel = new TextButton(tr8(TableStrings::of().cancel), skin.mutedColor, [close] { close(0); });
    auto* panel = new DialogPanel(s.dealNumberTitle(), content, {ok, cancel});
    panel->setFocusProxy(field);
    return panel;
  });
  const auto answer = co_await std::move(dialog);
  // An empty answer also differs from 1, so it counts as a cancel, like the 0.
  if (answer != 1) co_return std::nullopt;
  co_return *chosen;
}

}  // namespace tolvan
