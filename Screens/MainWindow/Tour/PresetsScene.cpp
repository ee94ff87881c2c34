/*
 * Draws a row of preset chips above a capsule that spells out a rule, with one chip and the bolt
 * changing as the value grows. A single walk, layOut(), serves three callers: paintStill() for the
 * fixed parts, paintScene() for the changing ones and movingArea() for their bounds. Sharing it
 * keeps the repainted area in line with what is drawn. The widths measured by the helpers also set
 * the widget's size, so fonts and paddings have to match between measuring and drawing.
 */
#include "Screens/MainWindow/Tour/PresetsScene.hpp"

#include <cmath>

#include <QPainter>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
constexpr double stackSpacing = 18;
constexpr double chipPoints = 13;
constexpr double chipPadX = 14;
constexpr double chipPadY = 7;
constexpr double chipSpacing = 8;
constexpr double rulePoints = 11.5;
constexpr double rulePadX = 12;
constexpr double rulePadY = 6;
constexpr double ruleSpacing = 8;
constexpr double ruleSymbolWidth = 15;

// The first title is the chip that turns on: layOut() compares each title with front(), so
// reordering the list changes which one is animated, and a repeated first title would animate too.
const QStringList chipTitles{QStringLiteral("Работа"), QStringLiteral("Кино"), QStringLiteral("Презентация")};

QFont chipFont() { return Panel::systemFont(chipPoints, QFont::DemiBold); }

double chipsWidth() {
  const QFontMetricsF metrics(chipFont());
  // Starts one gap short because the loop adds a gap after every chip: three chips give -8 + 3 * 8
  // = 16, the two gaps between them. ruleWidth() does the same for its five pieces.
  double width = -chipSpacing;
  for (const auto& title : chipTitles) width += metrics.horizontalAdvance(title) + 2 * chipPadX + chipSpacing;
  return width;
}

// The rule's pieces, left to right: a symbol (text empty) or a text.
struct RulePiece {
  const char* symbol;
  QString text;
  bool bold;
};
const RulePiece rulePieces[] = {{"display", {}, false},
                                {nullptr, QStringLiteral("Подключён монитор"), false},
                                {"bolt.fill", {}, false},
                                {"arrow.right", {}, false},
                                {nullptr, QStringLiteral("«Работа»"), true}};

double pieceWidth(const RulePiece& piece) {
  if (piece.symbol) return ruleSymbolWidth;
  return QFontMetricsF(Panel::systemFont(rulePoints, piece.bold ? QFont::DemiBold : QFont::Normal))
      .horizontalAdvance(piece.text);
}

double ruleWidth() {
  double width = 2 * rulePadX - ruleSpacing;
  for (const auto& piece : rulePieces) width += pieceWidth(piece) + ruleSpacing;
  return width;
}

double chipHeight() { return QFontMetricsF(chipFont()).height() + 2 * chipPadY; }
double ruleHeight() { return QFontMetricsF(Panel::systemFont(rulePoints)).height() + 2 * rulePadY; }
}  // namespace

PresetsScene::PresetsScene(double applied, QWidget* parent) : TourScene(applied, parent) {
  // Room for the bolt to grow past the rule's capsule.
  setFixedSize(int(std::ceil(std::max(chipsWidth(), ruleWidth()))) + 4,
               int(std::ceil(chipHeight() + stackSpacing + ruleHeight())) + 4);
}

PresetsScene::Look PresetsScene::look(double applied) { return {applied, applied, mix(1, 1.3, applied)}; }

QRegion PresetsScene::movingArea(double applied) const {
  QRegion area;
  layOut(applied, true, nullptr, &area);
  return area;
}

void PresetsScene::paintStill(QPainter& painter) { layOut(flag(), false, &painter, nullptr); }

void PresetsScene::paintScene(QPainter& painter) { layOut(flag(), true, &painter, nullptr); }

void PresetsScene::layOut(double applied, bool moving, QPainter* painter, QRegion* area) const {
  const Look now = look(applied);
  const QColor primary = Panel::primary(palette());
  const double centreX = width() / 2.0;
  const double top = (height() - chipHeight() - stackSpacing - ruleHeight()) / 2;

  const QFont font = chipFont();
  const QFontMetricsF metrics(font);
  double x = centreX - chipsWidth() / 2;
  for (const auto& title : chipTitles) {
    const QRectF chip(x, top, metrics.horizontalAdvance(title) + 2 * chipPadX, chipHeight());
    const bool work = title == chipTitles.front();
    if (work && area) *area |= around(chip);
    // Each chip is drawn in exactly one of the two passes: the first when moving is true, the
    // others when it is false. The x position advances in both, so the passes agree on where
    // everything lies.
    if (work == moving && painter) {
      const double on = work ? now.workOn : 0;
      Panel::fillCapsule(*painter, chip, Panel::blend(Panel::withOpacity(primary, 0.08), Panel::accent(), on));
      painter->setFont(font);
      painter->setPen(Panel::blend(primary, Qt::white, on));
      painter->drawText(chip, Qt::AlignCenter, title);
    }
    x = chip.right() + chipSpacing;
  }

  const QRectF rule(centreX - ruleWidth() / 2, top + chipHeight() + stackSpacing, ruleWidth(), ruleHeight());
  if (!moving && painter) Panel::fillCapsule(*painter, rule, Panel::withOpacity(primary, 0.06));
  x = rule.left() + rulePadX;
  for (const auto& piece : rulePieces) {
    const double w = pieceWidth(piece);
    // The null check has to come first, as text pieces have no symbol and a string_view cannot be
    // built from a null pointer. The view compares characters, not addresses.
    const bool bolt = piece.symbol && std::string_view(piece.symbol) == "bolt.fill";
    const QPointF centre(x + w / 2, rule.center().y());
    // Only the drawn size grows, from 11.5 to 14.95 points. The slot w stays 15 wide, so the
    // pieces after the bolt keep their places and can be left to the still pass.
    const double points = rulePoints * (bolt ? now.boltScale : 1);
    if (bolt && area) *area |= around(QRectF(centre - QPointF(points, points), QSizeF(2 * points, 2 * points)));
    if (bolt == moving && painter) {
      if (piece.symbol) {
        const QColor colour = bolt ? Panel::blend(Panel::secondary(palette()), Panel::yellow(), now.boltYellow) : primary;
        Symbols::paint(*painter, piece.symbol, centre, points, colour);
      } else {
        painter->setFont(Panel::systemFont(rulePoints, piece.bold ? QFont::DemiBold : QFont::Normal));
        painter->setPen(primary);
        // The extra point gives the text slack against being cut at its measured width; the next
        // piece is still placed by w alone.
        painter->drawText(QRectF(x, rule.top(), w + 1, rule.height()), Qt::AlignVCenter | Qt::AlignLeft, piece.text);
      }
    }
    x += w + ruleSpacing;
  }
}

}  // namespace tarnivox
