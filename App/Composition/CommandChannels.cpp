/*
 * Connects the ways commands come in to the one executor behind them, commands_: socket, console
 * and HTTP requests and notification links all end there. Services are made before the models that
 * borrow them by reference. The callbacks keep raw pointers taken while this runs, so commands_,
 * notifications_, presets_ and hotkeys_ must exist beforehand and must not be replaced while the
 * callbacks can still be called. Settings transfer, which also needs presetStore_, and the
 * relaunch object come last.
 */
#include "App/AppComposition.hpp"

#include <QCoreApplication>

#include "App/Intents/AppCommandExecutor.hpp"
#include "Platform/Common/Relaunch.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/Console/ConsoleModel.hpp"
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Features/TransferSettings/SettingsTransferModel.hpp"
#include "Platform/Command/UnixSocketCommandServer.hpp"
#include "Platform/Credentials/FileCredentialStore.hpp"
#include "Platform/HTTP/LoopbackHTTPServer.hpp"
#include "Platform/Log/OSLogStoreReader.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Platform/Settings/LocalSettingsFiles.hpp"

namespace tarnivox {

// The command channels (socket, HTTP, notices, console), settings transfer and relaunch.
void AppComposition::buildCommandChannels() {
  auto& clock = env_.clock;
  auto& defaults = env_.defaults;
  startupStep("command channels");
  // The command channels.
  socketServer_ = std::make_unique<UnixSocketCommandServer>(env_.controlSocket, clock);
  // The server is borrowed, so socketServer_ is made first and has to outlive this model. The
  // argument list is moved into the executor, and what handle returns goes back to the model.
  commandLine_ = std::make_unique<CommandLineModel>(
      *socketServer_, env_.toolURL, env_.home / ".local/bin/tvx", defaults,
      [commands = commands_.get()](std::vector<std::string> arguments) { return commands->handle(std::move(arguments)); });
  credentials_ = std::make_unique<FileCredentialStore>(env_.credentials);
  httpServer_ = std::make_unique<LoopbackHTTPServer>(clock);
  httpInterface_ = std::make_unique<HTTPInterfaceModel>(
      *httpServer_, defaults, *credentials_, clock,
      [commands = commands_.get()](HTTPControl::Route route) { return httpReply(commands, std::move(route)); });
  // Unlike the socket and console callbacks, this one passes nothing back: the result of handle is
  // dropped.
  notifications_->onCommand = [commands = commands_.get()](const std::string& link) { commands->handle(link); };
  presets_->onApplied = [notifications = notifications_.get()](const Preset& preset) {
    notifications->presetApplied(preset.name, preset.id);
  };
  // Hotkeys are bound to a preset by its Uuid, so deleting the preset takes its bindings along;
  // otherwise they would name a preset that is gone.
  presets_->onDelete = [hotkeys = hotkeys_.get()](const Uuid& preset) { hotkeys->removeBindings(preset); };
  logReader_ = std::make_unique<OSLogStoreReader>(env_.log);
  console_ = std::make_unique<ConsoleModel>(
      *logReader_,
      [commands = commands_.get()](std::vector<std::string> arguments) { return commands->handle(std::move(arguments)); },
      clock);
  // Settings transfer: an import reloads the presets.
  settingsFiles_ = std::make_unique<LocalSettingsFiles>();
  settingsTransfer_ = std::make_unique<SettingsTransferModel>(*presetStore_, defaults, *settingsFiles_);
  settingsTransfer_->onPresetsImported = [presets = presets_.get()] { presets->reload(); };
  // After an import or a change of language the application starts again, on the same options.
  relaunch_ = std::make_unique<Relaunch>(env_.executable, env_.startOptions, QCoreApplication::applicationPid());
}

}  // namespace tarnivox
