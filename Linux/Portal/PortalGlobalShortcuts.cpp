/*
 * Keeps the wanted shortcuts by group and brings the portal's session in line with them.
 * `setGroup` stores a group at once and, if it holds a shortcut the session lacks, schedules one
 * run of `bindShortcuts`, which replaces the session and loops while changes arrive during its
 * waits. An Activated signal goes through the relay to `State::activated`, which looks the id up
 * in the groups as they are then. State is shared with the binding coroutine and may outlive its
 * owner, so `gone` is tested after each wait. The hotkeys and the media keys are two clients that
 * each fill one group and empty it when destroyed.
 */
#include "Linux/Portal/PortalGlobalShortcuts.hpp"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTimer>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "Entities/Common/Logger.hpp"
#include "Linux/Common/BusAccess.hpp"
#include "Linux/Portal/DesktopPortal.hpp"

namespace tarnivox {

// One shortcut as BindShortcuts takes it: (sa{sv}).
struct PortalShortcutEntry {
  QString id;
  QVariantMap properties;
};

}  // namespace tarnivox

Q_DECLARE_METATYPE(tarnivox::PortalShortcutEntry)

namespace tarnivox {

// Writes the (sa{sv}) structure; the reader below must take the fields in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
  argument.beginStructure();
  argument << entry.id << entry.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
  argument.beginStructure();
  argument >> entry.id >> entry.properties;
  argument.endStructure();
  return argument;
}

struct PortalGlobalShortcuts::State {
  explicit State(QDBusConnection bus_) : bus(std::move(bus_)) {}

  QDBusConnection bus;
  // What the application wants now. Presses are looked up here and not in `bound`, so a shortcut
  // taken out of its group stops acting while the portal still holds it.
  std::map<std::string, std::vector<Shortcut>> groups;
  // Empty while a binding is under way and after a refused one, so a non-empty group set then
  // counts as not held and asks for a new binding.
  std::vector<Shortcut> bound;  // what the portal's session holds
  // Empty when there is no session; presses are then ignored.
  QString session;
  // True while `bindShortcuts` runs, so that two runs never replace the session at the same time.
  bool binding = false;
  // Set when the groups changed during a run: it makes one more round.
  bool again = false;
  // A zero timer is pending and will cover further changes.
  bool scheduled = false;
  // The owner is destroyed; a coroutine still holding this state must stop.
  bool gone = false;
  // Receives the Activated signal and is the context of the timer, so destroying it ends both.
  std::unique_ptr<BusSignalRelay> relay;
  Logger log{"Hotkey"};

  std::vector<Shortcut> wanted() const {
    std::vector<Shortcut> all;
    for (const auto& [group, shortcuts] : groups) all.insert(all.end(), shortcuts.begin(), shortcuts.end());
    return all;
  }
  // Compares id, description and trigger but not the action, so a new action for the same shortcut
  // needs no binding. An empty list is always held.
  bool holdsAll(const std::vector<Shortcut>& shortcuts) const {
    return std::all_of(shortcuts.begin(), shortcuts.end(), [this](const Shortcut& shortcut) {
      return std::find(bound.begin(), bound.end(), shortcut) != bound.end();
    });
  }
  void activated(const QDBusMessage& message) const {
    const auto values = message.arguments();
    if (values.size() < 2 || session.isEmpty()) return;
    // A late press from a session already replaced is dropped.
    if (values.at(0).value<QDBusObjectPath>().path() != session) return;
    const QString id = values.at(1).toString();
    for (const auto& [group, shortcuts] : groups)
      for (const auto& shortcut : shortcuts)
        if (shortcut.id == id && shortcut.activated) {
          // The action may set the groups again.
          const auto action = shortcut.activated;
          return action();
        }
  }
};

