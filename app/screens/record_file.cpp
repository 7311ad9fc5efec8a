/*
 * Checks that a match record replays, writes it through QSaveFile and reports the outcome.
 * writeRecordFile shows no dialogs; askSaveRecordFile adds the choice of path and the message.
 */
#include "screens/record_file.h"

#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>

#include "core/texts.h"
#include "kit/dialogs.h"

namespace tolvan {

bool writeRecordFile(const MatchRecord& record, const QString& path) {
  // Never write a record that would not read back and replay.
  try {
    replayRecord(record);
  } catch (const FormatError&) {
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const std::string text = record.encode();
  // A short write returns before commit(), so an existing file at path stays as it was.
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) return false;
  return file.commit();
}

Task<void> askSaveRecordFile(QWidget* context, MatchRecord record, std::function<QString()> choose) {
  QPointer<QWidget> over(context);
  const S s = S::of();
  const QString path = choose ? choose()
                              : QFileDialog::getSaveFileName(context, s.recordSaveTitle(), "match.tolvan",
                                                             s.recordFileType() + " (*.tolvan)");
  // An empty path means the user cancelled; over is null if context was destroyed while the dialog
  // was open.
  if (path.isEmpty() || !over) co_return;
  const bool saved = writeRecordFile(record, path);
  Task<void> shown = showAppInfo(over, s.recordSaveTitle(), saved ? s.recordSaved() : s.recordNotSaved());
  co_await std::move(shown);
}

}  // namespace tolvan
