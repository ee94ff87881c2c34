#pragma once
// "Плавный масштаб": any "looks like" width between a coarse and a fine scale of a display
// whose HiDPI runs through a backing. A preview desktop and the size follow the drag, snapped
// to the familiar widths (a tick is felt on reaching one); letting go applies the width and
// the model's 15 s keep-or-revert banner appears under this slider, only for the display whose
// change it is. Shows nothing without a model or while the model offers no scale.

#include <cstdint>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Entities/Display/SmoothScale.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class ConfirmChange;
class HapticFeedback;
class HiDPIModel;
class MiniDesktop;
class ReleaseTuneSlider;
class TransitionBox;
class WorkingSpinner;

class SmoothScaleSlider : public QWidget {
  Q_OBJECT

 public:
  // `currentWidth`: the point width the display shows now (its backing's, while HiDPI is on).
  SmoothScaleSlider(HiDPIModel* model, HapticFeedback* haptics, Display display, std::vector<ResolutionGroup> groups,
                    std::optional<std::int64_t> currentWidth, QWidget* parent = nullptr);

  // The page's display again, with its groups and the width it shows, when any changes.
  void setDisplay(Display display, std::vector<ResolutionGroup> groups, std::optional<std::int64_t> currentWidth);

  // The width and height shown: the snapped drag while dragging, else the current width
  // brought into the range.
  std::int64_t shownWidth() const;
  std::int64_t shownHeight() const;
  bool isWorking() const { return working_; }
  bool isDragging() const { return dragged_.has_value(); }

  ReleaseTuneSlider* slider() const { return slider_; }
  MiniDesktop* preview() const { return preview_; }
  ConfirmChange* banner() const { return banner_; }
  TransitionBox* bannerBox() const { return bannerBox_; }
  WorkingSpinner* spinner() const { return spinner_; }

  static constexpr int spacing = 8;
  static constexpr int rowSpacing = 12;
  static constexpr double previewWidth = 96;
  static constexpr double previewRadius = 7;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void reflectModel();
  void reflectPending();
  // The user moved the slider to `position`.
  void drag(double position);
  void commit();
  void placeSpinner();
  static QCoro::Task<> apply(QPointer<SmoothScaleSlider> self, HiDPIModel* model, std::int64_t width, Display display,
                             std::vector<ResolutionGroup> groups);

  HiDPIModel* model_;
  HapticFeedback* haptics_;
  Display display_;
  std::vector<ResolutionGroup> groups_;
  std::optional<std::int64_t> currentWidth_;
  std::optional<SmoothScale> scale_;
  std::optional<double> dragged_;
  bool working_ = false;

  QWidget* row_;
  QWidget* previewFrame_;
  MiniDesktop* preview_;
  ReleaseTuneSlider* slider_ = nullptr;
  WorkingSpinner* spinner_ = nullptr;  // over the slider; goes with it
  ConfirmChange* banner_;
  TransitionBox* bannerBox_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
