/*
 * Draws the two widgets and the controls with QPainter and arranges them in one window around a
 * WidgetHost. State flows one way: the host's changed signal runs reflectHost(), which hands each
 * view its part, and the view repaints from the copy it keeps. Presses go the other way, as an
 * intent or a control kind passed to the host. Step buttons and preset tiles are child widgets
 * placed by setSnapshot() with fixed arithmetic, while texts and bars are painted in paintEvent(),
 * so both have to use the same offsets.
 */
#include "WidgetExtension/WidgetViews.hpp"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Platform/Widgets/WidgetDisplayQuery.hpp"
#include "Platform/Widgets/WidgetPresetQuery.hpp"
#include "WidgetExtension/WidgetHost.hpp"

namespace tarnivox {

namespace {

constexpr double padding = 16;          // inside a widget's container
constexpr double widgetRadius = 20;     // the container's corners
constexpr double headerHeight = 14;
constexpr double stepSize = 24;         // a step button's frame
constexpr double barHeight = 4;
constexpr double rowLineHeight = 14;
constexpr double tileHeight = 36;
constexpr double tileRadius = 10;
constexpr double gridSpacing = 6;
constexpr double controlCircle = 56;
constexpr double tertiaryOpacity = 0.10;

QColor tertiaryFill(const QPalette& palette) { return Panel::withOpacity(Panel::primary(palette), tertiaryOpacity); }

// The size is passed along because a string_view need not end in a null character.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Qt offers a factory a class name and an object; nullptr means that this one doesn't handle it,
// and Qt goes on looking. The name has to be the full one with its namespace, and the cast relies
// on that check. A step button gets no selected state, while a tile gets a callback that returns
// isActive() at the time of the call.
QAccessibleInterface* widgetButtonAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::WidgetButton") || !object->isWidgetType()) return nullptr;
  auto* button = static_cast<WidgetButton*>(object);
  if (!button->isTile()) return new SelectableAccessible(button, QAccessible::Button, {});
  return new SelectableAccessible(button, QAccessible::Button, [button] { return std::optional(button->isActive()); });
}

// The widget's container: the system's background style on a rounded rectangle.
void paintContainer(QPainter& painter, const QWidget& widget) {
  // The painter isn't saved and restored, so antialiasing stays on for whatever the caller draws
  // next.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(widget.palette().color(QPalette::Base));
  painter.drawRoundedRect(QRectF(widget.rect()), widgetRadius, widgetRadius);
}

// A header: the symbol and the title in the caption font at semibold weight, secondary style.
void paintHeader(QPainter& painter, const QWidget& widget, std::string_view symbol, std::string_view title) {
  const QColor colour = Panel::secondary(widget.palette());
  const QRectF line(padding, padding, widget.width() - 2 * padding, headerHeight);
  // A symbol of size 12 centred at 6 ends at 12, and the title starts at 17, which leaves a gap of
  // 5.
  Symbols::paint(painter, symbol, QPointF(line.left() + 6, line.center().y()), 12, colour, QFont::DemiBold);
  painter.setFont(Panel::systemFont(11.5, QFont::DemiBold));
  painter.setPen(colour);
  painter.drawText(line.adjusted(17, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, qtext(title));
}

// Cuts the text by the metrics of the painter's current font, so the caller has to set the font
// first.
void paintElided(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment) {
  painter.drawText(rect, alignment, painter.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(rect.width())));
}

}  // namespace

// ---- WidgetButton ----

WidgetButton::WidgetButton(bool tile, QWidget* parent) : QAbstractButton(parent), tile_(tile) {
  // The static's initialiser runs once per process, on the first construction, so the factory is
  // in place before a button can be asked for its interface.
  static const bool installed = [] {
    QAccessible::installFactory(widgetButtonAccessible);
    return true;
  }();
  (void)installed;
  setCursor(Qt::PointingHandCursor);
}

// No layout manages a step button, so it takes its hinted size here and the caller only has to
// move it.
WidgetButton* WidgetButton::step(bool up, QWidget* parent) {
  auto* button = new WidgetButton(false, parent);
  button->up_ = up;
  button->setAccessibleName(up ? "Ярче" : "Темнее");
  button->resize(button->sizeHint());
  return button;
}

// Copies the name and the active flag out of the tile, so the button doesn't refer back to the
// snapshot. Its geometry is left to the caller.
WidgetButton* WidgetButton::tile(const PresetTile& tile, QWidget* parent) {
  auto* button = new WidgetButton(true, parent);
  button->active_ = tile.active;
  button->setText(QString::fromStdString(tile.preset.name));
  button->setAccessibleName(button->text());
  return button;
}

