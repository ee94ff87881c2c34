/*
 * Draws a link's facts as a flow of capsule chips and, below them, its capacity with a bar for the
 * share in use. The panel takes the link once in its constructor, asks DisplayFactRows for the
 * chip texts and load figures, and builds its widgets from them; nothing is updated afterwards, so
 * a changed link needs a new panel. LinkChip and LoadBar paint themselves, and the chips'
 * accessible names double as the source for chipTexts().
 */
#include "Screens/MainWindow/Display/DisplayLinkPanel.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/PlugShape.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

using Colour = DisplayFactRows::Load::Colour;

QColor colourOf(Colour colour) {
  switch (colour) {
    case Colour::green: return Panel::green();
    case Colour::orange: return Panel::orange();
    case Colour::red: return Panel::red();
  }
  // Covers a value outside the enumerators, so a colour comes back in any case.
  return Panel::green();
}

// A fact chip: one line of caption text on a faint capsule; the connector's chip leads with its
// glyph on an accent-tinted capsule.
class LinkChip : public QWidget {
 public:
  LinkChip(QString text, std::optional<DisplayLink::Connector> connector)
      : text_(std::move(text)), connector_(connector) {
    // chipTexts() reads the texts back through this name, so it has to stay equal to the drawn
    // text.
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QString text() const { return text_; }
  QSize sizeHint() const override {
    // Mirrors the offsets in paintEvent(): 10 of padding at either end, plus 22 for the glyph and
    // 7 for its gap. A text 60 wide needs 80 without a glyph and 109 with one. Change both places
    // together or the text is clipped.
    const double glyph = connector_ ? glyphWidth + 7 : 0;
    return QSize(int(std::ceil(20 + glyph + QFontMetricsF(font()).horizontalAdvance(text_))), 28);
  }
  // Hides QWidget::font(), so measuring and painting use the same face; the connector's text is
  // heavier and therefore wider.
  QFont font() const { return connector_ ? Panel::systemFont(12.5, QFont::DemiBold) : Panel::captionFont(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::fillCapsule(p, rect(), connector_ ? Panel::withOpacity(Panel::accent(), 0.16)
                                             : Panel::withOpacity(Panel::primary(palette()), 0.06));
    double x = 10;
    if (connector_) {
      paintGlyph(p, QRectF(x, (height() - 11) / 2.0, glyphWidth, 11));
      x += glyphWidth + 7;
    }
    p.setFont(font());
    p.setPen(Panel::primary(palette()));
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

 private:
  void paintGlyph(QPainter& p, const QRectF& r) const {
    QPen pen(Panel::accent(), 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt's default limit of 2 would cut off sharper corners of the plug outlines.
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Dereferences connector_, so it is called only behind the check in paintEvent(). Connectors
    // without a shape of their own, the virtual one among them, get the radio-wave symbol.
    switch (*connector_) {
      case DisplayLink::Connector::hdmi: p.drawPath(PlugShape{PlugShape::Cut::hdmi}.path(r)); break;
      case DisplayLink::Connector::displayPort: p.drawPath(PlugShape{PlugShape::Cut::displayPort}.path(r)); break;
      case DisplayLink::Connector::usbC: p.drawPath(Panel::capsulePath(r)); break;
      case DisplayLink::Connector::thunderbolt:
        p.drawPath(Panel::capsulePath(r));
        Symbols::paint(p, "bolt.fill", r.center(), 7, Panel::accent(), QFont::Bold);
        break;
      default: Symbols::paint(p, "dot.radiowaves.left.and.right", r.center(), 11, Panel::accent()); break;
    }
  }
  static constexpr double glyphWidth = 22;
  QString text_;
  std::optional<DisplayLink::Connector> connector_;
};

// The load bar: a faint track and the share the mode needs, at least 8 wide.
class LoadBar : public QWidget {
 public:
  // Needs a Load whose own load is set, as it is dereferenced here and in paintEvent(); the panel
  // checks that before it creates a bar.
  explicit LoadBar(DisplayFactRows::Load load) : load_(std::move(load)) {
    setFixedHeight(int(DisplayLinkPanel::barHeight));
    setAccessibleName(QStringLiteral("Пропускная способность"));
    setAccessibleDescription(percentText(*load_.load));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::fillCapsule(p, rect(), Panel::withOpacity(Panel::primary(palette()), 0.1));
    const QRectF fill(0, 0, DisplayFactRows::barWidth(*load_.load, width()), height());
    const QColor colour = colourOf(load_.colour);
    // The gradient spans the filled part and not the whole track, so the full colour sits at the
    // end of the fill at any load.
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, colour.lighter(115));
    gradient.setColorAt(1, colour);
    Panel::fillCapsule(p, fill, gradient);
  }

 private:
  DisplayFactRows::Load load_;
};

}  // namespace

// load_ is computed from link_, not from the parameter, which has been moved from by then; this
// relies on link_ being declared before load_.
DisplayLinkPanel::DisplayLinkPanel(DisplayLink link, QWidget* parent)
    : QWidget(parent), link_(std::move(link)), load_(DisplayFactRows::load(link_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  chips_ = new QWidget;
  auto* chips = new FlowLayout(6, chips_);
  const auto texts = DisplayFactRows::chips(link_);
  // The same condition by which DisplayFactRows::chips() puts the connector first. Without it the
  // first text may be the lanes, which must not get a glyph.
  const bool hasConnector = link_.connector && *link_.connector != DisplayLink::Connector::builtIn;
  for (std::size_t i = 0; i < texts.size(); ++i)
    chips->addWidget(new LinkChip(texts[i], i == 0 && hasConnector ? link_.connector : std::nullopt));
  layout->addWidget(chips_);
  // No known capacity means no load section at all, and load() on the panel returns none.
  if (load_) {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Пропускная способность"));
    title->setFont(Panel::systemFont(12));
    auto* value = new QLabel(load_->text);
    value->setFont(Panel::captionFont());
    Panel::styleAsCaption(*value);
    header->addWidget(title);
    header->addSpacing(8);
    header->addStretch(1);
    header->addWidget(value);
    column->addLayout(header);
    // A capacity without a need has nothing to compare: the header line stays and bar_ remains
    // null.
    if (load_->load) {
      bar_ = new LoadBar(*load_);
      column->addWidget(bar_);
    }
    layout->addWidget(section);
  }
}

QStringList DisplayLinkPanel::chipTexts() const {
  QStringList texts;
  // Direct children only, so that a widget nested inside a chip would not add a text of its own.
  for (auto* chip : chips_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) texts << chip->accessibleName();
  return texts;
}

}  // namespace tarnivox
