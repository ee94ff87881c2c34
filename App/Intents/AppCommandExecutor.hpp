#pragma once
// The one runner of commands. Links, the control socket and the console, the HTTP interface,
// hotkeys and intents all end here: each command waits until the displays are loaded (at most
// 5 s), passes the experimental gate, runs its verb over the feature models and either succeeds
// or throws one Failure, which every channel answers in its own form. The executor also queues
// window requests until a window opener exists and presents the control panel.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QCoroTask>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Services/Command/ApplicationWindows.hpp"
#include "Entities/Services/Command/FloatingControlPanel.hpp"
#include "Entities/Services/Command/PendingQueue.hpp"
#include "Entities/Services/Command/ReadinessGate.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class BlackoutModel;
class BrightnessModel;
class DisplayListModel;
class DisplayModesModel;
class MonitorControlsModel;
class MainWindowRouter;
class PresetsModel;
class SystemColorModel;
class XDRBoostModel;
class HiDPIModel;
class ConnectionModel;
class HDRModel;
class RotationModel;
// Models of features this build does not have yet: their verbs answer `unavailable`.
class HiDPIModel;

class AppCommandExecutor : public QObject {
  Q_OBJECT

 public:
  // A command's failure, with the Russian sentence the user sees.
  class Failure : public std::exception {
   public:
    enum class Case {
      presetNotFound,
      displayNotFound,
      noBrightnessControl,
      noInputs,
      inputNotFound,
      noPowerOff,
      cannotDisconnect,
      noHDR,
      noResolution,
      noScale,
      noRotation,
      failed,
      noBlackout,
      noXDR,
      experimentalOff,
      unavailable,
    };

    static Failure presetNotFound(const std::string& preset);
    static Failure displayNotFound(const std::string& display);
    static Failure noBrightnessControl(const std::string& display);
    static Failure noInputs(const std::string& display);
    static Failure inputNotFound(const std::string& input, const std::string& display, const std::string& available);
    static Failure noPowerOff(const std::string& display);
    static Failure cannotDisconnect(const std::string& display);
    static Failure noHDR(const std::string& display);
    static Failure noResolution(const std::string& display, const std::string& resolution);
    static Failure noScale(const std::string& display);
    static Failure noRotation(const std::string& display);
    static Failure failed(const std::string& text);
    static Failure noBlackout(const std::string& display);
    static Failure noXDR();
    static Failure experimentalOff();
    static Failure unavailable();

    Case kind() const { return case_; }
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

   private:
    Failure(Case kind, std::string text) : case_(kind), text_(std::move(text)) {}
    Case case_;
    std::string text_;
  };

  // The models commands drive. The composition root owns them and keeps them for the whole run;
  // a model that is absent makes its verbs answer `unavailable`.
  struct Models {
    DisplayListModel& displayList;
    DisplayRepository& repository;  // hardware keys only
    BrightnessModel& brightness;
    PresetsModel& presets;
    MonitorControlsModel& monitorControls;
    BlackoutModel* blackout = nullptr;
    XDRBoostModel* xdrBoost = nullptr;
    HiDPIModel* hiDPI = nullptr;
    DisplayModesModel* modes = nullptr;
    SystemColorModel* systemColor = nullptr;
    ConnectionModel* connection = nullptr;
    HDRModel* hdr = nullptr;
    RotationModel* rotation = nullptr;
    MainWindowRouter* router = nullptr;
  };

  struct DisconnectedDisplay {
    std::string key;
    std::string name;
  };
  struct MonitorInput {
    Display display;
    std::uint8_t code = 0;
    std::string name;
  };

  using WindowOpener = std::function<void(const std::string& identifier)>;

  static constexpr Duration readinessTimeout = std::chrono::seconds(5);
  static constexpr std::string_view unparsedLinkText = "Ссылка не распознана";
  static constexpr std::string_view unparsedWordsText = "Не понял команду. Список команд: tvx help";
  static constexpr std::string_view mainWindowID = "main";
  // The failure of a command that meets the application quitting.
  static constexpr std::string_view quittingText = "Tarnivox завершает работу";

  AppCommandExecutor(Models models, SettingsStore& defaults, ApplicationWindows& windows, Clock& clock,
                     QObject* parent = nullptr);
  ~AppCommandExecutor() override;

  // ---- Entry points -------------------------------------------------------------------------
  // Runs one command; throws Failure.
  QCoro::Task<void> run(AppCommand command);
  // A link: runs in its own task; failures are logged and reported.
  void handle(const std::string& link);
  // Command words of the control socket and the console.
  QCoro::Task<ControlProtocol::Reply> handle(std::vector<std::string> arguments);
  // A parsed command (HTTP): status 0 done, 1 with the failure's text.
  QCoro::Task<ControlProtocol::Reply> reply(AppCommand command);
  // A hotkey's command: the control panel toggles at once; anything else runs in its own task.
  void handleHotkey(const AppCommand& command);
  // Hands a failure's text to onFailure.
  void report(const std::exception& error);

