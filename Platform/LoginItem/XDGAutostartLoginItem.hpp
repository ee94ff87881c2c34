#pragma once
// The application's login item as an XDG autostart entry,
// "$XDG_CONFIG_HOME/autostart/io.tarnivox.Tarnivox.desktop", which starts this program at login.
// An entry that is there reads as on, unless it says "Hidden=true"; there is no approval to wait
// for. Registering writes the entry atomically; unregistering removes it. The login items'
// settings are the autostart folder, shown through the URL opener.
// The entry's text is DesktopEntry's.

#include <functional>

#include <QString>
#include <QUrl>

#include "Entities/Services/AppLifecycle/LoginItemService.hpp"

namespace tarnivox {

class XDGAutostartLoginItem : public LoginItemService {
 public:
  // <the configuration folder>/autostart/io.tarnivox.Tarnivox.desktop (AppPaths).
  static QString defaultFile();

  // `openURL` shows a folder to the user; nothing is shown while it is unset.
  XDGAutostartLoginItem(QString entryFile, QString program, std::function<void(const QUrl&)> openURL);

  LoginItemStatus status() const override;
  void registerItem() override;
  void unregisterItem() override;
  void openSystemSettings() override;

 private:
  QString entryFile_;
  QString program_;
  std::function<void(const QUrl&)> openURL_;
};

}  // namespace tarnivox
