#pragma once
// Hiding a built-in panel's camera notch: behind a black menu bar (a black band over the strip
// beside the notch, so that nothing is lost), or by the slightly shorter mode of the panel's
// notch pair, which leaves the strip outside the picture. The model owns the black-menu-bar
// switch ("notch.blackMenuBar") and keeps the bands in step with the online displays; it also
// decides what the notch picker offers for a display and carries out the user's choice, the
// mode switch going through the display-modes model.
//
// Main thread only.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Entities/Services/Notch/NotchCoverService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class DisplayModesModel;

enum class NotchChoice { off, menuBar, resolution };

class NotchHidingModel : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view defaultsKey = "notch.blackMenuBar";

  // What the picker offers for one display.
  struct Offer {
    NotchChoice current = NotchChoice::off;
    // The other group of the display's notch pair: the shorter one while the full height
    // shows, the full height while the shorter one does.
    std::optional<ResolutionGroup> pair;
    // The display shows the shorter group of its pair.
    bool reducedActive = false;

    bool offersResolution() const { return pair.has_value(); }
    // The pair's size, "1512×945"; always the other group's, so while the shorter mode shows it
    // is the full-height size.
    std::optional<std::string> shortSize() const;
    friend bool operator==(const Offer&, const Offer&) = default;
  };

  // Reads the switch; covers nothing until the first display list arrives.
  NotchHidingModel(NotchCoverService& service, SettingsStore& defaults, QObject* parent = nullptr);

  bool coversMenuBar() const { return coversMenuBar_; }
  // A new value is stored and the bands follow at once; the same value does nothing.
  void setCoversMenuBar(bool on);
  // Keeps the list and re-covers: the bands go to the built-in displays while the switch is on.
  void displaysChanged(const std::vector<Display>& online);

  // What the picker offers for the display among its groups (the display-modes model's), given
  // whether its screen reports a notch. Nothing: no picker (not a built-in display, or one
  // without a notch that does not show the shorter mode either).
  std::optional<Offer> offer(const Display& display, std::span<const ResolutionGroup> groups, bool hasNotch) const;
  // Carries the choice out: sets the switch (on for the black menu bar, off otherwise), then,
  // when the choice needs the other group of the notch pair, switches the display to that
  // group's mode with the current refresh rate, else its best one. A refused switch is the
  // modes model's to log.
  void choose(NotchChoice choice, const Display& display, DisplayModesModel& modes);

 signals:
  void coversMenuBarChanged();

 private:
  struct Pairing {
    std::optional<ResolutionGroup> pair;
    bool reducedActive = false;
  };
  static Pairing pairing(const Display& display, std::span<const ResolutionGroup> groups);
  void cover();

  NotchCoverService& service_;
  SettingsStore& defaults_;
  bool coversMenuBar_ = false;
  std::vector<Display> online_;
};

}  // namespace tarnivox
