#pragma once
// The software colour adjustment of every display (white point, gamma, contrast, inversion),
// remembered by hardware key under "colorAdjustments" so that a display keeps its colours
// across reconnections and launches. Displays of a group that shares colour take every change
// together. The model never writes gamma tables: it hands the adjustments of the online
// displays to the DisplayColorService, at most once per 16 ms while a slider is dragged.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/ColorAdjust/ColorAdjustment.hpp"
#include "Entities/ColorAdjust/StoredColorAdjustments.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/ColorAdjust/DisplayColorService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ColorAdjustModel : public QObject {
  Q_OBJECT

 public:
  // Hardware key → adjustment; only adjustments that change something.
  using Adjustments = std::map<std::string, ColorAdjustment>;

  static constexpr std::string_view defaultsKey = "colorAdjustments";
  // The shortest time between two pushes to the colour service.
  static constexpr Duration pushInterval = std::chrono::milliseconds(16);

  // Loads the stored adjustments; pushes nothing until the first displaysChanged().
  ColorAdjustModel(DisplayColorService& service, DisplayRepository& repository, SettingsStore& defaults, Clock& clock,
                   QObject* parent = nullptr);

  const Adjustments& adjustments() const { return stored_.adjustments; }

  // Whether the colour service can adjust this display at all.
  bool supports(DisplayID display) const { return service_.canAdjustColor(display); }
  // The display's adjustment, neutral when it has none.
  ColorAdjustment adjustment(DisplayID display) const;
  // Gives the display and its colour peers (online or not) this adjustment; a neutral one
  // removes their entries. The whole map is stored at once; the screens follow within 16 ms.
  // An adjustment with a value that is not a finite number is ignored.
  void set(const ColorAdjustment& adjustment, DisplayID display);
  void reset(DisplayID display) { set(ColorAdjustment{}, display); }
  // The online displays in the display list's order; pushes their adjustments at once.
  void displaysChanged(std::vector<DisplayID> online);

  // The hardware keys that share colour with the given one (set by the composition root).
  std::function<std::set<std::string>(const std::string&)> peers = [](const std::string&) {
    return std::set<std::string>{};
  };

 signals:
  void adjustmentsChanged();

 private:
  void load();
  void store();
  void push();

  DisplayColorService& service_;
  DisplayRepository& repository_;
  SettingsStore& defaults_;
  Clock& clock_;
  // The adjustments, and the stored records that could not be read (written back as they
  // were until their display is set again).
  StoredColorAdjustments stored_;
  std::vector<DisplayID> online_;
  Timer pendingWrite_;
};

}  // namespace tarnivox
