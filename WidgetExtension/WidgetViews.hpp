#pragma once
// The views of the widgets program: the brightness widget (170 × 170 points, taller for more than
// two displays), the presets widget (364 × 170), a control, and the host's window "Виджеты
// Tarnivox" with both widgets, the six controls in bundle order and a status line. Each view
// draws only what it was given; a press goes to the host.

#include <functional>

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include "WidgetExtension/WidgetBundle.hpp"
#include "WidgetExtension/WidgetContent.hpp"

namespace tarnivox {

class WidgetHost;

// A button of a widget: a step button (a symbol on a circle of the tertiary fill) or a preset
// tile (the name on a rounded rectangle, filled with the accent while active). A tile tells
// assistive technologies that it is selected while active.
class WidgetButton : public QAbstractButton {
  Q_OBJECT

 public:
  static WidgetButton* step(bool up, QWidget* parent = nullptr);
  static WidgetButton* tile(const PresetTile& tile, QWidget* parent = nullptr);

  bool isTile() const { return tile_; }
  bool isActive() const { return active_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WidgetButton(bool tile, QWidget* parent);
  bool tile_;
  bool active_ = false;
  bool up_ = false;
};

class BrightnessWidgetView : public QWidget {
  Q_OBJECT

 public:
  // The standard size, which holds two displays; each display beyond them adds a row.
  static constexpr QSize size{170, 170};
  // The height that holds `rows` displays.
  static int heightFor(std::size_t rows);
  // `perform` receives each step button's action; empty for a preview.
  explicit BrightnessWidgetView(std::function<void(WidgetIntent)> perform = {}, QWidget* parent = nullptr);
  void setSnapshot(const WidgetSnapshot& snapshot);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(WidgetIntent)> perform_;
  BrightnessContent content_;
  std::vector<WidgetButton*> buttons_;
};

class PresetsWidgetView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize size{364, 170};
  explicit PresetsWidgetView(std::function<void(WidgetIntent)> perform = {}, QWidget* parent = nullptr);
  void setSnapshot(const WidgetSnapshot& snapshot);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(WidgetIntent)> perform_;
  PresetsContent content_;
  std::vector<WidgetButton*> tiles_;
};

// One control: its symbol on a circle (the accent while a toggle is on) and its label below. A
// toggle is a check box to assistive technologies, a button a push button.
class ControlView : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr QSize size{104, 92};
  explicit ControlView(QWidget* parent = nullptr);
  void setState(const ControlState& state);
  QSize sizeHint() const override { return size; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ControlState state_{ControlKind::pult, "", ""};
};

class WidgetsWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* title = "Виджеты Tarnivox";
  explicit WidgetsWindow(WidgetHost& host, QWidget* parent = nullptr);

 private:
  void reflectHost();
  // A menu of the snapshot's presets or displays for the preset or blackout control.
  void chooseEntity(ControlKind kind, QPoint at);

  WidgetHost& host_;
  BrightnessWidgetView* brightness_;
  PresetsWidgetView* presets_;
  std::vector<ControlView*> controls_;
  QLabel* status_;
};

}  // namespace tarnivox
