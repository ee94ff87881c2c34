#pragma once
// When the application's Dock icon shows and whether its menu-bar icon shows, as tiles with a
// small desktop each: the column "Значок на панели задач" with a tile per Dock mode and the column
// "Значок в трее" with one tile that turns the icon over. A click writes at once through
// the caller's setters; nothing is refused. The tiles show what `reflect` was last given.

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "Entities/DockIcon/DockIconMode.hpp"

class QLabel;

namespace tarnivox {

// The miniature desktop of a tile: wallpaper, menu bar, Dock and, where it applies, a window.
namespace AppIconPreview {

inline constexpr double height = 64;
inline constexpr double cornerRadius = 10;

struct Shows {
  bool windowOpen = false;
  bool dockIcon = false;
  bool menuBarIcon = false;
  friend bool operator==(const Shows&, const Shows&) = default;
};

void paint(QPainter& painter, const QRectF& frame, const Shows& shows);

}  // namespace AppIconPreview

class AppIconTile : public QAbstractButton {
  Q_OBJECT

 public:
  AppIconTile(const QString& name, QWidget* parent = nullptr);

  bool isOn() const { return on_; }
  const AppIconPreview::Shows& shows() const { return shows_; }
  bool isHovered() const { return hovered_; }
  void reflect(const QString& name, bool on, const AppIconPreview::Shows& shows);
  // The ring round the preview: accent while on, faint while hovered, clear otherwise.
  QColor ring() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double padding = 3;
  static constexpr double ringRadius = 13;
  static constexpr double onRingWidth = 2.5;
  static constexpr double offRingWidth = 1;
  static constexpr double hoverRingOpacity = 0.3;
  static constexpr double spacing = 6;
  static constexpr double shrinkLimit = 0.75;
  static constexpr double minimumWidth = 60;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool on_ = false;
  bool hovered_ = false;
  AppIconPreview::Shows shows_;
};

class AppIconTiles : public QWidget {
  Q_OBJECT

 public:
  AppIconTiles(std::function<void(DockIconMode)> setDockMode, std::function<void(bool)> setShowsMenuBarIcon,
               QWidget* parent = nullptr);

  // `hasTray` false: the desktop shows no tray icons, so the icon that is switched on is not
  // seen; the menu tile says so in its name, drawing and tooltip.
  void reflect(DockIconMode mode, bool showsMenuBarIcon, const QString& menuBarHelp, bool hasTray = true);

  static constexpr const char* unseenName = "Не виден";
  static constexpr const char* noTrayHelp =
      "Рабочий стол не показывает значки приложений (нет системного трея): значок включён, но его не видно.";

  // In the order "Когда открыто окно", "Всегда", "Никогда".
  const std::vector<AppIconTile*>& dockTiles() const { return dockTiles_; }
  AppIconTile* menuBarTile() const { return menuBarTile_; }
  QWidget* menuBarColumn() const { return menuBarColumn_; }

  static constexpr int columnSpacing = 12;
  static constexpr int menuBarColumnWidth = 142;
  static constexpr int titleSpacing = 6;
  static constexpr int titleHeight = 16;
  static constexpr int tileSpacing = 12;

 private:
  std::function<void(DockIconMode)> setDockMode_;
  std::function<void(bool)> setShowsMenuBarIcon_;
  bool showsMenuBarIcon_ = true;
  std::vector<AppIconTile*> dockTiles_;
  AppIconTile* menuBarTile_;
  QWidget* menuBarColumn_;
};

}  // namespace tarnivox
