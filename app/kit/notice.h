// A short notice: one line of text in a dark rounded panel near the bottom of
// the window that fades away by itself (the online screen's errors, "copied").
#pragma once

#include <QString>

class QWidget;

namespace tolvan {

inline constexpr int kNoticeMs = 3000;

// Shows text over context's window; a newer notice replaces an older one.
void showNotice(QWidget* context, const QString& text, int durationMs = kNoticeMs);

}  // namespace tolvan
