/*
 * Shows what a display follows as a row of source tiles with an offset slider and a caption, and
 * turns clicks and slider moves into model calls. Signals from the two models lead to
 * reflectModel, which builds a fresh list of sources, puts it on the tiles and shows or hides the
 * slider and caption. User changes go the other way: they are written to the record of lead(),
 * then applyLevel passes the resulting level to BrightnessModel. The tiles and actions_ are
 * matched by position, so both must be filled from the same list.
 */
#include "Features/Brightness/BrightnessFollowControls.hpp"

#include <cmath>

#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
constexpr std::string_view arrowSymbol = "arrow.right";
constexpr double arrowOpacity = 0.8;
// One percent, the same unit that offsetText rounds to for the readout.
constexpr double offsetStep = 0.01;

const QString ambientSensorText = QStringLiteral("Датчик освещённости");
const QString adjustsText = QStringLiteral("Сдвиг делает этот экран ярче или темнее");

// Used both to measure the row of symbols and to draw it; the row stays centred only while the two
// passes use the same widths.
double symbolWidth(const std::string& symbol) {
  return symbol == arrowSymbol ? SourceTile::arrowPoints : SourceTile::symbolPoints;
}
}  // namespace

// MARK: - Source tile

SourceTile::SourceTile(const QString& title, QColor tint, std::vector<std::string> symbols, bool isOn,
                       QWidget* parent)
    : LiteralButton(parent) {
  setCheckable(true);  // a tile that is on reads as "selected"
  setCursor(Qt::PointingHandCursor);
  present(title, tint, std::move(symbols), isOn);
}

// Changes the tile in place, so a tile can move to another source without being rebuilt.
// setChecked does not emit clicked, so showing the model's state here cannot run the tile's
// action.
void SourceTile::present(const QString& title, QColor tint, std::vector<std::string> symbols, bool isOn) {
  setText(title);
  setAccessibleName(title);
  tint_ = tint;
  symbols_ = std::move(symbols);
  setChecked(isOn);
  // A new tint or new symbols are unknown to the button base class, so they need their own repaint
  // request.
  update();
}

// The height is the plate, the gap and one title line, rounded up so that the line is not clipped:
// 46 + 5 + a line of 13.4 gives 64.4, so 65.
QSize SourceTile::sizeHint() const {
  const QFontMetricsF metrics(Panel::systemFont(titlePoints));
  return QSize(int(BrightnessFollowControls::tileMinimumWidth), int(std::ceil(plateHeight + spacing + metrics.height())));
}

// A width of 1 lets the grid squeeze a tile below its preferred width in a narrow card; the title
// then shrinks or is cut short. The height cannot give way.
QSize SourceTile::minimumSizeHint() const { return QSize(1, sizeHint().height()); }

