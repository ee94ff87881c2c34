/*
 * Holds what the widgets and controls currently show and passes presses on as intents. Reloading
 * reads the snapshot file again and emits changed; a press goes through send, which calls the
 * application over D-Bus or, if it is not registered there, performs the intent locally. A toggle
 * is switched on screen before its result is known, so send has to bring about a reload wherever
 * the application will not ask for one.
 */
#include "WidgetExtension/WidgetHost.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QCoroTask>

#include "Platform/Widgets/WidgetActions.hpp"

namespace tarnivox {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

WidgetBusRequest WidgetBusRequest::of(const WidgetIntent& intent) {
  const auto& value = intent.value();
  // The catalogue is indexed by the variant's alternative, so its order must match the order of
  // the intent types.
  WidgetBusRequest request{qtext(std::string(WidgetIntent::catalogue()[value.index()].type)), {}};
  auto& out = request.parameters;
  std::visit(
      [&](const auto& action) {
        using T = std::decay_t<decltype(action)>;
        // An entity that isn't set leaves its key out instead of sending an empty value: a step up
        // without a display gives only "up" = true. An intent with no branch here sends an empty
        // map.
        if constexpr (std::is_same_v<T, WidgetIntent::ApplyPreset>) {
          if (action.preset) out["preset"] = qtext(action.preset->id.string());
        } else if constexpr (std::is_same_v<T, WidgetIntent::StepBrightness>) {
          out["up"] = action.up;
          if (action.display) out["display"] = qtext(action.display->id);
        } else if constexpr (std::is_same_v<T, WidgetIntent::SetBlackout>) {
          if (action.display) out["display"] = qtext(action.display->id);
          out["value"] = action.value;
        } else if constexpr (std::is_same_v<T, WidgetIntent::SetExtraBrightness>) {
          out["value"] = action.value;
        }
      },
      value);
  return request;
}

WidgetHost::WidgetHost(SnapshotProvider provider, ControlConfiguration configuration, bool gallery,
                       QDBusConnection bus, QObject* parent)
    : QObject(parent),
      provider_(std::move(provider)),
      configuration_(std::move(configuration)),
      gallery_(gallery),
      bus_(std::move(bus)) {
  // The empty service name accepts the signal from any sender on that path and interface. Without
  // a bus the host still loads its entries below.
  if (bus_.isConnected())
    bus_.connect(QString(), objectPath, interfaceName, "WidgetsReload", this, SLOT(onWidgetsReload()));
  reloadTimelines();
  reloadControls();
}

void WidgetHost::onWidgetsReload() { reload(); }

void WidgetHost::reload() {
  status_.clear();
  reloadTimelines();
  reloadControls();
  emit changed();
}

// Each widget makes its own read of the file, but the pair counts as one reload.
void WidgetHost::reloadTimelines() {
  ++timelineReloads_;
  if (gallery_) {
    brightness_ = provider_.snapshot(true);
    presets_ = provider_.snapshot(true);
    return;
  }
  brightness_ = provider_.timeline().entries.front();
  presets_ = provider_.timeline().entries.front();
}

void WidgetHost::reloadControls() {
  ++controlReloads_;
  // Each value is read anew, as the system asks each control's provider on its own.
  controls_.clear();
  // Filled in ControlKind order, because press uses the kind as an index into controls_.
  for (const auto kind : WidgetBundle::controls)
    controls_.push_back(Control::state(kind, configuration_, gallery_ ? WidgetSnapshot{} : WidgetStore::load(provider_.file), gallery_));
}

void WidgetHost::configure(ControlConfiguration configuration) {
  configuration_ = std::move(configuration);
  reloadControls();
  emit changed();
}

void WidgetHost::perform(const WidgetIntent& intent) { send(intent, false); }

void WidgetHost::press(ControlKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  auto& shown = controls_[index];
  if (!shown.toggle) {
    send(Control::action(kind, configuration_), false);
    return;
  }
  const bool newValue = !shown.on;
  // Shown and announced before sending, so the switch is visible without waiting for the reply. A
  // reload replaces the elements of controls_, so `shown` must not be used after this point.
  shown = Control::shownAs(shown, newValue);
  emit changed();
  send(Control::action(kind, configuration_, newValue), true);
}

void WidgetHost::send(const WidgetIntent& intent, bool toggle) {
  // Asked at every send, so an application started or quit in the meantime is noticed.
  const bool appRuns = bus_.isConnected() && bus_.interface() && bus_.interface()->isServiceRegistered(serviceName);
  if (!appRuns) {
    // Performed here, where the application's hooks are unset: it logs that it did nothing.
    auto task = WidgetActions::perform(intent);
    QCoro::connect(std::move(task), this, [this, toggle] {
      if (toggle) reload();
    });
    return;
  }
  // A toggle whose action does nothing in the application brings no reload from it.
  const bool nothingToDo = std::holds_alternative<WidgetIntent::Nothing>(intent.plan());
  const auto request = WidgetBusRequest::of(intent);
  auto message = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, "PerformWidget");
  message << request.type << request.parameters;
  // The call is asynchronous, so the event loop keeps running until the reply arrives. With the
  // host as parent, the watcher is destroyed along with it.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, toggle, nothingToDo] {
    watcher->deleteLater();
    const QDBusPendingReply<> reply = *watcher;
    if (!reply.isError()) {
      // Otherwise the application republishes and asks for the reload.
      if (toggle && nothingToDo) reload();
      return;
    }
    // The reload comes first because it clears status_, which would wipe the error text set next.
    // A failed press that isn't a toggle changed nothing on screen and needs only the message.
    if (toggle) reload();
    status_ = reply.error().message();
    emit changed();
  });
}

}  // namespace tarnivox
