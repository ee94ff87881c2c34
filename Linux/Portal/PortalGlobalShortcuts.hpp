#pragma once
// Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts), where a
// Wayland session offers it: one portal session (CreateSession) binds the application's shortcuts
// (BindShortcuts: an id, a description and the preferred trigger of each), which the desktop
// confirms with the user once and may let the user change; a shortcut pressed comes back as the
// Activated signal of the session, and runs the action bound to its id.
//
// The shortcuts come in groups (the hotkeys, the brightness and volume keys), each set as a whole.
// A group that only loses shortcuts keeps the portal's binding and stops acting on the ones it
// lost, so that recording a hotkey or stopping the keys for a while asks the user nothing; a
// shortcut that is new or changed binds everything again, once for a burst of changes, in a new
// session. A binding the portal refuses is logged; nothing acts then. A shortcut's release
// (Deactivated) carries nothing the actions use, as a key grab's release does not. Main thread
// only.

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/HUD/MediaKeySource.hpp"
#include "Entities/Services/Hotkey/HotkeyRegistry.hpp"

namespace tarnivox {

class PortalGlobalShortcuts {
 public:
  inline static const QString interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

  struct Shortcut {
    QString id;
    QString description;
    QString trigger;  // the preferred trigger, in the shortcuts specification's words; empty: none
    std::function<void()> activated;
    friend bool operator==(const Shortcut& a, const Shortcut& b) {
      return a.id == b.id && a.description == b.description && a.trigger == b.trigger;
    }
  };

  explicit PortalGlobalShortcuts(QDBusConnection bus);
  ~PortalGlobalShortcuts();
  PortalGlobalShortcuts(const PortalGlobalShortcuts&) = delete;
  PortalGlobalShortcuts& operator=(const PortalGlobalShortcuts&) = delete;

  // Replaces the shortcuts of `group`.
  void setGroup(const std::string& group, std::vector<Shortcut> shortcuts);

  // The preferred trigger of a combination ("LOGO+ALT+d"); empty for a key without a name.
  static QString triggerOf(const KeyCombo& combo);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The hotkeys as portal shortcuts, under the ids "hotkey-<binding id>". The portal refuses none
// at registration: what it refuses later is logged.
class PortalHotkeys : public HotkeyRegistry {
 public:
  explicit PortalHotkeys(std::shared_ptr<PortalGlobalShortcuts> shortcuts) : shortcuts_(std::move(shortcuts)) {}
  ~PortalHotkeys() override;
  std::set<Uuid> registerCombos(const std::map<Uuid, KeyCombo>& combos) override;

 private:
  std::shared_ptr<PortalGlobalShortcuts> shortcuts_;
};

// The brightness and volume keys as portal shortcuts. A shortcut carries no modifiers to the
// application, so a press is never the fine step. The desktop leaves a key it gave us to us.
class PortalMediaKeys : public MediaKeySource {
 public:
  PortalMediaKeys(std::shared_ptr<PortalGlobalShortcuts> shortcuts, std::function<std::vector<DisplayID>()> candidates)
      : shortcuts_(std::move(shortcuts)), candidates_(std::move(candidates)) {}
  ~PortalMediaKeys() override;

  bool isTrusted() const override { return true; }
  void requestTrust() override {}
  bool showsSystemHUD() const override { return false; }
  bool start(BrightnessHandler handler) override;
  void stop() override;

 private:
  std::shared_ptr<PortalGlobalShortcuts> shortcuts_;
  std::function<std::vector<DisplayID>()> candidates_;
  BrightnessHandler handler_;
};

}  // namespace tarnivox