void SourceTile::enterEvent(QEnterEvent* event) {
  // Hovering shows only on a tile that is off, where it strengthens the fill and the border; a
  // chosen tile paints the same either way.
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SourceTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void SourceTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool on = isOn();

  // The plate. The chosen source carries the accent, in the light and the dark appearance
  // alike; the others stay neutral and show their source's tint in their symbols only, so a
  // tint that resembles the accent (the built-in display's blue) never reads as chosen.
  const QRectF plate(0, 0, width(), plateHeight);
  QPainterPath shape;
  shape.addRoundedRect(plate, plateRadius, plateRadius);
  if (on) {
    QLinearGradient gradient(plate.topLeft(), plate.bottomLeft());
    gradient.setColorAt(0, Panel::accent().lighter(115));
    gradient.setColorAt(1, Panel::accent());
    painter.fillPath(shape, gradient);
  } else {
    painter.fillPath(shape, Panel::withOpacity(Panel::primary(palette()), hovered_ ? offHoverFill : offFill));
  }
  const double border = on ? 2 : 1;
  const QColor borderColour =
      on ? Panel::accent() : Panel::withOpacity(Panel::primary(palette()), hovered_ ? 0.3 : 0.1);
  painter.setPen(QPen(borderColour, border));
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so the rectangle moves in by half the border to keep the stroke
  // inside the plate. With the border of 2 that is 1 on each side, and the radius drops from 9 to
  // 8 so that the outer edge still follows the plate's corner.
  painter.drawRoundedRect(plate.adjusted(border / 2, border / 2, -border / 2, -border / 2), plateRadius - border / 2,
                          plateRadius - border / 2);

  // The symbols side by side, centred on the plate: white on the accent, in the tint otherwise.
  const QColor ink = on ? QColor(Qt::white) : tint_;
  // Sum of the symbol widths and the gaps between them. A laptop, an arrow and a display give 15 +
  // 9 + 15 + 2 × 5 = 49, so drawing starts 24.5 left of the centre. The size is unsigned, so the
  // empty list is handled apart to keep the subtraction from wrapping around.
  double total = 0;
  for (const auto& symbol : symbols_) total += symbolWidth(symbol);
  total += spacing * double(symbols_.size() > 0 ? symbols_.size() - 1 : 0);
  double x = plate.center().x() - total / 2;
  for (const auto& symbol : symbols_) {
    const double size = symbolWidth(symbol);
    const bool isArrow = symbol == arrowSymbol;
    Symbols::paint(painter, symbol, QPointF(x + size / 2, plate.center().y()), size,
                   Panel::withOpacity(ink, isArrow ? arrowOpacity : 1.0), isArrow ? QFont::Bold : QFont::Medium);
    x += size + spacing;
  }

  // The title, one line, shrinking to 80 % before it is cut short.
  const QFont::Weight weight = on ? QFont::DemiBold : QFont::Normal;
  const QRectF titleRect(0, plateHeight + spacing, width(), height() - plateHeight - spacing);
  // The full size is measured first, so a title that fits keeps it. The loop tests the font chosen
  // by the previous pass, and a title still too wide at the end is left to elidedText, which
  // returns fitting text unchanged.
  QFont font = Panel::systemFont(titlePoints, weight);
  for (double scale = 0.95; scale >= 0.8 && QFontMetricsF(font).horizontalAdvance(text()) > titleRect.width();
       scale -= 0.05)
    font = Panel::systemFont(titlePoints * scale, weight);
  painter.setFont(font);
  painter.setPen(Panel::primary(palette()));
  const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, titleRect.width());
  painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, shown);
}

// MARK: - Card

BrightnessFollowControls::BrightnessFollowControls(DisplayID display, BrightnessModel& brightness,
                                                   BrightnessSyncModel& model, QWidget* parent)
    : QWidget(parent), display_(display), brightness_(brightness), model_(model) {
  grid_ = new QWidget;
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setHorizontalSpacing(tileSpacing);
  gridLayout_->setVerticalSpacing(tileSpacing);

  // The slider takes its limits from the model, so the two share one definition of the range.
  const auto range = BrightnessSyncModel::offsetRange;
  offset_ = new TuneSlider(QStringLiteral("Сдвиг"), range.lowerBound, range.upperBound, 0.0, offsetStep,
                           TuneSlider::Track::between({QColor(Qt::black), QColor(Qt::white)}));
  // The lead is looked up at each edit, not captured once, because the links between displays can
  // change while the card exists.
  connect(offset_, &SliderBase::edited, this, [this](double offset) {
    model_.setFollowOffset(offset, lead());
    applyLevel();
  });

  syncedCaption_ = new QLabel(QStringLiteral("Экраны с синхронизацией яркости следуют вместе: источник и сдвиг у них общие"));
  syncedCaption_->setTextFormat(Qt::PlainText);
  syncedCaption_->setWordWrap(true);
  Panel::styleAsCaption(*syncedCaption_);

  // The slider and the caption come and go with a spring and a fade; the boxes start as the
  // model stands, so a card made for a following display opens with them in place.
  const auto following = model_.followOffset(lead()).has_value();
  const auto motion = Motion::spring(followResponse, followDamping);
  offsetBox_ = new TransitionBox(offset_, false, motion, following);
  syncedCaptionBox_ = new TransitionBox(syncedCaption_, false, motion, following && model_.isSynced(display_));

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(TuneGroup::spacing);
  column->addWidget(grid_);
  column->addWidget(offsetBox_);
  column->addWidget(syncedCaptionBox_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new TuneGroup(QStringLiteral("Следовать за"), QStringLiteral("arrow.triangle.2.circlepath"),
                                  Panel::orange(), content));

  // The follow record, the list of sensors and the backends all feed the list of sources, so a
  // change in one of them rebuilds the view.
  connect(&model_, &BrightnessSyncModel::recordChanged, this, &BrightnessFollowControls::reflectModel);
  connect(&model_, &BrightnessSyncModel::sensorsChanged, this, &BrightnessFollowControls::reflectModel);
  connect(&brightness_, &BrightnessModel::backendsChanged, this, &BrightnessFollowControls::reflectModel);
  // No tiles exist until this first call, which also decides whether the card is shown at all.
  reflectModel();
}

