#pragma once
// Small pieces the studio page and its auto-start card share: a clickable card with the page's
// card colour, hover shade and an accent border while selected; a display's picture; a chip that
// opens a short note in a popover.

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QString>

#include "Entities/Display/DisplayMode.hpp"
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
};

// A display drawn as a small screen with the proportions of its mode (16:10 without one), grey
// and faded when it cannot be chosen; a dashed plug placeholder when it is not connected.
class StudioScreenPicture : public QWidget {
  Q_OBJECT

 public:
  enum class Look { live, grey, absent };
  StudioScreenPicture(std::optional<DisplayMode> mode, double width, Look look, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
};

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

 private:
  QString text_;
  QFrame* popover_ = nullptr;
};

// Takes every item out of `layout`, its widgets hidden at once and deleted later.
void removeAllWidgets(QLayout& layout);

}  // namespace tarnivox
