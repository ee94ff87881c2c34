#pragma once
// The studio page's map of the target display, split into its tiles, where the user picks the
// main tile (menu bar, Dock and app switcher) by pointer, keyboard or screen reader. Tiles whose
// Dock edge touches another tile are faded and refuse the choice; the chip returns to the
// automatic choice; the caption names the main screen and shows a move and its failure.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QRectF>
#include <QString>
#include <QWidget>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Studio/DockEdge.hpp"
#include "Entities/Studio/StudioLayout.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Style/DotGrid.hpp"

namespace tarnivox {

class PanelChip;
class StudioModel;

class StudioMainTileMap : public QWidget {
  Q_OBJECT

 public:
  // `canvas` is the target display's size in points, `scale` its pixels per point.
  StudioMainTileMap(StudioModel& model, Size canvas, double scale, QWidget* parent = nullptr);
  ~StudioMainTileMap() override;

  // The size and scale the studio page gives the map for the model's target mode.
  static Size canvasOf(const StudioModel& model);
  static double scaleOf(const StudioModel& model);

  static QString blockedReason(DockEdge edge);
  // Where the tile lies in the layout ("слева внизу").
  static QString place(int tile, StudioLayout layout);

  // Board points per display point, the screen and the tiles on a board of `board` points. A
  // board too small for its margins has no screen and no tiles.
  struct Geometry {
    double k = 0;
    QRectF screen;
    std::vector<QRectF> tiles;
  };
  static Geometry geometry(StudioLayout layout, Size canvas, double scale, QSizeF board);
  // The miniature Dock inside its capsule for a tile of this size (the outer margin excluded).
  static QSizeF dockSize(DockEdge edge, QSizeF tile);
  static double dockMargin(QSizeF tile);
  // Centres of the canvas's dot rows (or columns) along an extent of this many points.
  static std::vector<double> dotCentres(double extent);

  StudioModel& model() const { return model_; }
  std::optional<int> cursor() const { return cursor_; }
  std::optional<int> hovered() const { return hovered_; }
  PanelChip& autoChip() const { return *chip_; }
  // The board's rectangle and that of one tile, in the map's coordinates.
  QRectF boardRect() const;
  QRectF tileRect(int tile) const;
  QString toolTipAt(QPointF position) const;

  // Geometry and look.
  static constexpr double blockHeight = 250;
  static constexpr double spacing = 8;
  static constexpr double canvasRadius = 14;
  static constexpr double headerTop = 10;
  static constexpr double headerSide = 12;
  static constexpr double headerHeight = 24;
  static constexpr double captionHeight = 16;
  static constexpr double tileRadius = 4;
  static constexpr double liftScale = 1.025;
  static constexpr double dotStep = 22;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 public:
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  void reflectModel();
  void reflectMain();
  void reflectLift();
  bool isHost(int tile) const;
  bool responds() const;
  std::optional<int> tileAt(QPointF position) const;
  void step(int rows, int columns);
  bool pickCursor();
  void setHovered(std::optional<int> tile);
  double captionTop() const;

  void paintCanvas(QPainter& painter, const QRectF& block) const;
  void paintTile(QPainter& painter, int index, const QRectF& rect, int main) const;
  void paintChrome(QPainter& painter, const QRectF& rect) const;
  void paintCaption(QPainter& painter) const;

  StudioModel& model_;
  Size canvas_;
  double scale_;
  std::optional<int> hovered_;
  std::optional<int> cursor_;
  bool focused_ = false;  // the board has keyboard focus
  PanelChip* chip_;
  std::array<std::unique_ptr<AnimatedValue>, 4> lift_;
  AnimatedValue glide_;  // 0 shows the chrome on the previous main tile, 1 on the current one
  mutable DotGrid dots_{dotStep};
  int previousMain_ = 0;
  int shownMain_ = 0;
};

}  // namespace tarnivox
