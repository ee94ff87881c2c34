#pragma once
// Keeps the widget snapshot in step with the models and is the application's end of the widget
// actions. A publish builds the snapshot and writes it only when it differs from the last one
// written, then asks the widgets to reload. The first model change after a publish republishes
// 3 s later (later changes neither restart nor extend the wait); every widget action republishes
// at once after it ran, and asks for a reload even when nothing changed, so that a control that
// flipped by itself flips back. At quit a last snapshot is written with nothing blacked out and
// extra brightness off. Main thread only; created once, it installs the WidgetActions hooks and
// clears them when it goes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QMetaObject>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Widget/WidgetSnapshot.hpp"

namespace tarnivox {

class AppCommandExecutor;
class BlackoutModel;
class BrightnessModel;
class DisplayListModel;
class PresetsModel;
class XDRBoostModel;

class WidgetBridge {
 public:
  struct Models {
    AppCommandExecutor& commands;
    DisplayListModel& displayList;  // what the executor's online displays follow
    BrightnessModel& brightness;
    BlackoutModel& blackout;
    PresetsModel& presets;
    XDRBoostModel& xdrBoost;
  };
  static constexpr Duration republishDelay = std::chrono::seconds(3);
  static constexpr Duration readinessTimeout = std::chrono::seconds(5);

  // `reload` asks the widgets to read the snapshot again; `save` writes it (the store's save in
  // the application). Publishes once at once, or with `publishFirst` when `publishesNow` is off.
  WidgetBridge(Models models, Clock& clock, std::function<void()> reload,
               std::function<void(const WidgetSnapshot&)> save, bool publishesNow = true);
  ~WidgetBridge();
  WidgetBridge(const WidgetBridge&) = delete;
  WidgetBridge& operator=(const WidgetBridge&) = delete;

  // The first publish, unless one happened already.
  void publishFirst();
  // Writes the quit snapshot unconditionally and reloads the widgets.
  void appWillQuit();

  WidgetSnapshot makeSnapshot() const;
  const std::optional<WidgetSnapshot>& published() const { return published_; }

 private:
  // `action`: after a widget action the widgets reload even when the snapshot is unchanged.
  void publish(bool action = false);
  void schedule();
  // Follows the models read by the next snapshot until the first change.
  void observe();
  void stopObserving();
  static QCoro::Task<void> runHook(WidgetBridge* self, std::weak_ptr<bool> alive, AppCommand command);
  static QCoro::Task<void> stepHook(WidgetBridge* self, std::weak_ptr<bool> alive, std::string key, bool up);

  Models models_;
  Clock& clock_;
  std::function<void()> reload_;
  std::function<void(const WidgetSnapshot&)> save_;
  std::optional<WidgetSnapshot> published_;
  Timer pending_;
  bool isPending_ = false;
  std::vector<QMetaObject::Connection> observed_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox
