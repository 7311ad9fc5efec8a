/*
 * Opens a saved match and lets the user go through its rounds. openRecordFile reads and replays
 * the file, then pushes a RecordView holding the record and the replayed rounds. The view switches
 * between the score sheet and a review of one round, with only one of them visible at a time.
 */
#include "screens/record_view.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>

#include <variant>

#include "core/texts.h"
#include "kit/dialogs.h"
#include "screens/multiplayer_terms.h"
#include "screens/round_review.h"
#include "screens/score_sheet.h"

namespace tolvan {

RecordView::RecordView(MatchRecord record, std::vector<RoundRecord> rounds, QWidget* parent)
    : QWidget(parent), _record(std::move(record)), _rounds(std::move(rounds)) {
  setObjectName("recordView");
  setFocusPolicy(Qt::StrongFocus);
  for (const std::string& name : _record.names) _names.append(QString::fromStdString(name));
  // Leaving and opening a review wait for the next turn of the event loop, so the sheet's own
  // handler finishes before the sheet is hidden or destroyed. Passing this to the timer cancels
  // the call if the view goes first.
  _sheet = new ScoreSheet(_names, _rounds, _record.rules, [this] { QTimer::singleShot(0, this, [this] { _leave(); }); },
                          this, {[this](int index) { return index >= 0 && index < static_cast<int>(_rounds.size()); },
                                 [this](int index) { QTimer::singleShot(0, this, [this, index] { showReview(index); }); }});
  const QString number = QString::number(_record.dealNumber);
  const std::optional<AiDifficulty> strength = _record.strengths[1];
  _sheet->setHeading(S::of().recordTitle(),
                     strength ? S::of().recordNote(number, strengthName(static_cast<int>(*strength), S::of()))
                              : S::of().dealNumberNote(number));
  _sheet->show();
}

// index counts from 0, while the number shown counts from 1. It is checked against _rounds but
// also used on _record.rounds, so both must list the same rounds in the same order.
void RecordView::showReview(int index) {
  if (_review || index < 0 || index >= static_cast<int>(_rounds.size())) return;
  RoundReviewOptions options;
  options.names = _names;
  const auto i = static_cast<std::size_t>(index);
  // The decisions come from the record, the marks before the round from the replay.
  options.round = PlayedRound{dealOfRound(_record.dealNumber, index), _record.rounds[i].decisions, _record.rules,
                              _rounds[i].marksBefore};
  options.roundNumber = index + 1;
  options.close = [this] { QTimer::singleShot(0, this, [this] { _closeReview(); }); };
  _sheet->hide();
  _review = new RoundReview(std::move(options), this);
  _review->setGeometry(rect());
  _review->show();
  _review->raise();
  _review->setFocus(Qt::OtherFocusReason);
}

void RecordView::_closeReview() {
  if (!_review) return;
  _review->hide();
  _review->deleteLater();
  _review = nullptr;
  _sheet->show();
  _sheet->setFocus(Qt::OtherFocusReason);
}

void RecordView::_leave() {
  if (Navigator* nav = Navigator::of(this)) nav->pop(this);
}

// True means the step back was used up by closing the review; false leaves it to the caller.
bool RecordView::handleBack() {
  if (_review) {
    _closeReview();
    return true;
  }
  return false;
}

void RecordView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x1F, 0x4D, 0x33));
}

void RecordView::resizeEvent(QResizeEvent*) {
  // The sheet is resized even while hidden behind a review, so it already fits when it is shown
  // again.
  _sheet->setGeometry(rect());
  if (_review) _review->setGeometry(rect());
}

namespace {

// The record read and replayed, or the message to show.
std::variant<std::pair<MatchRecord, RecordReplay>, QString> readRecord(const QString& path) {
  MatchRecord record;
  try {
    record = MatchRecord::load(path.toStdString());
  } catch (const FormatError& e) {
    qWarning().noquote() << "match record" << path << "does not read:" << e.what();
    return S::of().recordUnreadable();
  }
  // Replaying is a separate step with its own message: a file can be well formed and still hold a
  // match that does not play through.
  try {
    RecordReplay replay = replayRecord(record);
    return std::pair{std::move(record), std::move(replay)};
  } catch (const FormatError& e) {
    qWarning().noquote() << "match record" << path << "does not replay:" << e.what();
    return S::of().recordNotReplaying();
  }
}

}  // namespace

Task<void> openRecordFile(QWidget* context, QString path) {
  auto read = readRecord(path);
  if (const QString* message = std::get_if<QString>(&read)) {
    Task<void> shown = showAppInfo(context, S::of().recordUnreadableTitle(), *message);
    co_await std::move(shown);
    co_return;
  }
  // These names refer into read, which stays in the coroutine's frame; its parts are moved into
  // the view below.
  auto& [record, replay] = std::get<0>(read);
  Navigator* nav = Navigator::of(context);
  // Checked before the view is created, so without a navigator no ownerless widget is left behind.
  if (!nav) co_return;
  Task<QVariant> pushed = nav->push(new RecordView(std::move(record), std::move(replay.rounds)));
  co_await std::move(pushed);
}

}  // namespace tolvan