// A display for which the model names no lead is its own, so callers have an owner for the follow
// record in both cases.
DisplayID BrightnessFollowControls::lead() const { return model_.followLead(display_).value_or(display_); }

// A single sensor gets the plain title, even when it is the computer's own. With several, the
// built-in one has a fixed title and the others are told apart by name, with the plain title in
// the quotes when a name is absent.
QString BrightnessFollowControls::title(const AmbientSensor& sensor) const {
  if (model_.sensors().size() == 1) return ambientSensorText;
  if (sensor.isBuiltIn) return QStringLiteral("Датчик компьютера");
  const auto name = model_.name(sensor);
  return QStringLiteral("Датчик «") + (name ? QString::fromStdString(*name) : ambientSensorText) + QStringLiteral("»");
}

QString BrightnessFollowControls::caption() const {
  const DisplayID leader = lead();
  const auto sensor = model_.followOffset(leader) ? model_.followedSensor(leader) : std::nullopt;
  if (!sensor)
    return QStringLiteral("Яркость меняется вместе со встроенным экраном — и клавишами, и от датчика освещённости. ") +
           adjustsText;
  if (sensor->isBuiltIn)
    return QStringLiteral("Яркость подстраивается под освещение по датчику компьютера. С закрытой крышкой датчик ничего не "
                          "видит, и яркость остаётся как была. ") +
           adjustsText;
  return QStringLiteral("Яркость подстраивается под освещение по датчику «") +
         QString::fromStdString(model_.name(*sensor).value_or("")) + QStringLiteral("». ") + adjustsText;
}

// The sign comes from the rounded percentage, not from the offset, so -0.004 rounds to 0 and shows
// no minus, while 0.126 shows as 13 with a plus. The sign is added by hand, so the number itself
// is printed without one. The no-break space keeps number and percent sign on one line.
QString BrightnessFollowControls::offsetText(double offset) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  const long percent = std::lround(offset * 100);
  const QString sign = percent > 0 ? locale.positiveSign() : percent < 0 ? locale.negativeSign() : QString();
  return sign + locale.toString(std::labs(percent)) + QChar(0x00A0) + locale.percent();
}

// The order here is the order of the tiles: manual, the built-in display if it can be followed,
// then one entry per sensor. Following is told by the presence of an offset, not its size, so an
// offset of 0 still counts as following and leaves the manual tile off.
std::vector<BrightnessFollowControls::Source> BrightnessFollowControls::sources() {
  const auto& backends = brightness_.backends();
  const DisplayID leader = lead();
  const auto offset = model_.followOffset(leader);
  const auto followed = offset ? model_.followedSensor(leader) : std::nullopt;
  std::vector<Source> list;
  list.push_back({QStringLiteral("Вручную"), QColor(Qt::gray), {"display"}, !offset, [this] {
                    model_.setFollowing(false, lead(), brightness_.backends());
                  }});
  if (model_.canFollowBuiltIn(backends)) {
    list.push_back({QStringLiteral("Встроенный экран"), Panel::blue(), {"laptopcomputer", std::string(arrowSymbol), "display"},
                    offset && !model_.followsSensor(leader), [this] { follow(std::nullopt); }});
  }
  for (const auto& sensor : model_.sensors()) {
    // The action holds its own copy of the id, because it runs on a later click, when the loop's
    // reference is no longer usable.
    list.push_back({title(sensor), Panel::orange(), {"sun.max.fill", std::string(arrowSymbol), "display"},
                    followed && followed->id == sensor.id, [this, id = sensor.id] { follow(id); }});
  }
  return list;
}

