#pragma once
// A tiny drawing of a studio layout: one row of two or three rounded cells, or two rows of
// two, filling its size in the colour of the text around it (its foreground role, so a chip's
// label colour), or in a tint of its own. Decorative: whatever shows it names the layout itself.

#include <optional>

#include <QColor>
#include <QRectF>
#include <QWidget>

#include "Entities/Studio/StudioLayout.hpp"

class QPainter;

namespace tarnivox {

class StudioLayoutGlyph : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSizeF defaultSize{24, 11};
  static constexpr double defaultSpacing = 1.5;
  static constexpr double cellRadius = 1.5;

  explicit StudioLayoutGlyph(StudioLayout layout, QSizeF size = defaultSize, double spacing = defaultSpacing,
                             QWidget* parent = nullptr);

  StudioLayout layout() const { return layout_; }
  void setLayout(StudioLayout layout);
  // A colour of its own instead of the foreground's; none by default.
  void setTint(std::optional<QColor> tint);

  // Cell `tile` (row-major) of a layout filling `area`, `spacing` apart across and down.
  static QRectF cellRect(StudioLayout layout, int tile, const QRectF& area, double spacing);
  // Every cell of the layout in `area`, filled with `colour`.
  static void paint(QPainter& painter, StudioLayout layout, const QRectF& area, double spacing, const QColor& colour);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StudioLayout layout_;
  QSizeF size_;
  double spacing_;
  std::optional<QColor> tint_;
};

}  // namespace tarnivox
