#include "App/AppComposition.hpp"

#include <utility>

#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "App/Intents/AppCommandExecutor.hpp"
#include "App/Intents/AppDependencyManager.hpp"
#include "App/Intents/AppIntents.hpp"
#include "App/Intents/IntentsBusService.hpp"
#include "App/Intents/WidgetBridge.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Platform/Widgets/WidgetStore.hpp"

namespace tarnivox {

// The automation actions, the widget bridge and the Focus relay.
void AppComposition::buildAutomation() {
  startupStep("automation and widgets");
  // The automation actions and queries find the executor here.
  intentDependencies_ = std::make_unique<AppDependencyManager>();
  intentDependencies_->add(*commands_);
  intentsBus_ = std::make_unique<IntentsBusService>(*intentDependencies_);
  // The session bus waits for the event loop's second turn: a command sent while the application
  // starts is answered in the first, without it.
  later([this] {
    later([this] {
      if (env_.offersAutomation) intentsBus_->registerOn(QDBusConnection::sessionBus(), true);
      // The widget bridge: it sets the widget-action hooks; its first snapshot, a file written
      // through to the disk, waits for the launch's window (publishWidgetsAfterFirstFrame).
      widgetBridge_ = std::make_unique<WidgetBridge>(
          WidgetBridge::Models{*commands_, *displayList_, *brightness_, *blackout_, *presets_, *xdrBoost_}, env_.clock,
          [bus = intentsBus_.get()] { bus->widgetsReload(); },
          [file = env_.widgetSnapshot](const WidgetSnapshot& snapshot) {
            if (!file.empty()) WidgetStore::save(snapshot, file);
          },
          false);
      if (widgetsDue_) widgetBridge_->publishFirst();
      // The shortcut phrases follow the presets.
      intentsBus_->shortcutsChanged();
    });
  });
  (void)publishWidgetsAfterFirstFrame(this, alive_);
  presets_->onChange = [bus = intentsBus_.get()] { bus->shortcutsChanged(); };
  // The Focus filter hands its value to the rules.
  focusRelay_ = std::make_unique<FocusRelay>();
  focusRelay_->onChange = [this](bool on) {
    later([this, on] { (void)handleEvent(this, AutomationEvent::focus(on)); });
  };
  intentDependencies_->add(*focusRelay_);
  later([this] { (void)handleEvent(this, AutomationEvent::focus(AppIntents::currentFocusFilter().runsRules)); });
}

// The launch's window comes up as the commands' readiness gate opens (AppDelegate), and draws its
// first frame when the window system exposes it; the snapshot is written on the turn after.
QCoro::Task<> AppComposition::publishWidgetsAfterFirstFrame(AppComposition* self, std::weak_ptr<bool> alive) {
  (void)co_await self->commands_->ready().wait(AppCommandExecutor::readinessTimeout);
  if (!isAlive(alive)) co_return;
  // On the next turn: the window that comes with the gate is shown by then.
  self->later([self] { self->publishWidgetsAfterExpose(); });
}

namespace {

// Runs `then` once, the first time `window` is exposed or hidden.
class FirstExpose : public QObject {
 public:
  FirstExpose(QWindow& window, std::function<void()> then) : QObject(&window), then_(std::move(then)) {
    window.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool exposed = event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed();
    if ((exposed || event->type() == QEvent::Hide) && then_) {
      std::exchange(then_, nullptr)();
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

}  // namespace

void AppComposition::publishWidgetsAfterExpose() {
  QWindow* coming = nullptr;
  for (auto* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && !widget->testAttribute(Qt::WA_DontShowOnScreen) && widget->windowHandle() &&
        !widget->windowHandle()->isExposed())
      coming = widget->windowHandle();
  if (!coming) return publishFirstWidgets();
  // Drawn as it is exposed; the snapshot follows on the next turn.
  new FirstExpose(*coming, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (isAlive(alive)) later([this] { publishFirstWidgets(); });
  });
  widgetsDueLimit_ = env_.clock.schedule(AppCommandExecutor::readinessTimeout, [this] { publishFirstWidgets(); });
}

void AppComposition::publishFirstWidgets() {
  widgetsDue_ = true;
  auto limit = std::move(widgetsDueLimit_);  // kept while it runs this
  if (widgetBridge_) widgetBridge_->publishFirst();
}

}  // namespace tarnivox
