/*
 * Draws the seal of an online match and, once there is one, the verdict on its deals. The panel
 * builds its labels once, in the constructor, from its own copy of the summary, so a verdict that
 * arrives later needs a new panel. showFairDeal puts the panel in a dialog and finishes when that
 * dialog does.
 */
#include "screens/fair_deal_panel.h"

#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

#include "core/table_strings.h"
#include "core/texts.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "kit/game_skin.h"

namespace tolvan {

namespace {
// Neither colour has an alpha byte; QColor built from a QRgb ignores alpha and is opaque.
constexpr QRgb kVerified = 0x2E7D32;
constexpr QRgb kMismatch = 0xC62828;

// 64 hex digits as four lines of four groups: easy to read out and compare.
QString grouped(const std::string& hex) {
  QString out;
  for (std::size_t i = 0; i < hex.size(); ++i) {
    // The test for 16 must come first, because every multiple of 16 is also a multiple of 4. Index
    // 4 gets a space, index 16 a line break, and index 0 nothing, so the text has no leading gap.
    if (i > 0 && i % 16 == 0) out += '\n';
    else if (i > 0 && i % 4 == 0) out += ' ';
    out += QChar::fromLatin1(hex[i]);
  }
  return out;
}

QLabel* line(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QString("color: %1; background: transparent;").arg(color.name()));
  return label;
}
}  // namespace

// The parameter is moved from here, so the body must read _summary and not summary.
FairDealPanel::FairDealPanel(FairDealSummary summary, QWidget* parent) : QWidget(parent), _summary(std::move(summary)) {
  setObjectName("fairDealPanel");
  const GameSkin& skin = GameSkin::of(this);
  const S s = S::of();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(line(s.mpFairDealCommitment(), skin.body(13, QFont::DemiBold), skin.mutedColor, this));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(15);
  auto* seal = line(grouped(_summary.commitment), mono, skin.textColor, this);
  seal->setObjectName("fairDealSeal");
  seal->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(seal);
  column->addSpacing(6);
  // While pending there is no verdict line, only the seal and the explanation. verdictText can be
  // called this early because _summary is already set.
  if (_summary.verdict != FairDealVerdict::pending) {
    const bool ok = _summary.verdict == FairDealVerdict::verified;
    auto* verdict = line((ok ? QString::fromUtf8("✓ ") : QString::fromUtf8("✗ ")) + verdictText(),
                         skin.title(22, QFont::Black), QColor(ok ? kVerified : kMismatch), this);
    verdict->setObjectName("fairDealVerdict");
    column->addWidget(verdict);
  }
  const QString body = _summary.verdict == FairDealVerdict::pending    ? s.mpFairDealPending()
                       : _summary.verdict == FairDealVerdict::verified ? s.mpFairDealVerifiedBody()
                                                                      : s.mpFairDealMismatchBody();
  column->addWidget(new DialogMessage(body, this));
}

QString FairDealPanel::verdictText() const {
  switch (_summary.verdict) {
    case FairDealVerdict::verified: return S::of().mpFairDealVerified();
    case FairDealVerdict::mismatch: return S::of().mpFairDealMismatch();
    case FairDealVerdict::pending: break;
  }
  return {};
}

Task<void> showFairDeal(QWidget* context, FairDealSummary summary) {
  // The builder captures by reference; summary is a by-value parameter, so it lives in the
  // coroutine's frame until the dialog is done.
  Task<std::optional<int>> dialog = showSkinnedDialog(context, [&](DialogCloser close) {
    auto* ok = new PillButton(tr8(TableStrings::of().ok), [close] { close(1); });
    return new DialogPanel(S::of().mpFairDeal(), new FairDealPanel(summary), {ok});
  });
  co_await std::move(dialog);
}

}  // namespace tolvan
