#pragma once
// The compact resolution picker of a display card: a header naming the control, with the
// current resolution as a chip while folded; unfolded, the short list of chips (pinned ones
// first, then the six best) and "Ещё…" for every resolution, which then reads "Свернуть".
// Shows nothing for a display without groups. `display` is the modes display; the caller hands
// in the display again when it changes; groups, pins and custom resolutions follow the model.

#include <set>
#include <span>
#include <string>
#include <vector>

#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QHBoxLayout;

namespace tarnivox {

class DisplayModesModel;
class FlowLayout;
class PanelChip;

class ResolutionChips : public QWidget {
  Q_OBJECT

 public:
  ResolutionChips(Display display, DisplayModesModel& model, QWidget* parent = nullptr);

  void setDisplay(Display display);

  // The lists of one redraw.
  struct Lists {
    std::vector<ResolutionGroup> all;        // pinned first
    std::vector<ResolutionGroup> shortList;  // every pinned one and the six best
    std::optional<ResolutionGroup> current;
  };
  static Lists lists(std::span<const ResolutionGroup> groups, const std::optional<DisplayMode>& current,
                     const std::set<std::string>& pinned);

  bool isExpanded() const { return expanded_; }
  bool showsAll() const { return showsAll_; }
  void toggle();
  // The chips of the list (not the header's), in order.
  const std::vector<PanelChip*>& chips() const { return chips_; }
  // "Ещё…" or "Свернуть"; null when the short list holds every group.
  PanelChip* moreButton() const { return more_; }
  // The header's chip of the current resolution; null while unfolded or without one.
  PanelChip* headerChip() const { return headerChip_; }
  PanelChip* foldButton() const { return fold_; }
  // The list's way in: 0 out, 1 in (a spring may pass 1); it scales from 0.96 at the top and
  // fades with it, and the chevron turns by half a turn with it.
  double listReveal() const { return reveal_.value(); }
  // Whether the list is drawn: while unfolded and while it goes out.
  bool isListShown() const { return !list_->isHidden(); }
  // How far the last change of the list has gone, 0 at its start and 1 at rest: chips that
  // came with it fade in, chips that it took away fade out, and the others slide from where
  // they were to their new place.
  double newcomersReveal() const { return change_.value(); }
  // Chips the last change took away, still drawn while they fade out.
  const std::vector<PanelChip*>& leavingChips() const { return leavers_; }
  // How far a chip of the list is drawn from its place in the layout while it slides there.
  QPointF slideOf(const PanelChip* chip) const;
  // How opaque a chip of the list (or a leaving one) is drawn: below 1 while it fades.
  double fadeOf(const PanelChip* chip) const;
  // While the current chip moves between the header and the list: the chip drawn on its way
  // (the real one waits unseen at its new place); null otherwise.
  PanelChip* travellingChip() const { return traveller_; }

  static constexpr int spacing = 8;
  static constexpr int headerSpacing = 6;
  static constexpr int chipSpacing = 6;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // With `change`, the chips animate from the list as it was (see `newcomersReveal`).
  void reflectModel(const Motion* change = nullptr);
  void frame();
  PanelChip* chip(const ResolutionGroup& group, const std::set<std::string>& pinned);

  Display display_;
  DisplayModesModel& model_;
  bool expanded_ = false;
  bool showsAll_ = false;
  QWidget* header_;
  QHBoxLayout* headerLayout_;
  PanelChip* fold_;
  PanelChip* headerChip_ = nullptr;
  QWidget* list_;
  FlowLayout* flow_;
  std::vector<PanelChip*> chips_;
  PanelChip* more_ = nullptr;
  class ScaleFade;
  ScaleFade* listEffect_;
  AnimatedValue reveal_{[this] { frame(); }};
  class ChipShift;
  std::vector<std::string> chipIDs_;  // the group of each chip of `chips_`
  struct Slide {
    PanelChip* chip;
    QPoint from;  // in the list, where the chip was drawn before the change
  };
  std::vector<Slide> slides_;
  std::vector<PanelChip*> newcomerChips_;
  std::vector<PanelChip*> leavers_;
  AnimatedValue change_{[this] { frame(); }, 1};
  PanelChip* traveller_ = nullptr;
  PanelChip* travelTarget_ = nullptr;
  QPoint travelFrom_;  // in this widget
  AnimatedValue travel_{[this] { frame(); }, 1};
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
