#pragma once
// Keeps chosen displays in the configuration the user last gave them. Per display (by hardware
// key) two switches: the mode protection (mode, rotation and custom colour profile) and the
// arrangement protection (position relative to the main display). One second after the last
// display change the live configuration is compared with the protected one and what drifted is
// put back, at most three times in a row per kind of drift and display. The application's own
// changes are taken over instead: `snapshot()` opens a three-second adopt window in which a
// settle captures the live configuration. The switches and the protected configuration are kept
// under "configurationProtection".

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Protection/ConfigurationSnapshot.hpp"
#include "Entities/Services/ColorAdjust/ColorProfileService.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ProtectionModel : public QObject {
  Q_OBJECT

 public:
  // The two switches of one display.
  struct Flags {
    bool mode = false;
    bool arrangement = false;
    friend bool operator==(const Flags&, const Flags&) = default;
    // {"mode", "arrangement"}, both required.
    Json toJson() const;
    static Flags fromJson(const Json& value);
  };

  // `rotation` and `profiles` may be absent: those corrections are then skipped.
  ProtectionModel(DisplayRepository& repository, DisplayArrangementService& arrangement,
                  DisplayRotationService* rotation, ColorProfileService* profiles, SettingsStore& defaults,
                  Clock& clock, Duration settleDelay, Duration adoptWindow, QObject* parent = nullptr);

  const std::map<std::string, Flags>& flags() const { return flags_; }
  const ConfigurationSnapshot& saved() const { return saved_; }

  bool isModeProtected(DisplayID display) const;
  bool isArrangementProtected(DisplayID display) const;
  // Sets one switch, then takes the live configuration as the protected one.
  void setModeProtected(bool on, DisplayID display);
  void setArrangementProtected(bool on, DisplayID display);

  // The application changed the configuration itself: opens the adopt window and captures.
  void snapshot();
  // Schedules a settle one settle delay from now (a pending one is replaced); nothing while no
  // display has switches.
  void displaysChanged();

  // Run after a colour profile was put back.
  std::function<void()> onProfileRestored;

  static constexpr std::string_view defaultsKey = "configurationProtection";
  static constexpr int maxCorrections = 3;

 signals:
  void flagsChanged();

 private:
  void setFlag(bool on, DisplayID display, bool Flags::* flag);
  std::vector<DisplayState> states() const;
  std::set<std::string> keys(bool Flags::* flag) const;
  void capture();
  void save();
  void settle();
  void apply(const Correction& correction, const std::string& counterKey);

  DisplayRepository& repository_;
  DisplayArrangementService& arrangement_;
  DisplayRotationService* rotation_;
  ColorProfileService* profiles_;
  SettingsStore& defaults_;
  Clock& clock_;
  Duration settleDelay_;
  Duration adoptWindow_;
  Logger logger_{"Protection"};

  std::map<std::string, Flags> flags_;
  ConfigurationSnapshot saved_;
  // Corrections made per kind of drift since it last stopped drifting.
  std::map<std::string, int> attempts_;
  std::optional<Instant> adoptUntil_;
  bool isCorrecting_ = false;
  std::set<std::string> online_;
  Timer pending_;
};

}  // namespace tarnivox
