/*
 * Builds the scale tiles under a painted axis. The model's two signals and setDisplays all end in
 * reflectModel, which asks steps() for the groups, shape and column count and then replaces the
 * whole grid. The modes display supplies the groups and the current mode, while the panel supplies
 * the native size and so the shape of the pictures. The tiles belong to the grid; tiles_ only
 * points at them.
 */
#include "Features/SwitchMode/ResolutionScaleTiles.hpp"

#include <cmath>

#include <QPainter>
#include <QVBoxLayout>

#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/ScaleTile.hpp"
#include "Features/SwitchMode/TileGrid.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

constexpr double axisPoints = 11.5;
constexpr double axisSymbolPoints = 12;
constexpr double axisSpacing = 8;
constexpr double axisLabelSpacing = 4;
constexpr double barHeight = 2;
constexpr double barStart = 0.08;
constexpr double barEnd = 0.7;
constexpr int minimumColumns = 4;

// The axis over the tiles: "Крупнее", a bar fading into the accent, "Больше места".
class ScaleAxis : public QWidget {
 public:
  ScaleAxis() {
    setAccessibleName(QStringLiteral("Крупнее — Больше места"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    // Of the four spacings, two are the gaps beside the bar and two, 16 in all, are left as the
    // bar's own length at this width.
    return QSize(int(std::ceil(labelWidth(larger) + labelWidth(more) + 4 * axisSpacing)),
                 int(std::ceil(std::max(axisSymbolPoints, QFontMetricsF(font()).height()))));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    const double left = paintLabel(painter, 0, "textformat.size.larger", larger);
    // labelWidth has to add up the same parts as paintLabel, or the right label would not end at
    // the widget's edge.
    const double rightWidth = labelWidth(more);
    paintLabel(painter, width() - rightWidth, "rectangle.expand.diagonal", more);
    // The bar takes what the labels and two gaps leave, and shrinks to nothing when the widget is
    // too narrow.
    const QRectF bar(left + axisSpacing, middle - barHeight / 2,
                     std::max(0.0, width() - rightWidth - left - 2 * axisSpacing), barHeight);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, Panel::withOpacity(Panel::primary(palette()), barStart));
    gradient.setColorAt(1, Panel::withOpacity(Panel::accent(), barEnd));
    Panel::fillCapsule(painter, bar, gradient);
  }

 private:
  static QFont font() { return Panel::systemFont(axisPoints, QFont::Medium); }
  static double labelWidth(const QString& text) {
    return axisSymbolPoints + axisLabelSpacing + QFontMetricsF(font()).horizontalAdvance(text);
  }
  // Draws symbol and text from `x`; answers where they end.
  double paintLabel(QPainter& painter, double x, std::string_view symbol, const QString& text) const {
    const QColor colour = Panel::secondary(palette());
    Symbols::paint(painter, symbol, QPointF(x + axisSymbolPoints / 2, height() / 2.0), axisSymbolPoints, colour);
    painter.setFont(font());
    painter.setPen(colour);
    const double textLeft = x + axisSymbolPoints + axisLabelSpacing;
    const double w = QFontMetricsF(font()).horizontalAdvance(text);
    // One spare pixel against rounding; the returned end leaves it out.
    painter.drawText(QRectF(textLeft, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    return textLeft + w;
  }
  const QString larger = QStringLiteral("Крупнее");
  const QString more = QStringLiteral("Больше места");
};

}  // namespace

// The model is kept by reference and must outlive this widget. The layout has to exist before
// reflectModel, which adds the grid to it, and the direct call is needed because the signals only
// report later changes.
ResolutionScaleTiles::ResolutionScaleTiles(Display panel, Display display, DisplayModesModel& model, QWidget* parent)
    : QWidget(parent), panel_(std::move(panel)), display_(std::move(display)), model_(model) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->addWidget(new ScaleAxis);
  connect(&model_, &DisplayModesModel::groupsChanged, this, &ResolutionScaleTiles::reflectModel);
  connect(&model_, &DisplayModesModel::pinnedChanged, this, &ResolutionScaleTiles::reflectModel);
  reflectModel();
}

void ResolutionScaleTiles::setDisplays(Display panel, Display display) {
  // Both displays are replaced before the one rebuild, so no redraw mixes a new panel with an old
  // modes display.
  panel_ = std::move(panel);
  display_ = std::move(display);
  reflectModel();
}

ResolutionScaleTiles::Steps ResolutionScaleTiles::steps(std::span<const ResolutionGroup> groups,
                                                        std::span<const ResolutionGroup> panelGroups,
                                                        const std::optional<DisplayMode>& current) {
  Steps steps;
  steps.groups = ResolutionGroup::scaleSteps(groups, current, limit);
  steps.native = ResolutionGroup::nativePixels(panelGroups);
  // Without a usable native size the aspect stays 16:9; a native 2560 × 1600 gives 1.6.
  if (steps.native && steps.native->height > 0)
    steps.aspect = double(steps.native->width) / double(steps.native->height);
  // Four or five steps get one column each and fill a single row. Two or three use three columns,
  // so two tiles leave the third column empty instead of growing to half the width.
  steps.columns = int(steps.groups.size()) >= minimumColumns ? int(steps.groups.size()) : 3;
  return steps;
}

void ResolutionScaleTiles::reflectModel() {
  const auto shown = steps(model_.groups(display_.id()), model_.groups(panel_.id()), display_.currentMode());
  // Built afresh; the old tiles may be in the middle of a click, so they go later.
  if (grid_) {
    layout()->removeWidget(grid_);
    // The deletion waits for the event loop, so without hiding, the old grid could still show
    // beside the new one.
    grid_->hide();
    grid_->deleteLater();
    // Needed for the early return below: the next call must not touch a grid that is already on
    // its way out.
    grid_ = nullptr;
  }
  // These tiles go with the old grid, so the pointers are dropped at once.
  tiles_.clear();
  // Told before the early return, so it hears of both outcomes.
  hiding_.offer(shown.groups.size() >= 2);
  if (shown.groups.size() < 2) return;
  grid_ = new TileGrid(TileGrid::Columns::fixed(shown.columns), spacing, spacing);
  for (const auto& group : shown.groups) {
    // Choices act on the modes display but carry the panel's native size. The tile has no parent
    // until addTile hands it to the grid.
    auto* tile = new ScaleTile(ResolutionChoice{group, display_, &model_, shown.native}, shown.aspect);
    tiles_.push_back(tile);
    grid_->addTile(tile);
  }
  // Adding the grid to the layout also makes it a child of this widget.
  layout()->addWidget(grid_);
}

}  // namespace tarnivox
