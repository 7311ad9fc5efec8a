// OptionsPage: the settings screen. Most rows take effect at once; changes of
// the opponents' strength, the agreements and the full reset go through
// confirmGameplayChange, which may end a running or stored match.
#pragma once

#include <memory>

#include <QWidget>

#include "async/task.h"
#include "kit/gameplay_setting.h"
#include "kit/panels.h"

namespace tolvan {

class SettingsScaffold;

class OptionsPage : public QWidget {
  Q_OBJECT
 public:
  explicit OptionsPage(RunningGame running, QWidget* parent = nullptr);
  ~OptionsPage() override;
  bool hasStoredGame() const { return _hasStoredGame; }
  SettingsScaffold* scaffold() const { return _scaffold; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<QWidget*> _rows();
  void _rebuild();
  Task<void> _gameplayChange(std::function<void()> apply, GameplaySetting setting);
  void _endMatch();

  RunningGame _running;
  bool _hasStoredGame = false;
  SettingsScaffold* _scaffold;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tolvan
