#pragma once
// The on-screen HUD inside its panel: a black island that grows out of the camera notch (on a
// screen without one, a pill just below the menu bar) with the event's glyph on the left, its
// value on the right, level bars beside the glyph or in a row under the notch, and a caption
// under the island. It shows the HUD model's state and follows the stored "hudLook"; it has no
// controls and takes no clicks.
//
// Every new state restarts the island's measures on one spring, which moves under reduced
// motion too; only the glyph's bounce stops then. Collapsing fades and blurs the content away.

#include <optional>
#include <string>

#include <QRegion>
#include <QWidget>

#include "Screens/HUD/NotchHUDLayout.hpp"
#include "Shared/Animation/AnimatedValue.hpp"

class QGraphicsBlurEffect;

namespace tarnivox {

class HUDModel;
class NumericText;
class SettingsStore;

class NotchHUDView : public QWidget {
  Q_OBJECT

 public:
  // `notch`: the notch band of the panel's screen; none on a screen without a notch.
  NotchHUDView(HUDModel& model, SettingsStore& defaults, std::optional<NotchMetrics> notch,
               QWidget* parent = nullptr);

  std::optional<NotchMetrics> notch() const { return notch_; }
  // What the view draws once its animations have settled.
  const NotchHUDLayout& layout() const { return layout_; }
  // The island's frame as drawn now (ears included), in view coordinates.
  QRectF islandRect() const;
  // Whether the glyph's bounce is running.
  bool isBouncing() const { return bounce_.isRunning(); }
  // The blur on the content now (0 when sharp).
  double contentBlur() const;
  // The percentage as it reads, empty when the value is not a percentage.
  QString percentText() const;
  // Whether the island and its caption have finished collapsing after the HUD was hidden.
  bool isCollapsed() const;

  // What the view draws on: the island while it shows or is about to, and the caption while it
  // shows; empty when nothing is drawn.
  QRegion drawnRegion() const;
  // On a screen that does not blend a window's alpha channel the view shapes its window to
  // `drawnRegion()` as it changes, so that nothing but the island and its caption covers what
  // lies below. A region that becomes empty leaves the last shape: the window goes away then.
  void setShapesWindow(bool shapes);

  static constexpr double panelWidth = 640;
  static constexpr double panelHeight = 90;

 signals:
  // The island has finished collapsing after the HUD was hidden: nothing is left to draw.
  void collapsed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Content;
  void reflectModel();
  void placeContent();
  void paintContent(QWidget& target);
  QRectF captionRect(double reveal) const;
  bool anyRunning() const;

  HUDModel& model_;
  SettingsStore& defaults_;
  std::optional<NotchMetrics> notch_;
  NotchHUDLayout layout_;
  std::string previousGlyph_;
  bool wasBoosted_ = false;
  QString caption_;  // kept while the caption fades out
  bool shapesWindow_ = false;
  bool collapsedSignalled_ = true;

  AnimatedValue bodyWidth_;
  AnimatedValue ear_;
  AnimatedValue height_;
  AnimatedValue radius_;
  AnimatedValue sideWidth_;
  AnimatedValue contentOpacity_;
  AnimatedValue islandOpacity_;
  AnimatedValue blur_;
  AnimatedValue captionReveal_;
  AnimatedValue glyphSwap_;  // 0 shows the previous glyph, 1 the current one
  AnimatedValue bounce_;     // 0 to 1 over one pulse

  Content* content_;
  NumericText* percent_;
  QGraphicsBlurEffect* blurEffect_;
};

}  // namespace tarnivox
