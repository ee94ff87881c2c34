#pragma once
// The choice between the system's brightness window and our two HUD looks: three tiles side by
// side (the system's tile only where the system shows a window of its own), each a small desktop
// with a menu bar and the HUD at 70 %, its name and a caption under it. The selected tile has an
// accent ring and is selected for assistive technologies; a click writes the tile's look through
// the caller's setter (none for the system's window), also when it is already selected. The
// previews are drawn from fixed colours, alike in both appearances.

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QLinearGradient>
#include <QWidget>

#include "Entities/HUD/HUDLook.hpp"

namespace tarnivox {

// The miniature desktops of the HUD looks, and the wallpaper every miniature desktop of the
// settings shares.
namespace HUDPreview {

inline constexpr double width = 150;
inline constexpr double height = 64;
inline constexpr double cornerRadius = 10;
inline constexpr double level = 0.7;

// From blue at the top-leading corner to violet at the bottom-trailing corner of `rect`.
QLinearGradient wallpaper(const QRectF& rect);
// Draws the preview of `look` (none: the system's window) into `frame`, clipped to its corners.
void paint(QPainter& painter, const QRectF& frame, std::optional<HUDLook> look);

}  // namespace HUDPreview

class HUDStyleTile : public QAbstractButton {
  Q_OBJECT

 public:
  HUDStyleTile(std::optional<HUDLook> look, const QString& name, const QString& caption, QWidget* parent = nullptr);

  std::optional<HUDLook> look() const { return look_; }
  QString caption() const { return caption_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  QSize sizeHint() const override;
  // Narrower than its preview, the tile draws the preview scaled down to its width.
  QSize minimumSizeHint() const override;

  static constexpr double padding = 3;
  static constexpr double ringRadius = 13;
  static constexpr double ringWidth = 2.5;
  static constexpr double previewBottom = 4;
  static constexpr double spacing = 3;
  static constexpr double minimumWidth = 110;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<HUDLook> look_;
  QString caption_;
  bool selected_ = false;
};

class HUDStylePicker : public QWidget {
  Q_OBJECT

 public:
  using Setter = std::function<void(std::optional<HUDLook>)>;

  HUDStylePicker(Setter select, bool offersSystem, QWidget* parent = nullptr);

  // Marks the tile of `selection`.
  void setSelection(std::optional<HUDLook> selection);
  const std::vector<HUDStyleTile*>& tiles() const { return tiles_; }

  static constexpr int spacing = 16;

 private:
  Setter select_;
  std::vector<HUDStyleTile*> tiles_;
};

}  // namespace tarnivox
