#pragma once
// The interactive drawing of the display arrangement: one tile per display, laid out as the
// displays stand, on a dotted background. A click selects a display; a drag moves it (snapped,
// with guides, a mirror split off its set once dragged out), or in link mode draws a line from
// it and makes the display dropped on mirror it. The tile menu ends mirroring or makes a display
// main; a set's badge ends its mirroring. Every change goes to the arrangement model; the map
// owns only the gesture, the link line and its geometry (DisplayMapGeometry).
//
// A release calls the model's dragEnded() first, then clears the gesture and calls
// dragCancelled(); Escape, a hidden map or a lost activation call only dragCancelled().

#include <optional>
#include <vector>

#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Style/DotGrid.hpp"
#include "Widgets/DisplayMap/DisplayMapGeometry.hpp"

class QMenu;

namespace tarnivox {

class ArrangementModel;
class DesktopPictures;
class DisplayWallpaper;

class DisplayMap : public QWidget {
  Q_OBJECT

 public:
  using Style = DisplayMapStyle;

  // Without `insets`, 14 points on every side.
  DisplayMap(ArrangementModel& model, Style style, bool linksMirrors, std::optional<MapInsets> insets = std::nullopt,
             QWidget* parent = nullptr);

  ArrangementModel& model() const { return model_; }
  Style style() const { return style_; }
  bool linksMirrors() const { return linksMirrors_; }
  void setLinksMirrors(bool links);
  MapInsets insets() const { return insets_; }
  void setInsets(MapInsets insets);

  // Where everything lies at the map's current size.
  DisplayMapGeometry geometry() const;

  struct Link {
    DisplayID source = 0;
    Point end;
  };
  const std::optional<Link>& link() const { return link_; }
  bool isDragging() const { return dragging_; }

  // The tile menu of the placement (window style), parented to the map; empty items are left out.
  QMenu* tileMenu(const DisplayPlacement& placement);
  // The desktop picture a display's tile shows; none for a virtual display or before the map
  // knows its displays. The pictures come from the window's `DesktopPictures`, when it has one.
  const DisplayWallpaper* wallpaper(DisplayID display) const;

  static constexpr double dragThreshold = 3;
  static constexpr double draggedOpacity = 0.92;
  static constexpr double linkDot = 9;
  static constexpr double splitLabelPoints = 12.5;
  static constexpr const char* anchorCaption = "Центры совпали · курсор переходит здесь";

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void reflectModel();
  // Moves the drawn tiles from where they are to their new places on the spring.
  void settle();
  // The gesture is over: the link goes and the model's drag is cleared.
  void endGesture();
  void placeHandles(const DisplayMapGeometry& g);
  // One loaded picture per shown display, kept while the display stays (across drags).
  void keepWallpapers();
  void paintOverlay(QPainter& painter, const DisplayMapGeometry& g);
  void paintBadge(QPainter& painter, Point centre) const;

  ArrangementModel& model_;
  Style style_;
  bool linksMirrors_;
  MapInsets insets_;
  DotGrid dots_;
  std::optional<Link> link_;
  // The pressed tile, where the press began, and whether it has become a drag.
  std::optional<DisplayPlacement> pressed_;
  Point pressAt_;
  bool dragging_ = false;
  std::map<DisplayID, Rect> settleFrom_;
  AnimatedValue settleProgress_;
  std::map<DisplayID, Rect> drawn_;
  std::vector<QWidget*> handles_;  // accessible stand-ins of the tiles and badges
  const DesktopPictures* pictures_ = nullptr;
  std::map<DisplayID, DisplayWallpaper*> wallpapers_;  // hidden children: they only load
};

}  // namespace tarnivox
