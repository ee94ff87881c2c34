#pragma once
// The desk: the displays' arrangement map filling the detail column, with its controls floating
// over it on glass: the title and the scale choice, one banner per mirror set, a notice with an
// undo button after every mirroring change (15 s on the clock), the inspector of the selected
// display, the capsule with the map's two tools and the iPad menu. Everything it shows and changes belongs to
// the arrangement model; the page keeps only the tool in use.

#include <optional>
#include <vector>

#include <QRect>
#include <QWidget>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

class QAbstractButton;
class QLabel;

namespace tarnivox {

class ArrangementModel;
class DeskInspector;
class DisplayListModel;
class DisplayMap;
class EnvironmentHost;
class DisplayModesModel;
class PanelChip;
class SidecarMenu;

class DeskScreen : public QWidget {
  Q_OBJECT

 public:
  enum class Tool { move, mirror };

  DeskScreen(ArrangementModel& arrangement, DisplayListModel& displayList, DisplayModesModel& modes, Clock& clock,
             QWidget* parent = nullptr);
  ~DeskScreen() override;

  Tool tool() const { return tool_; }
  void setTool(Tool tool);

  DisplayMap& map() const { return *map_; }
  DeskInspector* inspector() const { return inspector_; }
  QAbstractButton& segment(bool physical) const { return physical ? *physicalSegment_ : *pixelSegment_; }
  QAbstractButton& toolButton(Tool tool) const { return tool == Tool::move ? *moveTool_ : *mirrorTool_; }
  QLabel& hint() const { return *hint_; }
  QWidget& toolCapsule() const { return *toolCapsule_; }
  // The iPad menu at the bottom trailing corner; made once the page is inside its window.
  SidecarMenu* sidecarMenu() const { return sidecar_; }
  // The banners' texts and buttons, in the order of the mirror sets.
  std::vector<QString> bannerTexts() const;
  PanelChip* bannerButton(std::size_t index) const;
  // The notice while it shows; null otherwise.
  QWidget* notice() const { return notice_; }
  QString noticeText() const;
  PanelChip* noticeButton() const;

  static constexpr int minimumWidth = 560;
  static constexpr int minimumHeight = 440;
  static constexpr double mirrorToolDisabledOpacity = 0.35;
  static constexpr auto noticeLife = std::chrono::seconds(15);
  // Where the notice rests: bottom-leading, or just above the tool capsule where it would
  // otherwise run into it on a narrow page.
  static QRect noticeRect(QSize page, QSize notice, QRect capsule);
  static constexpr int edgeMargin = 16;
  static constexpr int noticeLeading = 20;
  static constexpr int noticeGap = 8;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The inspector's content changing its height (a question shown or gone) fits it anew.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void reflectPlacements();
  void reflectPlacementsNow();
  void reflectSelection();
  void reflectSelectionNow();
  void reflectScale();
  void reflectMirrorChange();
  void reflectMirrorChangeNow();
  void reflectTool();
  void layoutOverlays();
  void dismissNotice();

  ArrangementModel& arrangement_;
  DisplayListModel& displayList_;
  DisplayModesModel& modes_;
  Clock& clock_;
  Tool tool_ = Tool::move;
  bool couldMirror_;
  DisplayMap* map_;
  QWidget* header_;
  QAbstractButton* physicalSegment_;
  QAbstractButton* pixelSegment_;
  QWidget* bannerColumn_;
  std::vector<QWidget*> banners_;
  QWidget* notice_ = nullptr;
  std::optional<Uuid> noticeID_;
  Timer noticeTimer_;
  AnimatedValue noticeReveal_;
  DeskInspector* inspector_ = nullptr;
  const EnvironmentHost* inspectorHost_ = nullptr;  // where the inspector found its models
  QWidget* toolCapsule_;
  QAbstractButton* moveTool_;
  QAbstractButton* mirrorTool_;
  QLabel* hint_;
  SidecarMenu* sidecar_ = nullptr;
  AnimatedValue toolSlide_;  // 0 under the move tool, 1 under the mirror tool
  ReflectionGuard placementsReflection_;
  ReflectionGuard selectionReflection_;
  ReflectionGuard mirrorChangeReflection_;
};

}  // namespace tarnivox
