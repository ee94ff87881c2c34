#pragma once
// One tab of a page's tab bar: a symbol and a title, a green dot while the tab holds something
// switched on, a hover fill under the pointer (never on the selected tab), and Ctrl with the
// tab's number as its key. The selected tab's rail is drawn by the bar, which slides it from
// tab to tab; `railRect` says where it lies under this button.

#include <functional>
#include <string>

#include <QString>
#include <QWidget>

class QShortcut;

namespace tarnivox {

class PageTabButton : public QWidget {
  Q_OBJECT

 public:
  PageTabButton(QString title, std::string symbol, int number, std::function<void()> action, double verticalPadding,
                QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  int number() const { return number_; }
  void setNumber(int number);
  bool isOn() const { return on_; }
  void setOn(bool on);
  bool isMarked() const { return marked_; }
  void setMarked(bool marked);
  bool isHovered() const { return hovered_; }
  // The hover fill shows: under the pointer and not selected.
  bool showsHoverFill() const { return hovered_ && !on_; }
  void press() { if (action_) action_(); }
  // Only one bar of a window binds the keys.
  void setShortcutEnabled(bool enabled);
  bool isShortcutEnabled() const;

  // The label's rectangle (symbol, title, dot), centred in the button.
  QRectF labelRect() const;
  // The rail under the label: as wide as it, `railHeight` tall, its lower edge one point below
  // the padded button.
  QRectF railRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double fontPoints = 13.5;
  static constexpr double spacing = 6;
  static constexpr double dotSize = 6;
  static constexpr double railHeight = 2.5;
  static constexpr double hoverRadius = 7;
  static constexpr int horizontalPadding = 4;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QFont labelFont() const;
  double labelWidth() const;
  double labelHeight() const;
  void reflectNumber();

  QString title_;
  std::string symbol_;
  int number_;
  std::function<void()> action_;
  double verticalPadding_;
  bool on_ = false;
  bool marked_ = false;
  bool hovered_ = false;
  QShortcut* shortcut_;
};

}  // namespace tarnivox
