// Writing a match record to a .tolvan file: the one writer behind every
// "Save record…", from the game screen and from the statistics.
#pragma once

#include <functional>

#include <QString>

#include "async/task.h"
#include "record/match_record.h"

class QWidget;

namespace tolvan {

// Writes record to path whole or not at all; false when it would not read
// back and replay, or the file cannot be written.
bool writeRecordFile(const MatchRecord& record, const QString& path);

// Asks where to save (choose, or a save dialog without it), writes and says
// how that went, over context.
Task<void> askSaveRecordFile(QWidget* context, MatchRecord record, std::function<QString()> choose);

}  // namespace tolvan
