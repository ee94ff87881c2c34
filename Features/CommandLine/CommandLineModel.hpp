#pragma once
// The command-line channel's settings: the switch that opens the control socket for `tvx`
// ("commandLineEnabled"), the last error, and the tool's link in ~/.local/bin.
//
// Every assignment to the switch, even of the value it holds, stores it and applies it again, so
// re-enabling restarts the listener. A failure never turns the switch off.

#include <filesystem>
#include <optional>
#include <string>

#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Command/CommandServer.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class CommandLineModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
  Q_PROPERTY(bool isInstalled READ isInstalled NOTIFY isInstalledChanged)

 public:
  static constexpr std::string_view enabledKey = "commandLineEnabled";
  static constexpr std::string_view startFailedText = "Не удалось открыть канал для tvx";
  static constexpr std::string_view linkFailedText = "Не удалось создать ссылку в ~/.local/bin";

  CommandLineModel(CommandServer& server, std::filesystem::path toolURL, std::filesystem::path linkURL,
                   SettingsStore& defaults, CommandServer::Handler handler, QObject* parent = nullptr);

  bool isEnabled() const { return isEnabled_; }
  void setEnabled(bool enabled);
  const std::optional<std::string>& error() const { return error_; }
  bool isInstalled() const { return isInstalled_; }
  // Whether the link's folder is one of the folders of the PATH the application was started
  // with, so that a bare "tvx" finds it; read again with isInstalled.
  bool isLinkFolderOnPath() const { return isLinkFolderOnPath_; }
  // Whether `folder` is among the folders of `pathVariable` (a PATH value, folders joined by
  // ":"), compared as written and, where both exist, as the same folder.
  static bool isOnPath(const std::filesystem::path& folder, std::string_view pathVariable);
  const std::filesystem::path& toolURL() const { return toolURL_; }
  const std::filesystem::path& linkURL() const { return linkURL_; }

  // The command the user copies to link the tool system-wide.
  std::string systemLinkCommand() const;
  // Creates or replaces the link to the tool; the outcome shows in isInstalled and error.
  void install();
  // Closes the socket without touching the switch (at quit).
  void stop();

 signals:
  void isEnabledChanged();
  void errorChanged();
  void isInstalledChanged();  // also when isLinkFolderOnPath changes

 private:
  void apply();
  void refreshInstalled();
  void setError(std::optional<std::string> error);

  bool isEnabled_ = false;
  std::optional<std::string> error_;
  std::filesystem::path toolURL_;
  std::filesystem::path linkURL_;
  bool isInstalled_ = false;
  bool isLinkFolderOnPath_ = false;
  CommandServer& server_;
  CommandServer::Handler handler_;
  SettingsStore& defaults_;
  Logger logger_{"CommandLine"};
};

}  // namespace tarnivox