  // ---- Display queries ----------------------------------------------------------------------
  // The text of "list": one line per online display, then one per software-disconnected one.
  std::string listing();
  // The online displays without HiDPI backing displays, in list order.
  std::vector<Display> onlineDisplays() const;
  // By hardware key, then name, then system name (either letter case); nothing when none matches.
  std::optional<Display> display(const std::string& text) const;
  std::vector<DisconnectedDisplay> disconnectedDisplays() const;
  std::vector<MonitorInput> monitorInputs() const;
  // What the automation queries read besides: hardware keys, and the presets.
  DisplayRepository& repository() const { return models_.repository; }
  PresetsModel& presets() const { return models_.presets; }

  // ---- Windows and the control panel -------------------------------------------------------
  // Opens the window with the identifier, or queues it until a window opener attaches.
  void show(const std::string& identifier);
  // Installs the window opener (each time a view carrying it comes on screen) and serves the
  // queued requests in order.
  void attach(WindowOpener opener);
  // Shows the control panel from the status item, else as the floating panel; toggling closes
  // an open one.
  void presentControlPanel(bool toggling);
  static bool isMenuBarPanelShown(const ApplicationWindows& windows);
  // The status item's button when it is on a screen other than the covered display's.
  static std::optional<ApplicationWindows::ViewRef> visibleStatusItemButton(const ApplicationWindows& windows,
                                                                            std::optional<DisplayID> covered);

  // Opened by the display-change pipeline once the displays are loaded.
  ReadinessGate& ready() { return ready_; }
  // The main window's router that the executor and its callers share.
  MainWindowRouter* router() const { return models_.router; }
  // The application is quitting: the commands waiting for the displays fail now, and every later
  // one fails at once, with quittingText. Nothing runs after this.
  void close();

  // ---- Hooks the composition root sets -------------------------------------------------------
  // The displays a brightness step acts on, most preferred first.
  std::function<std::vector<DisplayID>()> brightnessTargets;
  // Where failures of links and hotkeys are shown.
  std::function<void(const std::string&)> onFailure;
  // Why a display's monitor cannot be controlled (its DDC/CI device is missing or refused): `list`
  // gives it as a fifth column of that display's line. Unset: never a reason.
  std::function<std::optional<std::string>(DisplayID)> uncontrollableReason;
  // The floating panel; absent until the end of start-up.
  FloatingControlPanel* floatingControlPanel = nullptr;
  // The display the running studio covers.
  std::function<std::optional<DisplayID>()> coveredDisplay = [] { return std::optional<DisplayID>(); };

 private:
  // `deadline`: the end of the command's readiness bound, which also bounds its wait for a
  // monitor's controls.
  QCoro::Task<void> dispatch(AppCommand command, Instant deadline);
  QCoro::Task<void> runReporting(AppCommand command, std::string context);
  Display lookUp(const std::string& text) const;

  QCoro::Task<void> applyPreset(AppCommand::ApplyPreset command);
  QCoro::Task<void> setBrightness(AppCommand::SetBrightness command);
  void stepBrightness(const AppCommand::StepBrightness& command);
  void setXDRBoost(const AppCommand::SetXDRBoost& command);
  // Night Shift, True Tone and grayscale: the state before, and the switch.
  void switchSystemColor(AppCommand::Switch state, const std::function<std::optional<bool>()>& current,
                         const std::function<void(bool)>& set);
  QCoro::Task<void> switchInput(AppCommand::SwitchInput command, Instant deadline);
  QCoro::Task<void> monitorPowerOff(AppCommand::MonitorPowerOff command, Instant deadline);
  // Waits while the monitor's controls are still being read and `offered` is false, at most until
  // the deadline. Throws `unavailable` when the executor goes meanwhile.
  QCoro::Task<void> awaitMonitorControls(DisplayID display, Instant deadline, std::function<bool()> offered);
  void setResolution(const AppCommand::SetResolution& command);
  QCoro::Task<void> setScale(AppCommand::SetScale command);
  // The display whose modes are listed and switched: its HiDPI backing while HiDPI is on.
  Display modesDisplay(const Display& display) const;
  void blackout(const AppCommand::Blackout& command);
  void disconnect(const AppCommand::Disconnect& command);
  void reconnect(const AppCommand::Reconnect& command);
  void setHDR(const AppCommand::SetHDR& command);
  void rotate(const AppCommand::Rotate& command);
  void open(const AppCommand::Open& command);

  std::optional<ApplicationWindows::Window> window(const std::string& identifier) const;
  void moveOffCoveredDisplay(const ApplicationWindows::Window& window);

  Models models_;
  SettingsStore& defaults_;
  ApplicationWindows& windows_;
  Clock& clock_;
  ReadinessGate ready_;
  PendingQueue<std::string> windowRequests_;
  Logger log_{"Commands"};
  bool closed_ = false;
  // Cleared first on destruction: a command suspended in a wait stops there.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox
