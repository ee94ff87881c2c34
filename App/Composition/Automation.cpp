#include "App/AppComposition.hpp"

#include <QDBusConnection>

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
  // The session bus and the widgets' first snapshot, a file written through to the disk, wait for
  // the event loop's second turn: a command sent while the application starts is answered in the
  // first, without them.
  later([this] {
    later([this] {
      if (env_.offersAutomation) intentsBus_->registerOn(QDBusConnection::sessionBus(), true);
      // The widget bridge: it sets the widget-action hooks and publishes the first snapshot.
      widgetBridge_ = std::make_unique<WidgetBridge>(
          WidgetBridge::Models{*commands_, *displayList_, *brightness_, *blackout_, *presets_, *xdrBoost_}, env_.clock,
          [bus = intentsBus_.get()] { bus->widgetsReload(); },
          [file = env_.widgetSnapshot](const WidgetSnapshot& snapshot) {
            if (!file.empty()) WidgetStore::save(snapshot, file);
          });
      // The shortcut phrases follow the presets.
      intentsBus_->shortcutsChanged();
    });
  });
  presets_->onChange = [bus = intentsBus_.get()] { bus->shortcutsChanged(); };
  // The Focus filter hands its value to the rules.
  focusRelay_ = std::make_unique<FocusRelay>();
  focusRelay_->onChange = [this](bool on) {
    later([this, on] { (void)handleEvent(this, AutomationEvent::focus(on)); });
  };
  intentDependencies_->add(*focusRelay_);
  later([this] { (void)handleEvent(this, AutomationEvent::focus(AppIntents::currentFocusFilter().runsRules)); });
}

}  // namespace tarnivox