QSize WidgetButton::sizeHint() const {
  return tile_ ? QSize(100, static_cast<int>(tileHeight)) : QSize(static_cast<int>(stepSize), static_cast<int>(stepSize));
}

void WidgetButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  if (!tile_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(tertiaryFill(palette()));
    painter.drawEllipse(area);
    Symbols::paint(painter, up_ ? "sun.max.fill" : "sun.min.fill", area.center(), 12, Panel::primary(palette()));
    return;
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(active_ ? Panel::accent() : tertiaryFill(palette()));
  painter.drawRoundedRect(area, tileRadius, tileRadius);
  const QColor ink = active_ ? QColor(Qt::white) : Panel::primary(palette());
  painter.setFont(Panel::systemFont(11.5, QFont::Medium));
  const auto metrics = painter.fontMetrics();
  // For an active tile 107 wide the mark takes 14, so the name may use 107 - 12 - 14 = 81. A name
  // 40 wide makes a block of 54 that starts at 53.5 - 27 = 26.5; the checkmark is centred at 31.5
  // and the text begins at 40.5.
  const double mark = active_ ? 10 + 4 : 0;  // the checkmark and the spacing after it
  const double room = area.width() - 12 - mark;
  const QString name = metrics.elidedText(text(), Qt::ElideRight, static_cast<int>(room));
  const double width = mark + metrics.horizontalAdvance(name);
  const double left = area.center().x() - width / 2;
  if (active_) Symbols::paint(painter, "checkmark", QPointF(left + 5, area.center().y()), 10, ink, QFont::Bold);
  painter.setPen(ink);
  // The extra 1 is slack against rounding, since the metrics give the advance in whole pixels.
  painter.drawText(QRectF(left + mark, area.top(), width - mark + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
}

// ---- BrightnessWidgetView ----

BrightnessWidgetView::BrightnessWidgetView(std::function<void(WidgetIntent)> perform, QWidget* parent)
    : QWidget(parent), perform_(std::move(perform)) {
  setFixedSize(size);
  setAccessibleName(qtext(BrightnessContent::title));
}

// The vertical steps here repeat those in paintEvent(), so a change to one needs the same change
// in the other. The first row starts at 16 + 14 + 10 = 40 with its buttons at 58, and the second
// starts at 58 + 24 + 10 = 92.
void BrightnessWidgetView::setSnapshot(const WidgetSnapshot& snapshot) {
  content_ = BrightnessContent::of(snapshot);
  setFixedSize(size.width(), heightFor(content_.rows.size()));
  for (auto* button : buttons_) delete button;
  buttons_.clear();
  double top = padding + headerHeight + 10;
  for (const auto& row : content_.rows) {
    const double controls = top + rowLineHeight + 4;
    // The dimming button comes first, at x = 16; the brightening one ends at the right padding, at
    // x = 170 - 16 - 24 = 130.
    for (const bool up : {false, true}) {
      auto* button = WidgetButton::step(up, this);
      button->move(static_cast<int>(up ? width() - padding - stepSize : padding), static_cast<int>(controls));
      // The buttons of different rows share the same two names, so the description tells which
      // display a button belongs to.
      button->setAccessibleDescription(QString::fromStdString(row.display.name));
      // The intent is made now and captured by value, so the button keeps the action of the row it
      // was built for.
      connect(button, &QAbstractButton::clicked, this, [this, intent = row.step(up)] {
        // Calling an empty std::function throws, and a preview has no callback.
        if (perform_) perform_(intent);
      });
      // A child added to a parent that is already on screen stays hidden until it is shown.
      button->show();
      buttons_.push_back(button);
    }
    top = controls + stepSize + 10;
  }
  update();
}

// Zero rows return early because rows - 1 would wrap around in an unsigned type. Two rows need 40
// + 84 + 10 + 16 = 150, so the standard 170 stands; three need 40 + 126 + 20 + 16 = 202.
int BrightnessWidgetView::heightFor(std::size_t rows) {
  if (rows == 0) return size.height();
  const double row = rowLineHeight + 4 + stepSize;
  const double needed = padding + headerHeight + 10 + double(rows) * row + double(rows - 1) * 10 + padding;
  return std::max(size.height(), static_cast<int>(std::ceil(needed)));
}

void BrightnessWidgetView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintContainer(painter, *this);
  paintHeader(painter, *this, BrightnessContent::symbol, BrightnessContent::title);
  const double inner = width() - 2 * padding;
  double top = padding + headerHeight + 10;
  painter.setFont(Panel::captionFont());
  if (content_.rows.empty()) {
    painter.setPen(Panel::secondary(palette()));
    painter.drawText(QRectF(padding, top, inner, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     qtext(BrightnessContent::emptyText));
    return;
  }
  for (const auto& row : content_.rows) {
    const QRectF line(padding, top, inner, rowLineHeight);
    painter.setFont(Panel::captionFont());
    // The percentage is measured first, and the name is then cut to the rest of the line less a
    // gap of 4, so the two don't overlap.
    const double percentWidth = painter.fontMetrics().horizontalAdvance(row.percent);
    painter.setPen(Panel::secondary(palette()));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, row.percent);
    painter.setFont(Panel::captionFont());
    painter.setPen(Panel::primary(palette()));
    paintElided(painter, line.adjusted(0, 0, -percentWidth - 4, 0), QString::fromStdString(row.display.name),
                Qt::AlignLeft | Qt::AlignVCenter);
    const double controls = top + rowLineHeight + 4;
    // The bar lies between the buttons with a gap of 6 at either end: it starts at 16 + 24 + 6 =
    // 46, is 138 - 60 = 78 wide and ends at 124, where the right button starts at 130.
    const QRectF bar(padding + stepSize + 6, controls + (stepSize - barHeight) / 2, inner - 2 * (stepSize + 6), barHeight);
    Panel::fillCapsule(painter, bar, tertiaryFill(palette()));
    const double level = std::clamp(row.level, 0.0, 1.0);
    // A small level still shows as a dot: 0.02 of 78 is 1.56, which is raised to the bar's height
    // of 4. A level of 0 draws nothing.
    if (level > 0) Panel::fillCapsule(painter, QRectF(bar.topLeft(), QSizeF(std::max(bar.width() * level, barHeight), barHeight)), Panel::accent());
    top = controls + stepSize + 10;
  }
}

// ---- PresetsWidgetView ----

PresetsWidgetView::PresetsWidgetView(std::function<void(WidgetIntent)> perform, QWidget* parent)
    : QWidget(parent), perform_(std::move(perform)) {
  setFixedSize(size);
  setAccessibleName(qtext(PresetsContent::title));
}

// Lays the tiles out in rows of three, each column (364 - 32 - 12) / 3 = 106.67 wide. The tile at
// index 4 falls in column 1 of row 1, at x = 16 + 112.67 = 128.67 and y = 38 + 42 = 80.
void PresetsWidgetView::setSnapshot(const WidgetSnapshot& snapshot) {
  content_ = PresetsContent::of(snapshot);
  for (auto* tile : tiles_) delete tile;
  tiles_.clear();
  const double top = padding + headerHeight + 8;
  const double column = (width() - 2 * padding - 2 * gridSpacing) / 3;
  for (std::size_t i = 0; i < content_.tiles.size(); ++i) {
    auto* tile = WidgetButton::tile(content_.tiles[i], this);
    const double x = padding + static_cast<double>(i % 3) * (column + gridSpacing);
    const double y = top + static_cast<double>(i / 3) * (tileHeight + gridSpacing);
    // Positions are rounded only here, so the error doesn't add up from one column to the next.
    tile->setGeometry(QRectF(x, y, column, tileHeight).toRect());
    connect(tile, &QAbstractButton::clicked, this, [this, intent = content_.tiles[i].apply()] {
      if (perform_) perform_(intent);
    });
    tile->show();
    tiles_.push_back(tile);
  }
  update();
}

void PresetsWidgetView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintContainer(painter, *this);
  paintHeader(painter, *this, PresetsContent::symbol, PresetsContent::title);
  // The tiles are child widgets that paint themselves; the texts below are for the empty case.
  if (!content_.tiles.empty()) return;
  // The two texts in the middle of the room below the header, leading.
  const double top = padding + headerHeight + 8;
  const QRectF room(padding, top, width() - 2 * padding, height() - padding - top);
  const QFont headline = Panel::systemFont(13, QFont::DemiBold);
  const double headlineHeight = QFontMetricsF(headline).height();
  const double captionHeight = QFontMetricsF(Panel::captionFont()).height();
  // The two lines are centred as one block. The room runs from 38 to 154, so its middle is 96;
  // with line heights of 16 and 14 the headline would start at 81 and the caption at 97.
  const double y = room.center().y() - (headlineHeight + captionHeight) / 2;
  painter.setFont(headline);
  painter.setPen(Panel::primary(palette()));
  painter.drawText(QRectF(room.left(), y, room.width(), headlineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   qtext(PresetsContent::emptyTitle));
  painter.setFont(Panel::captionFont());
  painter.setPen(Panel::secondary(palette()));
  painter.drawText(QRectF(room.left(), y + headlineHeight, room.width(), captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   qtext(PresetsContent::emptyHint));
}

// ---- ControlView ----

ControlView::ControlView(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(size);
  setCursor(Qt::PointingHandCursor);
}

void ControlView::setState(const ControlState& state) {
  state_ = state;
  // This has to come before setChecked(), which does nothing on a button that isn't checkable.
  setCheckable(state.toggle);
  setChecked(state.toggle && state.on);
  setText(QString::fromStdString(state.label));
  setAccessibleName(text());
  update();
}

void ControlView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle((width() - controlCircle) / 2, 2, controlCircle, controlCircle);
  // The fill follows state_ and not isChecked(): a click flips a toggle's checked flag at once,
  // but the circle changes only when setState() brings the new state.
  const bool lit = state_.toggle && state_.on;
  painter.setPen(Qt::NoPen);
  painter.setBrush(lit ? Panel::accent() : tertiaryFill(palette()));
  painter.drawEllipse(circle);
  Symbols::paint(painter, state_.symbol, circle.center(), 24, lit ? QColor(Qt::white) : Panel::primary(palette()));
  painter.setFont(Panel::captionFont());
  painter.setPen(Panel::primary(palette()));
  // The circle ends at 58, so the label gets the strip from 64 to 92.
  paintElided(painter, QRectF(0, circle.bottom() + 6, width(), height() - circle.bottom() - 6),
              text(), Qt::AlignHCenter | Qt::AlignTop);
}

// ---- WidgetsWindow ----

WidgetsWindow::WidgetsWindow(WidgetHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      brightness_(new BrightnessWidgetView([&host](WidgetIntent intent) { host.perform(intent); })),
      presets_(new PresetsWidgetView([&host](WidgetIntent intent) { host.perform(intent); })),
      status_(new QLabel) {
  // The host is held by reference, here and in both widgets' callbacks, so it has to outlive the
  // window. The views start without a parent and get one when the window's layouts take them in.
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(16);
  auto* widgets = new QHBoxLayout;
  widgets->setSpacing(16);
  widgets->addWidget(brightness_, 0, Qt::AlignTop);
  widgets->addWidget(presets_, 0, Qt::AlignTop);
  widgets->addStretch(1);
  layout->addLayout(widgets);
  auto* controls = new QHBoxLayout;
  controls->setSpacing(8);
  for (const auto kind : WidgetBundle::controls) {
    auto* control = new ControlView;
    connect(control, &QAbstractButton::clicked, this, [this, kind] { host_.press(kind); });
    if (kind == ControlKind::preset || kind == ControlKind::blackout) {
      control->setContextMenuPolicy(Qt::CustomContextMenu);
      // The signal gives a position in the control's own coordinates, while the menu needs one on
      // the screen.
      connect(control, &QWidget::customContextMenuRequested, this,
              [this, control, kind](QPoint at) { chooseEntity(kind, control->mapToGlobal(at)); });
    }
    controls->addWidget(control);
    controls_.push_back(control);
  }
  controls->addStretch(1);
  layout->addLayout(controls);
  // Plain text keeps a status with angle brackets from being read as markup.
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  Panel::styleAsCaption(*status_);
  layout->addWidget(status_);
  connect(&host_, &WidgetHost::changed, this, &WidgetsWindow::reflectHost);
  // The signal covers only later changes, so the first state is fetched directly.
  reflectHost();
}

void WidgetsWindow::chooseEntity(ControlKind kind, QPoint at) {
  // The choices are the snapshot's, read now; none is offered without a snapshot.
  QMenu menu(this);
  // The actions write to this local copy by reference. It outlives them, because exec() returns
  // only after the menu has closed.
  auto configuration = host_.configuration();
  if (kind == ControlKind::preset) {
    for (const auto& preset : WidgetPresetQuery::suggestedEntities(host_.snapshotFile()))
      menu.addAction(literalTitle(preset.name), [&configuration, preset] { configuration.preset = preset; });
  } else {
    for (const auto& display : WidgetDisplayQuery::suggestedEntities(host_.snapshotFile()))
      menu.addAction(literalTitle(display.name), [&configuration, display] { configuration.display = display; });
  }
  // Without choices no menu opens, and a dismissed menu returns null; either way the host keeps
  // its configuration.
  if (menu.isEmpty() || !menu.exec(at)) return;
  host_.configure(configuration);
}

void WidgetsWindow::reflectHost() {
  brightness_->setSnapshot(host_.brightnessEntry().snapshot);
  presets_->setSnapshot(host_.presetsEntry().snapshot);
  // States are matched to controls by position, so the host has to return one for each control, in
  // bundle order.
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->setState(host_.controls()[i]);
  status_->setText(host_.status());
  // A hidden label takes no room in the layout.
  status_->setVisible(!host_.status().isEmpty());
}

}  // namespace tarnivox
