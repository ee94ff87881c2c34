#pragma once
// Deep dim: darker than the panel's lowest level, by scaling the display's output through its
// gamma table on top of the panel's own brightness. Holds a depth per display (by hardware
// key, in memory only), applies it through the DeepDimService and decides whether a
// brightness key belongs to deep dim. Whether down keys go on into deep dim is remembered
// under "deepDim.keysEnter".

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>

#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Brightness/DeepDimService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

// Depths above 0 by hardware key.
using DeepDimLevels = std::map<std::string, Brightness>;

class DeepDimModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(DeepDimLevels levels READ levels NOTIFY levelsChanged)
  Q_PROPERTY(bool keysEnter READ keysEnter WRITE setKeysEnter NOTIFY keysEnterChanged)

 public:
  static constexpr std::string_view keysEnterKey = "deepDim.keysEnter";

  DeepDimModel(DeepDimService& service, DisplayRepository& repository, SettingsStore& defaults,
               QObject* parent = nullptr);

  const DeepDimLevels& levels() const { return levels_; }
  // The display's depth; 0 when it is not in deep dim.
  Brightness level(DisplayID display) const;
  // Limited to 0...1 (NaN gives 0); 0 ends deep dim. The service is told every time.
  void set(float depth, DisplayID display);
  // Offers one brightness key. Inside deep dim every key is deep dim's (down deepens, up
  // lightens); outside, a down key enters when keys may enter, the display's backend is one
  // deep dim applies to and its level is at the bottom. True when deep dim took the key.
  bool handleKey(bool up, bool fine, Brightness brightness, std::optional<BrightnessBackend> backend,
                 DisplayID display);

  bool keysEnter() const { return keysEnter_; }
  // Stored on every assignment; observers hear only of a change.
  void setKeysEnter(bool on);

 signals:
  void levelsChanged();
  void keysEnterChanged();

 private:
  DeepDimService& service_;
  DisplayRepository& repository_;
  SettingsStore& defaults_;
  DeepDimLevels levels_;
  bool keysEnter_;
};

}  // namespace tarnivox
