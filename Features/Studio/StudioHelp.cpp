/*
 * Builds a fixed-size, three-page guide and moves through it. The constructor creates the pages in
 * the order of the Step values, then a footer whose buttons call back into this widget. The
 * current step is the one piece of navigation state: go() changes it, passes its number to the
 * pages and the dots, and has reflect() choose the visible buttons. Return takes the same path
 * through performDefault(). The two callbacks belong to the caller, and either may be empty.
 */
#include "Features/Studio/StudioHelp.hpp"

#include <chrono>
#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Features/Studio/RecordingArt.hpp"
#include "Features/Studio/SplitArt.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Animation/SceneLoop.hpp"
#include "Shared/Controls/Drawing.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PopoverSteps.hpp"
#include "Shared/Controls/StepDots.hpp"
#include "Shared/Controls/StepFooter.hpp"
#include "Shared/Controls/StepPages.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

using namespace std::chrono_literals;

using PopoverSteps::margin;
constexpr int frameSpacing = 14;
constexpr int pageSpacing = 10;
constexpr int artHeight = 130;
constexpr QSize splitSize{300, 82};
constexpr double keyboardPoints = 40;
// The point size of the shortcut's text; the badge itself grows from the measured text.
constexpr double badgePoints = 12;
constexpr QPointF badgeShift{26, 8};
// How far the keyboard symbol's body reaches from its centre, in its points.
constexpr double keyboardHalfWidth = 0.46;
constexpr double keyboardHalfHeight = 0.28;
constexpr double badgePadX = 6;
constexpr double badgePadY = 2;
constexpr double badgeGap = 1.5;  // between the badge and the keyboard under it
const SceneLoop::Timing splitTiming{800ms, Motion::spring(0.8, 0.75), 2200ms, Motion::easeInOut(0.6)};

// The drawing's box: the card colour in a rounded rectangle, the drawing centred in it.
QWidget* artBox(QWidget* art, QWidget* parent) {
  // The box has a fixed height, so the paragraphs start at the same level on pages whose drawings
  // differ in size.
  auto* box = new StepCard(PopoverSteps::artRadius, parent);
  box->setFixedHeight(artHeight);
  auto* centre = new QVBoxLayout(box);
  centre->setContentsMargins(0, 0, 0, 0);
  // The drawings are created without a parent; from here the box owns them.
  art->setParent(box);
  centre->addWidget(art, 0, Qt::AlignCenter);
  return box;
}

}  // namespace

// Checks the range before the cast, so -1 and 3 give nothing while 0 to 2 give a step. This relies
// on the Step values running without gaps from 0 to stepCount - 1.
std::optional<StudioHelp::Step> StudioHelp::step(int raw) {
  if (raw < 0 || raw >= stepCount) return std::nullopt;
  return Step(raw);
}

// Order matters here: the pages and the footer must exist before reflect() runs, since it
// dereferences the buttons taken from the footer.
StudioHelp::StudioHelp(bool animates, std::function<void()> onMore, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), animates_(animates), onMore_(std::move(onMore)), onClose_(std::move(onClose)) {
  setFixedSize(fixedSize);
  // Without a focus policy the widget could not take focus by click or Tab, and Return reaches
  // keyPressEvent() through focus.
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(frameSpacing);

  // Starts at 1, fully split, so the drawing shows the separate screens even if the loop never
  // moves it.
  split_ = new SplitArt(StudioLayout::three, 1);
  split_->setFixedSize(splitSize);
  splitLoop_ = new SceneLoop(*split_, splitTiming, animates_, [this](double split) { split_->setSplit(split); });
  // Pages are added in Step order, because go() uses the step's number as the page index.
  pages_ = new StepPages(PopoverSteps::pageMotion(), this);
  pages_->addPage(page(QStringLiteral("Один экран — несколько"),
                       QStringLiteral("Широкий экран делится на 2, 3 или 4 отдельных экрана: у каждого своя панель задач и "
                                      "рабочие столы, окна разворачиваются на свой экран, курсор переходит между ними."),
                       split_));
  pages_->addPage(page(QStringLiteral("Что нужно"),
                       QStringLiteral("Разрешение «Запись экрана»: «Студия» показывает экраны через запись. Система может "
                                      "раз в месяц спрашивать его снова, а на панели задач горит индикатор записи. Запись "
                                      "никуда не сохраняется."),
                       recordingArt()));
  pages_->addPage(page(QStringLiteral("Как выйти"),
                       QStringLiteral("Переключатель «Студия» в «Пульте» (Super+Alt+D открывает «Пульт»). Если закрыть "
                                      "приложение, всё вернётся как было."),
                       keyboardArt()));
  column->addWidget(pages_, 1);

  auto* footer = PopoverSteps::addFooter(*this, *column, stepCount, QStringLiteral("Понятно"),
                                         [this](int offset) { go(offset); }, onMore_);
  back_ = footer->back();
  more_ = footer->more();
  next_ = footer->next();
  done_ = footer->finish();
  dots_ = &footer->dots();
  // An empty onClose_ makes the button do nothing; calling an empty std::function would throw.
  connect(done_, &QAbstractButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  // Sets the buttons for the first page, before any navigation has happened.
  reflect();
}

// recordingArt() sets recording_ while the constructor builds the second page, so this is valid on
// a finished widget.
SceneLoop& StudioHelp::pulse() const { return recording_->pulse(); }

// Asked again at every page change instead of being stored, so the decision is made at the moment
// of the move.
bool StudioHelp::animatesNow() const { return PopoverSteps::moves(animates_); }

// Stacks a heading, the boxed drawing and a wrapping paragraph. The page is returned without a
// parent, for the constructor to hand to the page stack.
QWidget* StudioHelp::page(const QString& title, const QString& paragraph, QWidget* art) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(pageSpacing);
  auto* heading = new QLabel(title, page);
  heading->setFont(Panel::titleFont());
  column->addWidget(heading);
  column->addWidget(artBox(art, page));
  auto* text = new QLabel(paragraph, page);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setFont(Panel::systemFont(PopoverSteps::paragraphPoints));
  column->addWidget(text);
  // Takes up the height left below a short paragraph, keeping the contents at the top.
  column->addStretch(1);
  return page;
}