namespace {

// Binds the shortcuts wanted now in a new session, and again while they changed meanwhile.
QCoro::Task<void> bindShortcuts(std::shared_ptr<PortalGlobalShortcuts::State> state) {
  // Set before the first wait, so a timer that fires meanwhile asks for another round instead of
  // starting a second run.
  state->binding = true;
  do {
    state->again = false;
    // A copy of the groups as they are now; they may change during the waits below.
    const auto wanted = state->wanted();
    // The old session goes first: the new set replaces it as a whole.
    DesktopPortal::closeSession(state->bus, state->session);
    state->session.clear();
    state->bound.clear();
    // Reached when the groups were emptied before the timer fired. Nothing has suspended since
    // `again` was cleared, so leaving without testing it misses no change.
    if (wanted.empty()) break;
    const QString sessionToken = DesktopPortal::newToken();
    const QVariantMap create{{QStringLiteral("session_handle_token"), sessionToken}};
    // The options map stands last, where `DesktopPortal::request` adds its handle_token.
    const QVariantList createArguments{create};
    const auto created = co_await DesktopPortal::request(state->bus, PortalGlobalShortcuts::interface,
                                                         QStringLiteral("CreateSession"), createArguments);
    // The owner went away during the wait, and there is nothing left to bind for.
    if (state->gone) co_return;
    if (!created.isGranted()) {
      state->log.error("The portal made no shortcuts session: {}",
                       created.error.isEmpty() ? "response " + std::to_string(created.code) : created.error.toStdString());
      // Goes to the loop's condition: another try follows if the groups changed meanwhile,
      // otherwise the run ends without a session.
      continue;
    }
    const QVariant handle = created.results.value(QStringLiteral("session_handle"));
    // The handle is taken as an object path or as a plain string.
    state->session = handle.metaType() == QMetaType::fromType<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                                                : handle.toString();
    // Without a handle in the results, the path follows from the token sent with CreateSession.
    if (state->session.isEmpty()) state->session = DesktopPortal::sessionPath(state->bus, sessionToken);
    QList<PortalShortcutEntry> entries;
    for (const auto& shortcut : wanted) {
      PortalShortcutEntry entry{shortcut.id, {{QStringLiteral("description"), shortcut.description}}};
      // An empty trigger is left out, so the portal gets no preference at all.
      if (!shortcut.trigger.isEmpty()) entry.properties.insert(QStringLiteral("preferred_trigger"), shortcut.trigger);
      entries.append(entry);
    }
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(state->session)), QVariant::fromValue(entries),
                                 QString(), QVariantMap()};
    const auto bound = co_await DesktopPortal::request(state->bus, PortalGlobalShortcuts::interface,
                                                       QStringLiteral("BindShortcuts"), arguments);
    if (state->gone) co_return;
    if (bound.isGranted()) {
      // The copy that was sent, not the groups, which may have changed since; a difference has set
      // `again` or will be found by `setGroup`.
      state->bound = wanted;
      state->log.notice("The desktop bound {} shortcuts", wanted.size());
    } else {
      state->log.error("The desktop did not bind the shortcuts: {}",
                       bound.error.isEmpty() ? "response " + std::to_string(bound.code) : bound.error.toStdString());
      // A session without shortcuts is of no use, and clearing it lets `activated` ignore it.
      DesktopPortal::closeSession(state->bus, state->session);
      state->session.clear();
    }
  } while (state->again);
  state->binding = false;
}

// The key names of the shortcuts specification (XKB's) for the keys KeyCombo names by symbol.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTriggerKeys{{{"↩", "Return"},
                                                                                     {"⇥", "Tab"},
                                                                                     {"Space", "space"},
                                                                                     {"⌫", "BackSpace"},
                                                                                     {"⎋", "Escape"},
                                                                                     {"⌦", "Delete"},
                                                                                     {"↖", "Home"},
                                                                                     {"↘", "End"},
                                                                                     {"⇞", "Prior"},
                                                                                     {"⇟", "Next"},
                                                                                     {"←", "Left"},
                                                                                     {"↑", "Up"},
                                                                                     {"→", "Right"},
                                                                                     {"↓", "Down"}}};

}  // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus) : state_(std::make_shared<State>(std::move(bus))) {
  // Both types must be known to QtDBus before `bindShortcuts` sends the list as an argument.
  qDBusRegisterMetaType<PortalShortcutEntry>();
  qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
  // The relay belongs to the state, so a strong pointer in its callback would keep the state alive
  // for good.
  state_->relay = std::make_unique<BusSignalRelay>(
      [weak = std::weak_ptr<State>(state_)](const QDBusMessage& message) {
        if (const auto state = weak.lock()) state->activated(message);
      });
  // Connected once for every session to come; `activated` sorts out the current one by its path.
  state_->bus.connect(QLatin1String(DesktopPortal::service), QLatin1String(DesktopPortal::path), interface,
                      QStringLiteral("Activated"), state_->relay.get(), SLOT(received(QDBusMessage)));
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() {
  // Set first, so a coroutine that resumes later finds it and leaves the state alone.
  state_->gone = true;
  DesktopPortal::closeSession(state_->bus, state_->session);
  state_->relay.reset();
}

void PortalGlobalShortcuts::setGroup(const std::string& group, std::vector<Shortcut> shortcuts) {
  // Worked out before the list is moved into the group.
  const bool bindsAgain = !state_->holdsAll(shortcuts);
  // Stored even when nothing is bound again, so removed shortcuts and new actions take effect at
  // the next press.
  state_->groups[group] = std::move(shortcuts);
  if (!bindsAgain || state_->scheduled) return;
  state_->scheduled = true;
  // Once for the changes made together.
  QTimer::singleShot(0, state_->relay.get(), [weak = std::weak_ptr<State>(state_)] {
    const auto state = weak.lock();
    if (!state || state->gone) return;
    // Cleared before the binding starts, so a change made from here on can schedule its own timer.
    state->scheduled = false;
    if (state->binding)
      state->again = true;
    else
      (void)bindShortcuts(state);
  });
}

