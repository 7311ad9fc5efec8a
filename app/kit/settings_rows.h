// The rows of a settings screen: a drop-down of one enumeration's values, and
// an on/off switch. Titles in the body font 15, subtitles 13 and muted.
#pragma once

#include <functional>

#include <QComboBox>
#include <QWidget>

#include "kit/skin_style.h"

namespace tolvan {

class ChoiceRow : public QWidget {
  Q_OBJECT
 public:
  // labels in display order; current is an index into them; onChange gets the picked index.
  ChoiceRow(const QString& title, const QString& subtitle, const QStringList& labels, int current,
            std::function<void(int)> onChange, QWidget* parent = nullptr);
  QComboBox* comboBox() const { return _combo; }

 private:
  QComboBox* _combo;
};

class SwitchRow : public QWidget {
  Q_OBJECT
 public:
  SwitchRow(const QString& title, const QString& subtitle, bool value, std::function<void(bool)> onChange,
            QWidget* parent = nullptr);
  SkinSwitch* switchButton() const { return _switch; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SkinSwitch* _switch;
};

}  // namespace tolvan
