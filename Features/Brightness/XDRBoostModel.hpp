#pragma once
// Extra brightness: lifts a display above its SDR white by a boost factor (1 = normal), up to
// a maximum that follows from its headroom and an optional user maximum. Extended-range
// displays are boosted by the service's overlay, displays dimmed in software by a gamma lift.
// The brightness keys go on past 100 % into extra brightness and back out; whatever the system
// forbids (sleep, lock, low power, heat, a display gone) switches it off, and the reason is
// kept; a display left without headroom is switched off with no reason, as it is no longer
// offered. Whether a display is boosted lives only for the run; the last factor and the user
// maximum are remembered by hardware key, in memory and under "xdrBoost.factor.<key>" and
// "xdrBoost.max.<key>".

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "Entities/Common/ClosedRange.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/HUD/ExtraBrightness.hpp"
#include "Entities/Services/Common/EventStream.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/XDR/XDRBoostService.hpp"
#include "Entities/XDR/EDRHeadroom.hpp"
#include "Entities/XDR/XDRBoostBlock.hpp"

namespace tarnivox {

using EDRHeadrooms = std::map<DisplayID, EDRHeadroom>;
using XDRBoostBlocks = std::map<DisplayID, XDRBoostBlock>;
using DisplaySet = std::set<DisplayID>;

class XDRBoostModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(EDRHeadrooms headrooms READ headrooms NOTIFY headroomsChanged)
  Q_PROPERTY(DisplaySet enabled READ enabled NOTIFY enabledChanged)
  Q_PROPERTY(XDRBoostBlocks blocks READ blocks NOTIFY blocksChanged)
  Q_PROPERTY(bool keysEnterBoost READ keysEnterBoost WRITE setKeysEnterBoost NOTIFY keysEnterBoostChanged)
  Q_PROPERTY(bool prefersLift READ prefersLift WRITE setPrefersLift NOTIFY prefersLiftChanged)

 public:
  static constexpr std::string_view keysEnterKey = "xdrBoost.keysEnter";
  static constexpr std::string_view prefersLiftKey = "xdrBoost.prefersLift";
  static constexpr std::string_view factorKeyPrefix = "xdrBoost.factor.";
  static constexpr std::string_view maxKeyPrefix = "xdrBoost.max.";

  // Reads the two switches and hands the lift preference to the service; headrooms are loaded
  // by observe() or refresh().
  XDRBoostModel(XDRBoostService& service, DisplayRepository& repository, SettingsStore& defaults,
                QObject* parent = nullptr);

  const EDRHeadrooms& headrooms() const { return headrooms_; }
  const DisplaySet& enabled() const { return enabled_; }
  // The last reason extra brightness was refused or switched off, by display.
  const XDRBoostBlocks& blocks() const { return blocks_; }

  bool isCapable(DisplayID display) const;
  bool hasCapableDisplay() const;
  bool isEnabled(DisplayID display) const { return enabled_.contains(display); }
  bool isBuiltIn(DisplayID display) const;
  bool isLift(DisplayID display) const;
  // The effective maximum, user maximum included; 1 without a headroom.
  double maxFactor(DisplayID display) const;
  // The range a user maximum may take; 1...1 without a headroom.
  ClosedRange<double> maxFactorRange(DisplayID display) const;
  bool hasCustomMax(DisplayID display) const { return cap(display).has_value(); }
  // The remembered factor within 1...maxFactor; the maximum when none is remembered.
  double factor(DisplayID display) const;

  // On needs a capable display and no block (else the block is recorded); off always sends 1.
  void setEnabled(bool on, DisplayID display);
  void toggle(DisplayID display) { setEnabled(!isEnabled(display), display); }
  // Limited to 1...maxFactor (NaN gives 1) and remembered; shown at once while on.
  void setFactor(double value, DisplayID display);
  // Limited to maxFactorRange and remembered; while on, the factor follows to the new maximum.
  // Ignored for a display without a headroom and for NaN.
  void setMaxFactor(double value, DisplayID display);
  void resetMaxFactor(DisplayID display);

  bool keysEnterBoost() const { return keysEnterBoost_; }
  void setKeysEnterBoost(bool on);
  bool prefersLift() const { return prefersLift_; }
  // Moves every boosted display between overlay and lift at once.
  void setPrefersLift(bool on);

  // What the HUD shows after a brightness change; nothing when keys do not enter extra
  // brightness or the display is not capable.
  std::optional<ExtraBrightness> extraLevel(float brightness, DisplayID display) const;
  // Offers a brightness key at the top of the range; nothing leaves the key to the brightness
  // step. A present value is what the HUD shows.
  std::optional<ExtraBrightness> handleKey(bool up, bool fine, float brightness, DisplayID display);

  // Reloads now and again on every change the service reports. The task ends at the first
  // change after the model is gone.
  QCoro::Task<void> observe();
  // Reloads headrooms and conditions; boosted displays that are now blocked are switched off.
  void refresh() { reload(); }

 signals:
  void headroomsChanged();
  void enabledChanged();
  void blocksChanged();
  // A remembered factor or user maximum changed.
  void factorsChanged();
  void keysEnterBoostChanged();
  void prefersLiftChanged();

 private:
  static QCoro::Task<void> observe(QPointer<XDRBoostModel> self, EventStream<std::monostate> changes);

  std::optional<EDRHeadroom> headroom(DisplayID display) const;
  std::optional<EDRHeadroom> capableHeadroom(DisplayID display) const;
  std::optional<double> cap(DisplayID display) const;
  std::optional<double> storedNumber(const std::string& key) const;
  void reload();
  void recordBlock(DisplayID display, XDRBoostBlock block);
  void insertEnabled(DisplayID display);
  void removeEnabled(DisplayID display);

  XDRBoostService& service_;
  DisplayRepository& repository_;
  SettingsStore& defaults_;
  Logger log_{"XDRBoost"};
  EDRHeadrooms headrooms_;
  DisplaySet enabled_;
  XDRBoostBlocks blocks_;
  // Set during this run, in front of the store, by hardware key, so that a display id given
  // to another display does not inherit them. A cap entry without a value means "no user
  // maximum, do not ask the store".
  std::map<std::string, double> factors_;
  std::map<std::string, std::optional<double>> caps_;
  bool keysEnterBoost_;
  bool prefersLift_;
};

}  // namespace tarnivox
