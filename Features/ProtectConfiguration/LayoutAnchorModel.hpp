#pragma once
// Layout anchors: a display kept against one side of a neighbour with a chosen alignment. Held
// by hardware key under "layoutAnchors". After every settled display change the model compares
// the frames with those of the settle before: the same displays at the same sizes let the anchors
// follow the displays' positions; a size change (a new mode or rotation) puts the anchored
// displays back on their neighbours' edges, except those that are pinned (virtual, or with a
// protected arrangement). Everything runs on the main thread, synchronously.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Arrangement/LayoutAnchor.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class LayoutAnchorModel : public QObject {
  Q_OBJECT

 public:
  LayoutAnchorModel(DisplayArrangementService& arrangement, SettingsStore& defaults, QObject* parent = nullptr);

  // The arrangement as last read; empty until the displays are first read.
  const std::vector<DisplayPlacement>& placements() const { return placements_; }
  const std::map<std::string, LayoutAnchor>& anchors() const { return anchors_; }

  // The stored anchor of the display's hardware key.
  std::optional<LayoutAnchor> anchor(DisplayID display) const;
  // What the controls show: the stored anchor, else the neighbour and edge the display touches
  // now; nothing for a display that is not placed, mirrors another or is virtual.
  std::optional<LayoutAnchor> shape(DisplayID display) const;
  // The shown name of the first placement with that hardware key.
  std::optional<std::string> name(const std::string& hardwareKey) const;
  // Anchors the display with that alignment (moving it there), or removes its anchor.
  void setAlignment(std::optional<LayoutAnchor::Alignment> alignment, DisplayID display);
  // The arrangement just read with the display list: what the controls show follows it at once,
  // while adopting and moving wait for the change to settle.
  void displaysRead(std::vector<DisplayPlacement> placements);
  // The follow-up of a settled display change.
  void settled();

  // While true (the studio runs) nothing is adopted or moved.
  std::function<bool()> isPaused = [] { return false; };
  // Whether the display's arrangement is protected: it is then never moved.
  std::function<bool(DisplayID)> isProtected = [](DisplayID) { return false; };
  // Run after the model moved displays.
  std::function<void()> onApplied;

  static constexpr std::string_view defaultsKey = "layoutAnchors";

 signals:
  void anchorsChanged();
  void placementsChanged();

 private:
  const DisplayPlacement* placement(DisplayID display) const;
  std::map<std::string, Rect> frames() const;
  std::set<std::string> pinned() const;
  void reread();
  void store(std::map<std::string, LayoutAnchor> anchors);
  void save();
  void apply(const std::map<std::string, Point>& origins, const std::string& description);
  void adopt(const std::map<std::string, Rect>& frames);

  DisplayArrangementService& arrangement_;
  SettingsStore& defaults_;
  Logger logger_{"LayoutAnchor"};
  std::map<std::string, LayoutAnchor> anchors_;
  std::vector<DisplayPlacement> placements_;
  // The frames seen at the settle before.
  std::optional<std::map<std::string, Rect>> last_;
};

}  // namespace tarnivox
