// Helpers for widget tests: waiting on the event loop (wait_for.h), passing the tap guard's
// delay on the UI clock, and finding the kit's elements by their labels.
#pragma once

#include <functional>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "core/qt_executor.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "wait_for.h"

namespace tolvan::testing {

// Moves the UI clock past every tap guard's delay without sleeping.
inline void passGuardDelay() { uiExecutor().advanceClock(600); }

template <class Button = RaisedButton>
Button* buttonLabelled(QWidget* root, const QString& label) {
  for (Button* b : root->findChildren<Button*>()) {
    if (b->label() == label && b->isVisible()) return b;
  }
  return nullptr;
}

inline QStringList accentLabels(QWidget* root) {
  QStringList labels;
  for (AccentButton* b : root->findChildren<AccentButton*>()) {
    if (b->isVisible()) labels.append(b->label());
  }
  return labels;
}

inline void tap(QWidget* w, QPoint at = {}) {
  QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

// Taps a label-like text button (the cancel action of a confirmation) by its text.
inline bool tapTextButton(QWidget* root, const QString& label) {
  for (TextButton* b : root->findChildren<TextButton*>()) {
    if (b->accessibleName() == label && b->isVisible()) {
      tap(b);
      return true;
    }
  }
  return false;
}

}  // namespace tolvan::testing
