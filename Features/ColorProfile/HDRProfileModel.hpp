#pragma once
// Separate colour profiles for a display's SDR and HDR modes. The choices are remembered by
// hardware key under "hdrProfiles"; at every display change the model looks at the HDR state of
// each external display that can switch to HDR and, when the state differs from the one last
// seen, puts the profile chosen for the new mode on it through the colour profile model.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/ColorAdjust/HDRProfiles.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class ColorProfileModel;

using HDRProfileMap = std::map<std::string, HDRProfiles>;

class HDRProfileModel : public QObject {
  Q_OBJECT

 public:
  using HardwareKey = std::function<std::string(DisplayID)>;

  HDRProfileModel(HDRModeService& service, ColorProfileModel& colorProfile, SettingsStore& defaults,
                  QObject* parent = nullptr);

  // The stored choices by hardware key.
  const HDRProfileMap& profiles() const { return profiles_; }
  // The online external displays that can switch to HDR, as of the last display change.
  const std::set<DisplayID>& supported() const { return supported_; }
  bool isSupported(DisplayID display) const { return supported_.contains(display); }

  // The display's choice for one mode; nothing for "leave the profile alone" and for a display
  // not seen at the last display change.
  std::optional<ProfileChoice> profile(bool isHDR, DisplayID display) const;
  // Stores (or clears) the display's choice for one mode and applies it at once when the
  // display is in that mode now. Does nothing for a display not seen at the last display change.
  void set(const std::optional<ProfileChoice>& choice, bool isHDR, DisplayID display);
  // Takes the online displays' hardware keys and HDR support, and applies the choice of every
  // supported display whose HDR state differs from the one last seen.
  void displaysChanged(const std::vector<Display>& online, const HardwareKey& hardwareKey);

  static constexpr std::string_view defaultsKey = "hdrProfiles";

 signals:
  void profilesChanged();
  void supportedChanged();

 private:
  void store(HDRProfileMap profiles);
  void save() const;

  HDRModeService& service_;
  ColorProfileModel& colorProfile_;
  SettingsStore& defaults_;
  Logger logger_{"ColorProfile"};
  HDRProfileMap profiles_;
  std::set<DisplayID> supported_;
  std::map<DisplayID, std::string> keys_;
};

}  // namespace tarnivox
