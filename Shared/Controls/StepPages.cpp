#include "Shared/Controls/StepPages.hpp"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsBlurEffect>
#include <QPainter>
#include <QStackedLayout>

#include "Shared/Animation/FramePainting.hpp"

namespace tarnivox {

namespace {

constexpr double pageBlur = 10;     // how blurred a page is as it starts to come or ends going
constexpr double pageShrink = 0.9;  // how small it is drawn then, about its centre

// Blurs what it is given and draws it at an opacity and a scale about its centre: a page coming
// (growing into place) or going (shrinking away).
//
// Qt leaves the parts of a page's widgets that paint every pixel of their own (the scenes) out of
// what the widgets behind the page paint, even while the page is drawn through this effect, which
// draws it smaller and see-through: there the window would keep whatever it showed before (the
// page that went). So the effect of a page that comes first draws what lies behind the page.
class BlurFade : public QGraphicsBlurEffect {
 public:
  // `page`: the widget whose effect this is, when what lies behind it is drawn first.
  explicit BlurFade(QWidget* owner, QWidget* page = nullptr) : QGraphicsBlurEffect(owner), page_(page) {
    setObjectName(QStringLiteral("pageChange"));
    setEnabled(false);
    setBlurRadius(0);
    setProperty("scale", scale_);
  }
  // `presence` 1 is the page as it stands, 0 fully blurred, transparent and shrunk.
  void show(double presence) {
    const double shown = std::clamp(presence, 0.0, 1.0);
    opacity_ = shown;
    scale_ = pageShrink + (1 - pageShrink) * shown;
    setProperty("scale", scale_);
    setBlurRadius((1 - shown) * pageBlur);
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    if (page_) painter->drawPixmap(0, 0, behind_.picture(*page_, paintRatio(*painter, *page_)));
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    if (scale_ != 1) {
      const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
      painter->translate(centre);
      painter->scale(scale_, scale_);
      painter->translate(-centre);
    }
    if (blurRadius() >= 1 || (scale_ == 1 && opacity_ == 1)) {
      QGraphicsBlurEffect::draw(painter);
    } else {
      // Too little blur to filter: the source would be drawn straight onto the device, past the
      // painter's opacity and scale, so it is drawn as a picture instead.
      QPoint offset;
      const QPixmap look = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
      painter->drawPixmap(offset, look);
    }
    painter->restore();
  }

 private:
  QWidget* page_;
  Backdrop behind_;
  double opacity_ = 1;
  double scale_ = 1;
};

BlurFade& fadeOf(QWidget* widget) { return *static_cast<BlurFade*>(widget->graphicsEffect()); }

// The page a change leaves, as it last looked, over the page that comes.
class LeavingPage : public QWidget {
 public:
  explicit LeavingPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("leavingPage"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGraphicsEffect(new BlurFade(this));
    hide();
  }
  void take(const QPixmap& look) {
    look_ = look;
    setGeometry(parentWidget()->rect());
    show();
    raise();
  }
  // `presence` 1 as the change starts, 0 when the page has gone; no longer shown then.
  void showFading(double presence, bool going) {
    fadeOf(this).setEnabled(going);
    fadeOf(this).show(presence);
    setVisible(going);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(0, 0, look_);
  }

 private:
  QPixmap look_;
};

// A group of pages, busy while a change runs.
class PagesAccessible : public QAccessibleWidget {
 public:
  explicit PagesAccessible(StepPages* pages) : QAccessibleWidget(pages, QAccessible::Grouping) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.busy = static_cast<const StepPages*>(widget())->isChanging();
    return state;
  }
};

QAccessibleInterface* pagesAccessible(const QString&, QObject* object) {
  if (auto* pages = qobject_cast<StepPages*>(object)) return new PagesAccessible(pages);
  return nullptr;
}

}  // namespace

StepPages::StepPages(Motion motion, QWidget* parent)
    : QWidget(parent), motion_(motion), presence_([this] { apply(); }, 1) {
  static const bool accessible = [] {
    QAccessible::installFactory(pagesAccessible);
    return true;
  }();
  (void)accessible;
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  leaving_ = new LeavingPage(this);
}

void StepPages::addPage(QWidget* page) {
  page->setGraphicsEffect(new BlurFade(page, page));
  stack_->addWidget(page);
  leaving_->raise();
}

int StepPages::count() const { return stack_->count(); }

QWidget* StepPages::page(int index) const { return stack_->widget(index); }

int StepPages::current() const { return stack_->currentIndex(); }

void StepPages::setCurrent(int index, bool animated) {
  if (index < 0 || index >= count()) return;
  if (QWidget* going = stack_->currentWidget()) {
    fadeOf(going).setEnabled(false);
    fadeOf(going).show(1);
    if (animated && index != current()) {
      // The page alone, without the window's background, so that the new page shows through.
      const double ratio = going->devicePixelRatioF();
      QPixmap look(going->size() * ratio);
      look.setDevicePixelRatio(ratio);
      look.fill(Qt::transparent);
      going->render(&look, QPoint(), QRegion(), QWidget::DrawChildren);
      static_cast<LeavingPage*>(leaving_)->take(look);
    }
  }
  const bool changes = index != current();
  stack_->setCurrentIndex(index);
  if (animated && changes) {
    presence_.jumpTo(0);
    presence_.animateTo(1, motion_);
  } else {
    presence_.jumpTo(1);
  }
  apply();
}

void StepPages::apply() {
  const double shown = presence_.value();
  const bool running = presence_.isRunning();
  if (QWidget* page = stack_->currentWidget()) {
    fadeOf(page).show(shown);
    fadeOf(page).setEnabled(running);
  }
  static_cast<LeavingPage*>(leaving_)->showFading(1 - shown, running);
  if (running != changing_) {
    changing_ = running;
    QAccessible::State busy;
    busy.busy = true;
    QAccessibleStateChangeEvent event(this, busy);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace tarnivox
