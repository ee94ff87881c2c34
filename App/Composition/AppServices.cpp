#include "App/AppComposition.hpp"

#include <QUrl>

#include "App/DockPresence.hpp"
#include "App/UpdateController.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Services/Display/DisplayOverrideFiles.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionModel.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Platform/Log/LogFileRecorder.hpp"
#include "Platform/LoginItem/XDGAutostartLoginItem.hpp"
#include "System/Updates/UpdateFramework.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

// The application's own services, first of all: the default-resolution overrides, the Dock
// presence, the login item, updates and the log-file recorder (started last of all).
void AppComposition::buildAppServices() {
  auto& clock = env_.clock;
  auto& defaults = env_.defaults;
  startupStep("default-resolution overrides");
  // The default resolutions over the monitors' override files.
  defaultResolution_ = std::make_unique<DefaultResolutionModel>(*facilities_.overrideFiles, defaults);
  startupStep("Dock presence");
  dockPresence_ = std::make_unique<DockPresence>(defaults, clock, *facilities_.windows);
  startupStep("login item and updates");
  // Launch at login.
  // Its settings open through the environment's opener where one is given, else the desktop's.
  loginItem_ = std::make_unique<XDGAutostartLoginItem>(env_.autostartEntry, env_.executable, [this](const QUrl& url) {
    if (env_.openURL)
      env_.openURL(url);
    else if (urlOpener_)
      urlOpener_->open(url.toString().toStdString());
  });
  launchAtLogin_ = std::make_unique<LaunchAtLoginModel>(*loginItem_);
  // Updates: a check brings the main window forward.
  updateFramework_ = std::make_unique<UpdateFramework>();
  updater_ = std::make_unique<UpdateController>(*updateFramework_, env_.updatePublicKey, [this] {
    if (router_ && router_->open) router_->open();
  });
  updates_ = std::make_unique<UpdatesModel>(*updater_);

  startupStep("log file");
  // The log file; started last.
  logFile_ = std::make_unique<LogFileRecorder>(clock, env_.logFile, env_.startLog);
}

}  // namespace tarnivox
