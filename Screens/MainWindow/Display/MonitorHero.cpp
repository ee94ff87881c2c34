/*
 * Shows a monitor's physical facts: a scale drawing beside its diagonal, density, pixel count and
 * short descriptive chips. Static functions turn the `Input` into plain values, and the widgets
 * only lay out or paint what these return. `drawing` yields shapes in painting order, which
 * `MonitorDrawing` paints one after another, so a later shape covers an earlier one. Missing data
 * drops the parts that depend on it: without a usable physical size there is no diagonal, density
 * or centimetre label, and without pixels as well there is no drawing.
 */
#include "Screens/MainWindow/Display/MonitorHero.hpp"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

constexpr double millimetresPerInch = 25.4;

// Fixed notation with one decimal, so 27 keeps its zero and reads "27.0" with the locale's own
// decimal sign.
QString oneDigit(double value, const QLocale& locale) { return locale.toString(value, 'f', 1); }

using Shape = MonitorHero::Shape;
using Kind = Shape::Kind;
using Ink = Shape::Ink;

// The drawing: painted from the hero's shapes, following the appearance.
class MonitorDrawing : public QWidget {
 public:
  explicit MonitorDrawing(MonitorHero::Input input) : input_(std::move(input)) {
    setFixedSize(MonitorHero::drawingSize.toSize());
    // Clicks and hovering pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Panel::appearance(palette()) == Panel::Appearance::dark;
    const auto colour = [&](Ink ink) {
      switch (ink) {
        case Ink::primary: return Panel::primary(palette());
        case Ink::white: return QColor(Qt::white);
        case Ink::bezel: return QColor::fromRgbF(dark ? 0.32f : 0.16f, dark ? 0.32f : 0.16f, dark ? 0.32f : 0.16f);
        case Ink::stand: return QColor::fromRgbF(dark ? 0.42f : 0.62f, dark ? 0.42f : 0.62f, dark ? 0.42f : 0.62f);
        case Ink::secondary: return Panel::secondary(palette());
        // The screen is filled with its own gradient, so this ink is never used to paint.
        case Ink::screen: return QColor();
      }
      return QColor();
    };
    // The shapes are worked out again on each paint from the stored input and the widget's present
    // size.
    for (const auto& shape : MonitorHero::drawing(input_, size())) {
      const QColor ink = colour(shape.ink);
      switch (shape.kind) {
        case Kind::outline: {
          QPen pen(Panel::withOpacity(ink, 0.5), 1, Qt::CustomDashLine);
          // Qt counts dash lengths in pen widths; at width 1 these are three units on and three
          // off.
          pen.setDashPattern({3, 3});
          p.setPen(pen);
          p.setBrush(Qt::NoBrush);
          p.drawRoundedRect(shape.rect, 3, 3);
          p.setPen(Panel::withOpacity(ink, 0.75));
          p.setFont(Panel::systemFont(9.5));
          // The caption sits in a 40 by 14 box inside the outline's top right corner, its right
          // edge 4 short of the outline's.
          p.drawText(QRectF(shape.rect.right() - 4 - 40, shape.rect.top() + 3, 40, 14), Qt::AlignRight | Qt::AlignTop,
                     shape.text);
          break;
        }
        case Kind::plate: case Kind::foot:
          p.setPen(Qt::NoPen);
          p.setBrush(ink);
          // A radius of half the height rounds the ends fully.
          p.drawRoundedRect(shape.rect, shape.rect.height() / 2, shape.rect.height() / 2);
          break;
        case Kind::neck: p.fillRect(shape.rect, ink); break;
        case Kind::bezel:
          if (shape.dashed) {
            QPen pen(Panel::withOpacity(ink, 0.6), 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
            // Dividing by the pen width of 1.5 cancels Qt's scaling, leaving dashes of 4 and gaps
            // of 3.
            pen.setDashPattern({4 / 1.5, 3 / 1.5});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
          } else {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
          }
          p.drawRoundedRect(shape.rect, 4, 4);
          break;
        case Kind::screen: {
          QLinearGradient gradient(shape.rect.topLeft(), shape.rect.bottomRight());
          gradient.setColorAt(0, QColor::fromRgbF(0.20f, 0.27f, 0.62f));
          gradient.setColorAt(0.5, QColor::fromRgbF(0.55f, 0.42f, 0.75f));
          gradient.setColorAt(1, QColor::fromRgbF(0.96f, 0.62f, 0.48f));
          p.fillRect(shape.rect, gradient);
          break;
        }
        case Kind::diagonal: {
          QPen pen(Panel::withOpacity(Qt::white, 0.7), 1, Qt::CustomDashLine);
          pen.setDashPattern({4, 3});
          p.setPen(pen);
          p.drawLine(shape.rect.bottomLeft(), shape.rect.topRight());
          break;
        }
        case Kind::widthLabel: case Kind::heightLabel: {
          p.setFont(Panel::systemFont(10.5));
          p.setPen(ink);
          const QFontMetricsF metrics(p.font());
          const double w = metrics.horizontalAdvance(shape.text);
          // A label's rectangle carries only an anchor in its top left corner; its size is empty.
          // The width label stands centred on the anchor, the height label ends at it. With the
          // anchor at (100, 20) and text 40 by 14, the boxes start at (80, 6) and (60, 13).
          const QPointF at = shape.rect.topLeft();
          const QRectF box = shape.kind == Kind::widthLabel ? QRectF(at.x() - w / 2, at.y() - metrics.height(), w, metrics.height())
                                                             : QRectF(at.x() - w, at.y() - metrics.height() / 2, w, metrics.height());
          p.drawText(box, Qt::AlignCenter, shape.text);
          break;
        }
      }
    }
  }

 private:
  MonitorHero::Input input_;
};

// A fact as a capsule with its text centred; the capsule fills whatever size the layout gives it.
class HeroFact : public QWidget {
 public:
  explicit HeroFact(QString text) : text_(std::move(text)) { setAccessibleName(text_); }
  QSize sizeHint() const override {
    const QFontMetricsF metrics(Panel::captionFont());
    // Leaves 9 at each side of the text and 5 above and below. Rounding up keeps a fractional
    // width from clipping: text 60.2 wide asks for 79.
    return QSize(int(std::ceil(18 + metrics.horizontalAdvance(text_))), int(std::ceil(10 + metrics.height())));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::fillCapsule(p, rect(), Panel::withOpacity(Panel::primary(palette()), 0.06));
    p.setFont(Panel::captionFont());
    p.setPen(Panel::primary(palette()));
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

// Returns a view without a parent; the layout it is added to gives it one.
QWidget* figureView(const MonitorHero::Figure& figure) {
  auto* view = new QWidget;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  auto* value = new QLabel(figure.value);
  value->setTextFormat(Qt::PlainText);
  value->setFont(Panel::systemFont(24, QFont::DemiBold));
  auto* title = new QLabel(figure.title);
  Panel::styleAsCaption(*title);
  layout->addWidget(value);
  layout->addWidget(title);
  view->setAccessibleName(figure.title + QStringLiteral(": ") + figure.value);
  return view;
}

}  // namespace

// The size counts only when both sides are above zero. Writing the test as `!(x > 0)` turns away
// NaN as well, so the divisions that follow have a real length under them.
std::optional<QSizeF> MonitorHero::usableSize(const Input& input) {
  if (!input.sizeMM || !(input.sizeMM->width() > 0) || !(input.sizeMM->height() > 0)) return std::nullopt;
  return input.sizeMM;
}

std::optional<double> MonitorHero::diagonal(const Input& input) {
  const auto size = usableSize(input);
  if (!size) return std::nullopt;
  // For example, 597 by 336 mm has a diagonal of about 685.1 mm, which is 26.97 inches and shows
  // as 27.0.
  return std::hypot(size->width(), size->height()) / millimetresPerInch;
}

std::optional<int> MonitorHero::ppi(const Input& input) {
  const auto size = usableSize(input);
  if (!size || !input.pixels) return std::nullopt;
  // The longer pixel side is set against the longer physical side, so the result holds even if one
  // pair is given rotated. 2560 pixels over 597 mm is 2560 / 23.5, rounded to 109.
  const double pixels = double(std::max(input.pixels->width, input.pixels->height));
  const double inches = std::max(size->width(), size->height()) / millimetresPerInch;
  return int(std::lround(pixels / inches));
}

std::vector<MonitorHero::Figure> MonitorHero::figures(const Input& input, const QLocale& locale) {
  std::vector<Figure> figures;
  if (const auto inches = diagonal(input))
    figures.push_back({QStringLiteral("Диагональ"), oneDigit(*inches, locale) + QChar(0x2033)});
  if (const auto density = ppi(input)) {
    QLocale plain = locale;
    // Keeps a density of 1000 or more free of a thousands separator.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    figures.push_back({QStringLiteral("пикселей на дюйм"), plain.toString(*density)});
  }
  if (input.pixels)
    figures.push_back({QStringLiteral("Пикселей на панели"),
                       QString::number(input.pixels->width) + QChar(0x00D7) + QString::number(input.pixels->height)});
  return figures;
}

// The order of the chips is fixed: virtual, maker, product, year. Each is left out when its value
// is absent, so the list may be empty.
QStringList MonitorHero::facts(const Input& input) {
  QStringList facts;
  if (input.isVirtual) facts << QStringLiteral("Виртуальный экран этого приложения");
  if (input.info) {
    if (const auto& id = input.info->manufacturerID) {
      const auto vendor = EDID::vendorName(*id);
      // A maker whose code has no known name is shown by the code itself.
      facts << QString::fromStdString(vendor.value_or(*id));
    }
    if (input.info->productName) facts << QString::fromStdString(*input.info->productName);
    if (input.info->year) facts << QString::number(*input.info->year) + QStringLiteral(" год");
  }
  return facts;
}

std::vector<MonitorHero::Shape> MonitorHero::drawing(const Input& input, QSizeF canvas, const QLocale& locale) {
  const auto physical = usableSize(input);
  // With neither a size nor pixels there are no proportions to draw.
  if (!physical && !input.pixels) return {};
  // The margins are 54 left for the height label, 18 above for the width label, 4 right and 26
  // below. The stand reaches 21.5 under the screen, so it fits in the bottom margin.
  const QRectF area(54, 18, canvas.width() - 58, canvas.height() - 44);
  QSizeF display = referenceMM;
  QSizeF reference = referenceMM;
  QSizeF box = referenceMM;
  if (physical) {
    display = *physical;
    // The larger of each side, so that one scale fits both the display and the reference into the
    // area.
    box = QSizeF(std::max(referenceMM.width(), physical->width()), std::max(referenceMM.height(), physical->height()));
  } else {
    // Sides below 2 count as 1 here, which keeps the division for `k` away from zero. Without a
    // physical size the display takes its shape from the pixels, fitted inside the reference size,
    // and all three sizes are equal.
    const double pw = input.pixels->width >= 2 ? double(input.pixels->width) : 1;
    const double ph = input.pixels->height >= 2 ? double(input.pixels->height) : 1;
    const double k = std::min(referenceMM.width() / pw, referenceMM.height() / ph);
    display = reference = box = QSizeF(k * double(input.pixels->width), k * double(input.pixels->height));
  }
  // Canvas units per millimetre; the tighter direction decides, so proportions are kept.
  const double s = std::min(area.width() / box.width(), area.height() / box.height());
  const auto placed = [&](QSizeF mm) {
    const QSizeF size = mm * s;
    // Centred across and standing on the area's bottom edge, so two sizes are compared from a
    // common baseline.
    return QRectF(area.center().x() - size.width() / 2, area.bottom() - size.height(), size.width(), size.height());
  };
  const QRectF screen = placed(display);
  const QRectF referenceRect = placed(reference);
  // The reference outline appears only when the diagonals differ by more than 5 percent: a display
  // 1.03 times the reference gets none, one 1.10 times gets it.
  const bool outline =
      physical && std::fabs(std::hypot(display.width(), display.height()) /
                                std::hypot(reference.width(), reference.height()) - 1) > 0.05;
  const QString inches = QStringLiteral("27") + QChar(0x2033);
  std::vector<Shape> shapes;
  // A wider reference goes into the list before the monitor and shows around it; otherwise it is
  // added after the screen, in white, to stand out on the gradient.
  const bool behind = referenceRect.width() > screen.width();
  if (outline && behind) shapes.push_back({Kind::outline, referenceRect, Ink::primary, true, inches});
  // A built-in display gets a base plate, an external one a neck and foot, a virtual one no
  // support.
  if (input.isBuiltIn) {
    shapes.push_back({Kind::plate, QRectF(screen.left() - 10, screen.bottom() + 2.5, screen.width() + 20, 5), Ink::stand});
  } else if (!input.isVirtual) {
    // Both parts grow with the screen up to a limit: a screen 150 wide gets a neck of 15 and a
    // foot of 51, one 300 wide gets 22 and 70.
    const double neck = std::min(22.0, screen.width() * 0.1);
    const double foot = std::min(70.0, screen.width() * 0.34);
    shapes.push_back({Kind::neck, QRectF(screen.center().x() - neck / 2, screen.bottom() + 2.5, neck, 16), Ink::stand});
    shapes.push_back({Kind::foot, QRectF(screen.center().x() - foot / 2, screen.bottom() + 18, foot, 3.5), Ink::stand});
  }
  const QRectF bezel = screen.adjusted(-2.5, -2.5, 2.5, 2.5);
  // The bezel is a full rectangle, so it must precede the screen, which covers its middle. A
  // virtual display has a dashed frame instead.
  shapes.push_back({Kind::bezel, bezel, input.isVirtual ? Ink::primary : Ink::bezel, input.isVirtual});
  shapes.push_back({Kind::screen, screen, Ink::screen});
  if (outline && !behind) shapes.push_back({Kind::outline, referenceRect, Ink::white, true, inches});
  // The diagonal and the centimetre labels need real measurements; a shape derived from pixels has
  // none.
  if (physical) {
    shapes.push_back({Kind::diagonal, screen.adjusted(5, 5, -5, -5), Ink::white, true});
    // Millimetres to centimetres: 597 becomes 59.7.
    const auto label = [&](double mm) { return oneDigit(mm / 10, locale) + QStringLiteral(" см"); };
    shapes.push_back({Kind::widthLabel, QRectF(QPointF(screen.center().x(), bezel.top() - 3), QSizeF()), Ink::secondary,
                      false, label(physical->width())});
    shapes.push_back({Kind::heightLabel, QRectF(QPointF(bezel.left() - 5, screen.center().y()), QSizeF()),
                      Ink::secondary, false, label(physical->height())});
  }
  return shapes;
}

MonitorHero::MonitorHero(Input input, QWidget* parent) : QWidget(parent), input_(std::move(input)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 16);
  layout->setSpacing(20);
  // The same condition under which `drawing` returns shapes, so no blank area is reserved when
  // there is nothing to draw.
  if (usableSize(input_) || input_.pixels) {
    drawing_ = new MonitorDrawing(input_);
    layout->addWidget(drawing_, 0, Qt::AlignVCenter);
  }
  auto* column = new QVBoxLayout;
  column->setSpacing(12);
  const auto shown = figures(input_);
  auto* top = new QHBoxLayout;
  top->setSpacing(24);
  // The pixel count is told apart by its title and goes on a row of its own below the others. The
  // literal must match the one in `figures`; if that one alone changed, the figure would land in
  // this top row.
  for (const auto& figure : shown)
    if (figure.title != QStringLiteral("Пикселей на панели")) top->addWidget(figureView(figure));
  top->addStretch(1);
  column->addLayout(top);
  for (const auto& figure : shown)
    if (figure.title == QStringLiteral("Пикселей на панели")) column->addWidget(figureView(figure));
  auto* facts = new QWidget;
  auto* flow = new FlowLayout(6, facts);
  // The class name is needed because the local `facts` widget hides the function.
  for (const auto& fact : MonitorHero::facts(input_)) flow->addWidget(new HeroFact(fact));
  column->addWidget(facts);
  layout->addLayout(column, 1);
}

// Left empty because the child widgets do all the painting.
void MonitorHero::paintEvent(QPaintEvent*) {}

}  // namespace tarnivox
