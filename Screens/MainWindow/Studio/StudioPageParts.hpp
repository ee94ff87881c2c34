#pragma once
// Small pieces the studio page and its auto-start card share: a clickable card with the page's
// card colour, hover shade and an accent border while selected; a display's picture with its check
// mark; the placeholder of a display that is not connected; a chip that opens a short note in a
// popover.

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QString>

#include <QColor>

#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Controls/PanelChip.hpp"

class QFrame;
class QLayout;

namespace tarnivox {

// A card that takes clicks over its whole rectangle; its children are its label. Hover shades
// it only while it is enabled and selectable.
class StudioCardButton : public QAbstractButton {
  Q_OBJECT

 public:
  StudioCardButton(double radius, bool filled, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // Off for a card whose holder draws the hover shade itself.
  void setShadesOnHover(bool shades) { shadesOnHover_ = shades; }
  bool isHovered() const { return hovered_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  double radius_;
  bool filled_;
  bool selected_ = false;
  bool hovered_ = false;
  bool shadesOnHover_ = true;
};

// The place of a display that is not connected: a dashed plug placeholder as large as a
// display's thumbnail of `width`.
class StudioAbsentScreen : public QWidget {
  Q_OBJECT

 public:
  explicit StudioAbsentScreen(double width, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A display's picture in a studio tile, `margin` points of room around it (below it only when
// framed): over its top trailing
// corner the check mark (a filled check while on; a ring while off, or nothing for a mark that
// only shows the choice), and for a framed picture an accent frame 3 points outside it while on.
// Mark and frame follow one value from 0 (off) to 1 (on), which a change moves on a spring.
class StudioMarkedPicture : public QWidget {
  Q_OBJECT

 public:
  enum class Mark { checkOnly, checkOrRing };
  // Takes `picture` as its child.
  StudioMarkedPicture(QWidget* picture, Mark mark, bool framed, QWidget* parent = nullptr);

  // The disc of the filled check (accent unless set); its mark is white, the ring secondary.
  void setDisc(const QColor& disc);
  // Starts at `from` (what an earlier picture of the same display showed) and springs to `on`.
  void setOn(bool on, std::optional<double> from = std::nullopt);
  double progress() const { return progress_.value(); }
  bool isOn() const { return progress_.target() >= 1; }
  QWidget* picture() const { return picture_; }

  static constexpr int margin = 5;
  static constexpr double markPoints = 15;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class StudioMarkWidget;
  void paintMark(QPainter& painter, const QRectF& box) const;

  QWidget* picture_;
  QWidget* markWidget_;
  Mark mark_;
  bool framed_;
  QColor disc_;
  AnimatedValue progress_;
};

// The motion of the studio's toggles: a short spring that barely overshoots.
Motion studioToggleMotion();

// Draws whatever its widget paints in grey at half opacity: the picture of a display that cannot
// be chosen.
void greyOut(QWidget& widget);

// One topic of the page's notes: a chip that opens its text in a popover 280 points wide; the
// chip looks selected while the popover is open.
class StudioNoteChip : public PanelChip {
  Q_OBJECT

 public:
  StudioNoteChip(const QString& title, const QString& symbol, QString text, QWidget* parent = nullptr);
  bool isShown() const { return popover_ != nullptr; }
  QFrame* popover() const { return popover_; }
  const QString& noteText() const { return text_; }
  void open();
  void close();

  static constexpr int popoverWidth = 280;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QFrame* popover_ = nullptr;
};

// Takes every item out of `layout`, its widgets hidden at once and deleted later.
void removeAllWidgets(QLayout& layout);

}  // namespace tarnivox
