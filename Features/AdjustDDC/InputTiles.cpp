/*
 * Shows a monitor's inputs as a wrapping grid of clickable tiles that paint themselves. Model
 * signals lead to sync(), which rebuilds the tiles when the input list differs and in either case
 * refreshes names and the current mark. Clicks go to the request object. columns() serves both the
 * height calculation and place(), so the reported height fits the rows laid out.
 */
#include "Features/AdjustDDC/InputTiles.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "Features/AdjustDDC/InputSwitchRequest.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/AdjustDDC/MonitorNames.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/PlugShape.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

InputTile::InputTile(std::uint8_t input, QWidget* parent)
    : LiteralButton(parent), input_(input), glyph_(InputTiles::plug(input)) {
  setCheckable(true);
  usePointingHandWhileEnabled(*this);
  setFocusPolicy(Qt::TabFocus);
}

QSize InputTile::sizeHint() const {
  // Measured in the heavier weight used for the current tile, so the hint does not change when the
  // tile becomes current.
  QFont font = Panel::systemFont(fontPoints, QFont::DemiBold);
  const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
  return QSize(int(std::ceil(2 * padding + glyphSize.width() + spacing + textWidth)), int(tileHeight));
}

void InputTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool current = isCurrent();
  const QColor accent = Panel::accent();
  const QColor primary = Panel::primary(palette());
  const QColor foreground = current ? accent : primary;

  const QRectF face = QRectF(rect());
  QPainterPath shape;
  shape.addRoundedRect(face, radius, radius);
  painter.fillPath(shape, current ? Panel::withOpacity(accent, 0.14) : Panel::withOpacity(primary, 0.06));
  if (current) {
    // A pen is centred on its path, so half the border is taken off each side and off the radius
    // to keep the stroke inside the face.
    const QRectF inner = face.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(accent, border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, radius - border / 2, radius - border / 2);
  }

  const QRectF glyph(padding, (face.height() - glyphSize.height()) / 2, glyphSize.width(), glyphSize.height());
  QPen stroke(foreground, plugStroke);
  stroke.setJoinStyle(Qt::RoundJoin);
  switch (glyph_) {
    case InputGlyph::hdmi:
    case InputGlyph::displayPort: {
      const PlugShape plug{glyph_ == InputGlyph::hdmi ? PlugShape::Cut::hdmi : PlugShape::Cut::displayPort};
      const double inset = plugStroke / 2;
      painter.strokePath(plug.path(glyph.adjusted(inset, inset, -inset, -inset)), stroke);
      break;
    }
    case InputGlyph::usb: {
      const QRectF capsule = glyph.adjusted(plugStroke / 2, plugStroke / 2, -plugStroke / 2, -plugStroke / 2);
      painter.setPen(stroke);
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
      break;
    }
    case InputGlyph::connector:
      Symbols::paint(painter, "cable.connector", glyph.center(), fontPoints, foreground);
      break;
  }

  painter.setFont(Panel::systemFont(fontPoints, current ? QFont::DemiBold : QFont::Normal));
  painter.setPen(foreground);
  const double textLeft = glyph.right() + spacing;
  const QRectF textRect(textLeft, 0, std::max(0.0, face.width() - textLeft - padding), face.height());
  const QString name = QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, textRect.width());
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
}

InputTiles::InputTiles(DisplayID display, MonitorControlsModel& model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model), request_(new InputSwitchRequest(this, display, model)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(&model_, &MonitorControlsModel::statesChanged, this, &InputTiles::sync);
  connect(&model_, &MonitorControlsModel::namesChanged, this, &InputTiles::sync);
  sync();
}

// Matches the prefix of the name from MonitorNames, not the model's name shown on the tile, so the
// latter does not affect the glyph. A name with none of the three prefixes gets the generic
// connector.
InputGlyph InputTiles::plug(std::uint8_t input) {
  const auto name = MonitorNames::input(input);
  if (name.starts_with("HDMI")) return InputGlyph::hdmi;
  if (name.starts_with("DisplayPort")) return InputGlyph::displayPort;
  if (name.starts_with("USB")) return InputGlyph::usb;
  return InputGlyph::connector;
}

void InputTiles::sync() {
  const auto it = model_.states().find(display_);
  const std::vector<std::uint8_t> inputs = it == model_.states().end() ? std::vector<std::uint8_t>{} : it->second.inputs;
  if (inputs != inputs_) {
    // Deferred deletion keeps a tile alive if sync() is reached from its own clicked signal.
    for (auto* tile : tiles_) tile->deleteLater();
    tiles_.clear();
    inputs_ = inputs;
    for (const auto input : inputs_) {
      auto* tile = new InputTile(input, this);
      connect(tile, &QAbstractButton::clicked, this, [this, input] { request_->request(input); });
      tile->show();
      tiles_.push_back(tile);
    }
    // A new tile count can change the height for the same width, so the parent layout has to ask
    // again.
    updateGeometry();
    place();
  }
  const std::optional<std::uint8_t> current = it == model_.states().end() ? std::nullopt : it->second.input;
  for (auto* tile : tiles_) {
    tile->setText(QString::fromStdString(model_.name(tile->input(), display_)));
    tile->setCurrent(current == tile->input());
    tile->setAccessibleName(tile->text());
    tile->update();
  }
}

// The added gap accounts for n columns having only n - 1 gaps. With a minimum of 100 and a gap of
// 8, a width of 316 gives 324 / 108 = 3; a width too small for one column still gives 1.
int InputTiles::columns(int width) { return std::max(1, (width + gap) / (minimumColumnWidth + gap)); }

int InputTiles::heightForWidth(int width) const {
  // Zero rows would otherwise give a height of minus one gap.
  if (tiles_.empty()) return 0;
  const int perRow = columns(width);
  // Rounds up: 5 tiles at 2 per row give (5 + 1) / 2 = 3 rows.
  const int rows = (int(tiles_.size()) + perRow - 1) / perRow;
  return rows * int(InputTile::tileHeight) + (rows - 1) * gap;
}

QSize InputTiles::sizeHint() const {
  // Asks for two columns at most; more appear only when the layout gives more width.
  const int perRow = std::max(1, std::min<int>(int(tiles_.size()), 2));
  const int width = perRow * minimumColumnWidth + (perRow - 1) * gap;
  return QSize(width, heightForWidth(width));
}

QSize InputTiles::minimumSizeHint() const { return QSize(minimumColumnWidth, heightForWidth(minimumColumnWidth)); }

void InputTiles::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void InputTiles::place() {
  const int perRow = columns(width());
  const double columnWidth = (width() - (perRow - 1) * gap) / double(perRow);
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int row = int(i) / perRow;
    const int column = int(i) % perRow;
    const double x = column * (columnWidth + gap);
    // Both edges are rounded and the width is their difference, so rounding errors do not add up.
    // At width 320 with three columns and a gap of 8, the tiles span 0 to 101, 109 to 211 and 219
    // to 320.
    tiles_[i]->setGeometry(int(std::round(x)), row * (int(InputTile::tileHeight) + gap),
                           int(std::round(x + columnWidth) - std::round(x)), int(InputTile::tileHeight));
  }
}

}  // namespace tarnivox
