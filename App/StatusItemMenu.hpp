#pragma once
// The status item's classic menu. A plain click on the item shows the control panel; a right
// click, or a click with Ctrl held, opens this menu instead: the saved presets (the active one
// checked), "Открыть окно", "Основные настройки" and "Выйти". It is built afresh for every
// click, so it always shows the presets as they are. Main thread only.

#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

#include "Entities/Common/Uuid.hpp"

class QMenu;

namespace tarnivox {

class AppCommandExecutor;
class PresetsModel;

class StatusItemMenu : public QObject {
  Q_OBJECT

 public:
  StatusItemMenu(PresetsModel& presets, AppCommandExecutor& commands, QObject* parent = nullptr);
  ~StatusItemMenu() override;

  // Whether a click on the status item opens the menu rather than the control panel.
  static bool opensMenu(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers);
  // A new menu, owned by the caller.
  std::unique_ptr<QMenu> menu();

  // "Выйти": the application's request to quit, which the delegate sets.
  std::function<void()> onQuit;

 private:
  void applyPreset(const Uuid& id);
  void openWindow();
  void openGeneral();

  PresetsModel& presets_;
  AppCommandExecutor& commands_;
};

}  // namespace tarnivox
