/*
 * Decides whether a click calls for the menu and builds that menu, wiring its items to the presets
 * model, the command executor and the quit callback. The presets and the active id are read while
 * the menu is built, so the result is a snapshot. The connections have this object as their
 * context and end with it, even if the caller keeps the menu longer.
 */
#include "App/StatusItemMenu.hpp"

#include <QMenu>

#include "App/Intents/AppCommandExecutor.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Shared/Common/TitleText.hpp"

namespace tarnivox {

StatusItemMenu::StatusItemMenu(PresetsModel& presets, AppCommandExecutor& commands, QObject* parent)
    : QObject(parent), presets_(presets), commands_(commands) {}

StatusItemMenu::~StatusItemMenu() = default;

bool StatusItemMenu::opensMenu(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers) {
  if (reason == QSystemTrayIcon::Context) return true;
  // Ctrl may be held together with other modifiers. Other reasons, such as a double click, give
  // false.
  return reason == QSystemTrayIcon::Trigger && modifiers.testFlag(Qt::ControlModifier);
}

std::unique_ptr<QMenu> StatusItemMenu::menu() {
  auto menu = std::make_unique<QMenu>();
  const auto& presets = presets_.presets();
  // Without presets the heading and the separator are left out too.
  if (!presets.empty()) {
    menu->addSection(QStringLiteral("Пресеты"));
    const auto& active = presets_.activePresetID();
    for (const auto& preset : presets) {
      auto* item = menu->addAction(literalTitle(preset.name));
      item->setCheckable(true);
      item->setChecked(active == preset.id);
      // Items carry ids, not names: two presets of one name each apply their own.
      connect(item, &QAction::triggered, this, [this, id = preset.id] { applyPreset(id); });
    }
    menu->addSeparator();
  }
  connect(menu->addAction(QStringLiteral("Открыть окно")), &QAction::triggered, this, [this] { openWindow(); });
  connect(menu->addAction(QStringLiteral("Основные настройки")), &QAction::triggered, this, [this] { openGeneral(); });
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("Выйти")), &QAction::triggered, this, [this] {
    // Looked up at the click, so it may be set after the menu is built.
    if (onQuit) onQuit();
  });
  return menu;
}

// The presets model logs and reports its outcome and failures itself.
void StatusItemMenu::applyPreset(const Uuid& id) { presets_.applyInBackground(id); }

void StatusItemMenu::openWindow() { commands_.show(std::string(MainWindowRouter::windowID)); }

void StatusItemMenu::openGeneral() {
  // Without a router the window is still asked for, with no section chosen.
  if (auto* router = commands_.router()) router->setSection(MainSection::general);
  commands_.show(std::string(MainWindowRouter::windowID));
}

}  // namespace tarnivox