QWidget* StudioHelp::recordingArt() {
  recording_ = new RecordingArt(animates_);
  return recording_;
}

// Draws a keyboard with the shortcut in a capsule over its lower right corner, the pair centred as
// one. The body reaches 40 * 0.46 = 18.4 across and 40 * 0.28 = 11.2 down from its centre. With
// the shift of 26 and 8 the pair spans -18.4 to 44.4 and -11.2 to 19.2, so its middle is 13 right
// of and 4 below the keyboard's centre. In a 160 by 90 widget that puts the keyboard at (67, 41)
// and the badge's bottom right corner at (111.4, 60.2).
QWidget* StudioHelp::keyboardArt() {
  // The font is captured by value, because the lambda paints long after this method has returned.
  const QFont badgeFont = Panel::systemFont(badgePoints, QFont::DemiBold);
  return new Drawing(QSize(160, 90), [badgeFont](QPainter& painter, const QWidget& widget) {
    const QString keys = QStringLiteral("Super+Alt+D");
    const QFontMetricsF metrics(badgeFont);
    // Measured from the font at each paint, so the capsule fits the text whatever its width.
    const QSizeF badgeSize(metrics.horizontalAdvance(keys) + 2 * badgePadX, metrics.height() + 2 * badgePadY);
    // The keyboard's body reaches this far from its centre; the badge's bottom-trailing corner
    // lies at the body's, moved by the shift.
    const QPointF reach(keyboardPoints * keyboardHalfWidth, keyboardPoints * keyboardHalfHeight);
    const double left = -reach.x();
    const double right = reach.x() + badgeShift.x();
    const double top = -reach.y();
    const double bottom = reach.y() + badgeShift.y();
    const QPointF centre = QRectF(widget.rect()).center() - QPointF((left + right) / 2, (top + bottom) / 2);
    const QPointF corner = centre + reach + badgeShift;
    // Built back from the bottom right corner, so a wider text grows to the left.
    const QRectF badge(corner - QPointF(badgeSize.width(), badgeSize.height()), badgeSize);
    // The keyboard stops short of the badge, whose tint would let its strokes cross the keys.
    const QRectF cutOut = badge.adjusted(-badgeGap, -badgeGap, badgeGap, badgeGap);
    QPainterPath around;
    around.addRect(QRectF(widget.rect()));
    QPainterPath capsule;
    capsule.addRoundedRect(cutOut, cutOut.height() / 2, cutOut.height() / 2);
    // The clip applies to the keyboard alone; the restore lifts it, or the badge would be cut away
    // by its own hole.
    painter.save();
    painter.setClipPath(around.subtracted(capsule));
    Symbols::paint(painter, "keyboard", centre, keyboardPoints, Panel::primary(widget.palette()), QFont::Light);
    painter.restore();
    Panel::fillCapsule(painter, badge, Panel::chip.resolved(widget.palette()));
    painter.setFont(badgeFont);
    painter.setPen(Panel::primary(widget.palette()));
    painter.drawText(badge, Qt::AlignCenter, keys);
  });
}

// An offset that leads outside the pages returns before anything changes, so the step, the pages,
// the dots and the buttons stay in agreement. From the last page, go(1) does nothing.
void StudioHelp::go(int offset) {
  const auto target = step(int(step_) + offset);
  if (!target) return;
  step_ = *target;
  pages_->setCurrent(int(step_), animatesNow());
  dots_->setCurrent(int(step_), animatesNow());
  reflect();
}

// Mirrors the visible trailing button: the last page closes, the others advance by one.
void StudioHelp::performDefault() {
  if (step_ == Step::exit) {
    if (onClose_) onClose_();
  } else {
    go(1);
  }
}

// Shows the buttons for the current step: no way back on the first page, the extra one there alone
// and just when a callback was given, and exactly one of next and done.
void StudioHelp::reflect() {
  const bool last = step_ == Step::exit;
  back_->setVisible(step_ != Step::what);
  more_->setVisible(step_ == Step::what && bool(onMore_));
  next_->setVisible(!last);
  done_->setVisible(last);
}

void StudioHelp::keyPressEvent(QKeyEvent* event) {
  // Key_Enter is the numeric keypad's key. Other keys go to the base class, which leaves them
  // unaccepted so a parent can handle them.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    performDefault();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tarnivox
