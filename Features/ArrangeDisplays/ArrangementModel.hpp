#pragma once
// The model behind every view that shows or edits how the displays are arranged: the placements
// as the arrangement service reports them, the selected display, the canvas scale choice, the
// drag in progress with its snapping and alignment guides, the message of the last failed change
// and the last mirroring change with what takes it back. Every change goes through the
// arrangement service; a failure shows "Не удалось изменить расстановку" for 6 s.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ArrangementModel : public QObject {
  Q_OBJECT

 public:
  // The lines drawn while a display is dragged, in global display points.
  struct Guides {
    std::vector<double> vertical;    // x coordinates
    std::vector<double> horizontal;  // y coordinates
    std::optional<Point> anchor;     // where a centre alignment meets a shared edge
    friend bool operator==(const Guides&, const Guides&) = default;
  };

  struct Drag {
    DisplayID id = 0;
    Point origin;  // the proposed top-left corner, global points
    Guides guides;
    bool splits = false;  // releasing takes the display out of its mirror set
    friend bool operator==(const Drag&, const Drag&) = default;
  };

  // One display's mirroring to put back.
  struct MirrorLink {
    DisplayID display = 0;
    std::optional<DisplayID> master;
    friend bool operator==(const MirrorLink&, const MirrorLink&) = default;
  };

  struct MirrorChange {
    Uuid id = Uuid::random();
    bool enabled = false;  // the change started mirroring
    std::vector<MirrorLink> undo;  // applied in order to take the change back
    friend bool operator==(const MirrorChange&, const MirrorChange&) = default;
  };

  static constexpr const char* physicalScaleKey = "deskPhysicalScale";
  static constexpr const char* failureText = "Не удалось изменить расстановку";
  static constexpr Duration errorDuration = std::chrono::seconds(6);
  // How far an alignment attracts while dragging, in canvas points (inclusive).
  static constexpr double snappingDistance = 10;
  // When two edges or centres count as equal for a guide, in display points.
  static constexpr double guideTolerance = 0.5;

  // Reads the canvas scale choice; the placements come with the first reload().
  ArrangementModel(DisplayArrangementService& service, SettingsStore& defaults, Clock& clock,
                   QObject* parent = nullptr);

  const std::vector<DisplayPlacement>& placements() const { return placements_; }
  std::optional<DisplayID> selection() const { return selection_; }
  void setSelection(std::optional<DisplayID> display);
  bool physicalScale() const { return physicalScale_; }
  // Stores the choice on every call, equal or not.
  void setPhysicalScale(bool physical);
  const std::optional<Drag>& drag() const { return drag_; }
  const std::optional<std::string>& lastError() const { return lastError_; }
  const std::optional<MirrorChange>& mirrorChange() const { return mirrorChange_; }

  // Run after every successful change.
  std::function<void()> onApplied;
  // Whether a display is a HiDPI backing. A backing is never shown: the display that mirrors it
  // stands in its place, with its frame and its main flag, and every change meant for that
  // display goes to the backing.
  std::function<bool(DisplayID)> isBacking;

  // The selected placement; null when nothing (or a display that is gone) is selected.
  const DisplayPlacement* selected() const;
  bool canMirror() const { return placements_.size() > 1; }
  // The first placement of the display; null when it has none. Valid until the next reload.
  const DisplayPlacement* placement(DisplayID display) const;

  // Reads the placements again; a selection that names no placement moves to the main display
  // (else the first one).
  void reload();
  // Canvas points per display point for the display (a mirror: its master), given the
  // rectangles the canvas drew.
  std::optional<double> canvasScale(DisplayID display, const std::map<DisplayID, Rect>& canvas) const;

  void makeMain(DisplayID display);
  void mirror(DisplayID display, DisplayID master);
  // A mirror leaves its set; a master ends its whole set.
  void stopMirroring(DisplayID display);
  void revertMirrorChange();
  // Hides the notice of `change` unless a newer change replaced it.
  void dismissMirrorChange(const MirrorChange& change);

  // Follows the pointer: `translation` in canvas points since the drag began, `scale` canvas
  // points per display point. Never calls the service.
  void dragChanged(DisplayID display, Size translation, double scale);
  // Applies the drag: a drop, or a split off the mirror set.
  void dragEnded();
  void dragCancelled();
  // Moves the display (a mirror: its master) to the origin, keeping only exact alignments.
  void drop(DisplayID display, Point origin);

  // The alignment guides of `rect` against the others.
  static Guides guides(const Rect& rect, const std::vector<Rect>& others);

 signals:
  void placementsChanged();
  void selectionChanged();
  void physicalScaleChanged();
  void dragStateChanged();
  void lastErrorChanged();
  void mirrorChangeChanged();

 private:
  // The common step of every change: runs `body`; a failure is logged, shown and followed by a
  // reload; a success clears the message, reloads and runs `onApplied`.
  bool perform(std::string_view action, const std::function<void()>& body);
  void split(DisplayID display, Point origin);
  Point snapped(const DisplayPlacement& placement, Point origin, double threshold) const;
  // The frames of the displays that mirror nothing, but `except`.
  std::vector<Rect> masterFrames(std::optional<DisplayID> except) const;
  std::map<DisplayID, Point> masterOrigins() const;
  DisplayID mainOr(DisplayID fallback) const;
  // The placements as shown: the HiDPI backings left out, their panels in their place.
  std::vector<DisplayPlacement> shown(std::vector<DisplayPlacement> all);
  // The display the service knows for a shown one: a panel's backing, else the display itself.
  DisplayID served(DisplayID display) const;
  std::map<DisplayID, Point> served(const std::map<DisplayID, Point>& origins) const;
  void setDrag(std::optional<Drag> drag);
  void setLastError(std::optional<std::string> error);
  void setMirrorChange(std::optional<MirrorChange> change);

  DisplayArrangementService& service_;
  SettingsStore& defaults_;
  Clock& clock_;
  Logger logger_{"Arrangement"};
  std::vector<DisplayPlacement> placements_;
  std::map<DisplayID, DisplayID> backingOf_;  // panel shown in its backing's place -> the backing
  std::optional<DisplayID> selection_;
  bool physicalScale_ = true;
  std::optional<Drag> drag_;
  std::optional<std::string> lastError_;
  Timer errorExpiry_;
  std::optional<MirrorChange> mirrorChange_;
};

}  // namespace tarnivox