// Following is switched on only if the lead has no offset yet; a move from one source to another
// changes just the source. The level is applied last, once the record names the new source.
void BrightnessFollowControls::follow(std::optional<std::string> sensorID) {
  const DisplayID leader = lead();
  if (!model_.followOffset(leader)) model_.setFollowing(true, leader, brightness_.backends());
  model_.setFollowsSensor(sensorID.has_value(), leader);
  if (sensorID) model_.setFollowedSensor(*sensorID, leader);
  applyLevel();
}

// Goes through set(), so the new level counts as a user's change and runs the change hook and the
// sync targets. When the model can give no level, the brightness stays as it is.
void BrightnessFollowControls::applyLevel() {
  const DisplayID leader = lead();
  if (const auto level = model_.followLevel(leader, brightness_.levels(), brightness_.backends()))
    brightness_.set(level->value(), leader);
}

void BrightnessFollowControls::reflectModel() {
  // Nothing to show while the display cannot follow anything.
  const bool canFollow = model_.canFollow(display_, brightness_.backends());
  hiding_.offer(canFollow);
  if (!canFollow) return;

  auto list = sources();
  // With an equal number of sources the existing tiles are kept and only receive new content
  // below.
  if (list.size() != tiles_.size()) {
    // Another set of sources: new tiles. The old ones leave the grid at once; one of them may
    // be running the click that led here, so it is deleted later.
    for (SourceTile* tile : tiles_) {
      gridLayout_->removeWidget(tile);
      tile->hide();
      tile->deleteLater();
    }
    tiles_.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto* tile = new SourceTile({}, {}, {}, false, grid_);
      // The tile captures its position, not its action, so a tile kept through a refresh runs the
      // action of the source it shows now.
      connect(tile, &QAbstractButton::clicked, this, [this, i] {
        if (i < actions_.size()) actions_[i]();
        reflectModel();  // the click toggled the tile; the models decide what is on
      });
      tiles_.push_back(tile);
    }
    // Zero matches no real column count, so placeTiles cannot return early and leave the new tiles
    // out of the grid.
    columns_ = 0;
  }
  actions_.clear();
  for (std::size_t i = 0; i < list.size(); ++i) {
    tiles_[i]->present(list[i].title, list[i].tint, list[i].symbols, list[i].isOn);
    actions_.push_back(std::move(list[i].action));
  }
  placeTiles();
  grid_->setToolTip(caption());

  const auto offset = model_.followOffset(lead());
  // When following stops, the slider's value and readout are left alone, so it fades out with its
  // last numbers.
  offsetBox_->setShown(offset.has_value());
  if (offset) {
    offset_->setValue(*offset);
    offset_->setReadout(offsetText(*offset));
  }
  syncedCaptionBox_->setShown(offset.has_value() && model_.isSynced(display_));
}

void BrightnessFollowControls::placeTiles() {
  const double available = width() - 2.0 * TuneGroup::padding;
  // n tiles need n × 104 + (n - 1) × 8, so adding one gap to the width and dividing by 112 gives
  // the number that fit: 328 gives 336 / 112 = 3, and 327 gives 2. At least one column is kept,
  // which also keeps the division below valid.
  const int columns = std::max(1, int((available + tileSpacing) / (tileMinimumWidth + tileSpacing)));
  if (columns == columns_) return;
  columns_ = columns;
  for (SourceTile* tile : tiles_) gridLayout_->removeWidget(tile);
  // Clears the stretch of the previous arrangement. After going from four columns to two, the two
  // empty ones would otherwise still take a share of the width.
  for (int column = 0; column < gridLayout_->columnCount(); ++column) gridLayout_->setColumnStretch(column, 0);
  for (std::size_t i = 0; i < tiles_.size(); ++i)
    gridLayout_->addWidget(tiles_[i], int(i) / columns, int(i) % columns, Qt::AlignTop);
  for (int column = 0; column < columns; ++column) gridLayout_->setColumnStretch(column, 1);
}

// The placement made during construction used a width from before the card was laid out; the real
// column count is found here.
void BrightnessFollowControls::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeTiles();
}

}  // namespace tarnivox