// Command and option with "D" give "LOGO+ALT+d", and control with "⌫" gives "CTRL+BackSpace". The
// modifiers come in a fixed order, so equal combinations give equal strings and `holdsAll` can
// compare them.
QString PortalGlobalShortcuts::triggerOf(const KeyCombo& combo) {
  const std::string name = combo.keyName();
  QString key;
  // The empty result makes `bindShortcuts` leave the preferred trigger out; the shortcut itself is
  // still bound.
  if (name.starts_with('#')) return {};
  for (const auto& [symbol, keyName] : kTriggerKeys)
    if (symbol == name) key = QString::fromLatin1(keyName.data(), static_cast<qsizetype>(keyName.size()));
  // The size is in bytes: a one-byte name such as "D" becomes "d", while a longer one passes
  // unchanged.
  if (key.isEmpty()) key = name.size() == 1 ? QString::fromStdString(name).toLower() : QString::fromStdString(name);
  QStringList parts;
  if (combo.modifiers() & KeyCombo::command) parts << QStringLiteral("LOGO");
  if (combo.modifiers() & KeyCombo::control) parts << QStringLiteral("CTRL");
  if (combo.modifiers() & KeyCombo::option) parts << QStringLiteral("ALT");
  if (combo.modifiers() & KeyCombo::shift) parts << QStringLiteral("SHIFT");
  parts << key;
  return parts.join(u'+');
}

std::set<Uuid> PortalHotkeys::registerCombos(const std::map<Uuid, KeyCombo>& combos) {
  std::vector<PortalGlobalShortcuts::Shortcut> shortcuts;
  for (const auto& [id, combo] : combos) {
    PortalGlobalShortcuts::Shortcut shortcut;
    // Made from the binding's id, so the same hotkey keeps its portal id from one registration to
    // the next.
    shortcut.id = QStringLiteral("hotkey-") + QString::fromStdString(id.string());
    const std::string what = describe ? describe(id) : std::string();
    // The description takes part in the comparison, so a hotkey described anew is bound again.
    shortcut.description = QString::fromStdString(what.empty() ? "Tarnivox: " + combo.label() : what);
    shortcut.trigger = PortalGlobalShortcuts::triggerOf(combo);
    // Holds `this`, which stays valid because the destructor empties the group. `onPress` is read
    // at the press, so it may be set after the registration.
    shortcut.activated = [this, id = id] {
      if (onPress) onPress(id);
    };
    shortcuts.push_back(std::move(shortcut));
  }
  shortcuts_->setGroup("hotkeys", std::move(shortcuts));
  // No failures are known yet: the binding runs later, from the timer.
  return {};
}

PortalHotkeys::~PortalHotkeys() { shortcuts_->setGroup("hotkeys", {}); }

// The actions hold `this`, so they must leave the shared groups before it goes.
PortalMediaKeys::~PortalMediaKeys() { shortcuts_->setGroup("media", {}); }

bool PortalMediaKeys::start(BrightnessHandler handler) {
  handler_ = std::move(handler);
  const auto brightness = [this](bool up) {
    return [this, up] {
      // The displays are asked for at the press, not at the start, so the list is current.
      if (handler_) handler_({up, false, candidates_ ? candidates_() : std::vector<DisplayID>{}});
    };
  };
  const auto volume = [this](VolumeKeyPress::Key key) {
    return [this, key] {
      if (volumeHandler) volumeHandler({key, false, false});
    };
  };
  // The ids, texts and triggers are fixed, so a start after a stop finds them still held by the
  // session and binds nothing, unless the session was replaced in between.
  shortcuts_->setGroup("media", {{QStringLiteral("brightness-up"), QStringLiteral("Увеличить яркость экрана"),
                                  QStringLiteral("XF86MonBrightnessUp"), brightness(true)},
                                 {QStringLiteral("brightness-down"), QStringLiteral("Уменьшить яркость экрана"),
                                  QStringLiteral("XF86MonBrightnessDown"), brightness(false)},
                                 {QStringLiteral("volume-up"), QStringLiteral("Увеличить громкость"),
                                  QStringLiteral("XF86AudioRaiseVolume"), volume(VolumeKeyPress::Key::up)},
                                 {QStringLiteral("volume-down"), QStringLiteral("Уменьшить громкость"),
                                  QStringLiteral("XF86AudioLowerVolume"), volume(VolumeKeyPress::Key::down)},
                                 {QStringLiteral("volume-mute"), QStringLiteral("Выключить звук"),
                                  QStringLiteral("XF86AudioMute"), volume(VolumeKeyPress::Key::mute)}});
  return true;
}

void PortalMediaKeys::stop() {
  // Emptying the group keeps the portal's binding, as `setGroup` finds nothing new in an empty
  // list.
  handler_ = nullptr;
  shortcuts_->setGroup("media", {});
}

}  // namespace tarnivox
