/*
 * Builds the controls over the picture and keeps them in step with the state. Clicks, slider edits
 * and menu choices become commands for the state's perform; its signals come back to reflectStrip,
 * which sets tints and visibility, or to reflect, which chooses between strip, crop editor and
 * failure notice. Two animated values, reveal_ and cropSwitch_, are combined in stripFade, which
 * the strip and its buttons read whenever they paint. The overlay positions its children by hand,
 * so place has to run after a change of its size or of the items shown.
 */
#include "Platform/PictureInPicture/PictureInPictureOverlay.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Platform/PictureInPicture/CropEditor.hpp"
#include "Platform/PictureInPicture/PictureInPictureState.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

using Kind = PictureInPictureState::Command::Kind;

constexpr double kBottom = 12;  // from the strip's lower edge to the overlay's bottom

// The strip's items, left to right.
enum Item { rotate, flipH, flipV, crop, exitFull, fullMenu, pin, opacity, passes, itemCount };

struct ItemText {
  const char* title;
  const char* symbol;
};

// Indexed by Item, so the rows must keep the order of that enumeration. The title also becomes the
// accessible name by which item() finds a button.
constexpr ItemText kItems[itemCount] = {
    {"Повернуть (R)", "rotate.right"},
    {"Отразить по горизонтали (H)", "arrow.left.and.right.righttriangle.left.righttriangle.right"},
    {"Отразить по вертикали (V)", "arrow.up.and.down.righttriangle.up.righttriangle.down"},
    {"Кадрировать (C)", "crop"},
    {"Вернуть в окно (Esc)", "arrow.down.right.and.arrow.up.left"},
    {"Показать на весь экран на…", "rectangle.inset.filled"},
    {"Поверх всех окон", "pin"},
    {"Прозрачность", "circle.lefthalf.filled"},
    {"Пропускать клики", "cursorarrow.motionlines"},
};

// The glass the strip and the badge lie on.
void paintGlass(QPainter& painter, const QRectF& shape, double radius) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
  painter.setBrush(QColor(40, 40, 44, 190));
  // The path lies half a unit inside the shape, so the one-unit border, which the pen centres on
  // it, is not cut off at the widget's edge.
  painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

class GlassStrip : public QWidget {
 public:
  explicit GlassStrip(QWidget* parent) : QWidget(parent) {}
  // Asked at every paint, so a change of fade needs only an update(). The opacity popover keeps
  // this default and is drawn at full strength.
  std::function<double()> fade = [] { return 1.0; };

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setOpacity(fade());
    // A radius of half the height gives fully round ends at whatever size the layout chooses.
    paintGlass(painter, rect(), height() / 2.0);
  }
};

class Separator : public QWidget {
 public:
  explicit Separator(QWidget* parent) : QWidget(parent) { setFixedSize(7, 16); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The line is 1 wide at x 3 of 7, which leaves 3 free on either side.
    painter.fillRect(QRectF(3, 0, 1, 16), QColor(255, 255, 255, 80));
  }
};

class FailureNotice : public QWidget {
 public:
  explicit FailureNotice(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 150));
  }
};

}  // namespace

StripButton::StripButton(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
  setToolTip(title);
  setAccessibleName(title);
  // A click must not take the keyboard focus from the picture view, which passes the shortcut keys
  // on.
  setFocusPolicy(Qt::NoFocus);
  setCheckable(false);
  setFixedSize(28, 28);
}

void StripButton::setSymbol(const QString& symbol) {
  if (symbol_ == symbol) return;
  symbol_ = symbol;
  update();
}

void StripButton::setOn(bool on, bool selected) {
  on_ = on;
  // The selected trait for assistive technologies.
  setCheckable(on && selected);
  // Qt ignores setChecked(true) on a button that is not checkable, so checkability has to be set
  // first.
  setChecked(on && selected);
  update();
}

// Only the circle of radius 14 about the centre (14, 14) takes clicks. The point (2, 2) is about
// 17 away and misses, while (14, 1) is 13 away and hits.
bool StripButton::hitButton(const QPoint& position) const {
  const QPointF d = QPointF(position) - QRectF(rect()).center();
  return std::hypot(d.x(), d.y()) <= 14;
}

void StripButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The dimming of a held button multiplies the strip's fade: at a fade of 0.5 it is drawn at
  // 0.35.
  painter.setOpacity((isDown() ? 0.7 : 1.0) * fade());
  const QColor colour = on_ ? Panel::accent() : QColor(Qt::white);
  Symbols::paint(painter, symbol_.toStdString(), QRectF(rect()).center(), 13, colour, QFont::Medium);
}

PictureInPictureOverlay::PictureInPictureOverlay(PictureInPictureState& state, URLOpener* urlOpener, QWidget* parent)
    : QWidget(parent), state_(state), urlOpener_(urlOpener), reveal_([this] {
        // A frame of the reveal only asks for repaints, because the fade itself is read while
        // painting. The value starts at 1 or 0 according to the state, so controls that are
        // already visible do not fade in.
        strip_->update();
        for (auto* button : buttons_) button->update();
      }, state.controlsVisible() ? 1 : 0),
      cropSwitch_([this] { cropSwitchFrame(); }, 0) {
  setAttribute(Qt::WA_TranslucentBackground, true);
  setAttribute(Qt::WA_NoSystemBackground, true);

  auto* glass = new GlassStrip(this);
  glass->fade = [this] { return stripFade(); };
  strip_ = glass;
  // Lets eventFilter see the pointer enter and leave the strip.
  strip_->installEventFilter(this);
  auto* row = new QHBoxLayout(strip_);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(2);
  for (int i = 0; i < itemCount; ++i) {
    auto* button = new StripButton(QString::fromUtf8(kItems[i].symbol), QString::fromUtf8(kItems[i].title), strip_);
    button->fade = [this] { return stripFade(); };
    buttons_.push_back(button);
    // The separator goes in just before exitFull, parting the tools for the picture from those for
    // the window.
    if (i == exitFull) {
      separator_ = new Separator(strip_);
      row->addWidget(separator_);
    }
    row->addWidget(button);
  }
  // Only the tooltip gains the shortcut; the accessible name stays the title from the table, which
  // items() and item() go by.
  buttons_[fullMenu]->setToolTip(QStringLiteral("Показать на весь экран на… (Ctrl+F)"));
  const auto send = [this](Kind kind) { state_.perform(PictureInPictureState::Command::plain(kind)); };
  const std::pair<Item, Kind> plain[] = {{rotate, Kind::rotate},       {flipH, Kind::flipHorizontally},
                                         {flipV, Kind::flipVertically}, {crop, Kind::startCrop},
                                         {exitFull, Kind::exitFullScreen}, {pin, Kind::toggleFloating},
                                         {passes, Kind::togglePassesClicks}};
  for (const auto& entry : plain) {
    // Copied for the lambda, because the table lives only as long as the constructor runs.
    const Kind kind = entry.second;
    connect(buttons_[entry.first], &QAbstractButton::clicked, this, [send, kind] { send(kind); });
  }
  connect(buttons_[fullMenu], &QAbstractButton::clicked, this, [this] {
    // Built anew at each click, so it lists the targets of that moment.
    QMenu menu(this);
    menu.addSection(QStringLiteral("Показать на весь экран на…"));
    for (const auto& target : state_.targets()) {
      auto* action = menu.addAction(literalTitle(target.name));
      // The action keeps a copy of the id, since exec runs its own event loop and the target list
      // may be replaced while the menu is open.
      const DisplayID id = target.id;
      connect(action, &QAction::triggered, this, [this, id] { state_.perform(PictureInPictureState::Command::fullScreen(id)); });
    }
    menu.exec(buttons_[fullMenu]->mapToGlobal(QPoint(0, 0)));
  });
  connect(buttons_[opacity], &QAbstractButton::clicked, this, [this] { toggleOpacity(); });

  failure_ = new FailureNotice(this);
  auto* column = new QVBoxLayout(failure_);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(8);
  column->addStretch();
  auto* symbol = new QLabel(failure_);
  symbol->setAlignment(Qt::AlignCenter);
  {
    // The pixmap is sized in device pixels, 52 by 52 at a ratio of 2, and marked with that ratio,
    // so the drawing below still counts in a square of 26 with its centre at 13.
    QPixmap glyph(QSize(26, 26) * devicePixelRatioF());
    glyph.setDevicePixelRatio(devicePixelRatioF());
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    Symbols::paint(painter, "exclamationmark.triangle", QPointF(13, 13), 22, Qt::white, QFont::Normal);
    symbol->setPixmap(glyph);
  }
  auto* title = new QLabel(QStringLiteral("Захват экрана остановлен"), failure_);
  title->setFont(Panel::systemFont(13, QFont::DemiBold));
  title->setStyleSheet(QStringLiteral("color: white;"));
  title->setAlignment(Qt::AlignCenter);
  failureText_ = new QLabel(failure_);
  failureText_->setFont(Panel::captionFont());
  failureText_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.6);"));
  failureText_->setAlignment(Qt::AlignCenter);
  failureText_->setWordWrap(true);
  auto* open = new QPushButton(QStringLiteral("Открыть настройки"), failure_);
  open->setFocusPolicy(Qt::NoFocus);
  open->setStyleSheet(QStringLiteral(
      "QPushButton { color: white; background: rgba(255,255,255,0.22); border: 1px solid rgba(255,255,255,0.35);"
      " border-radius: 13px; padding: 5px 14px; }"));
  connect(open, &QPushButton::clicked, this, [this] {
    if (urlOpener_ != nullptr) urlOpener_->open(screenRecordingSettings);
  });
  for (QWidget* part : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(title), static_cast<QWidget*>(failureText_)})
    column->addWidget(part);
  column->addWidget(open, 0, Qt::AlignHCenter);
  open->hide();  // No settings page of this desktop grants screen recording: nothing to open.
  column->addStretch();

  // Settings, full screen and targets concern only the strip, while a failure or cropping changes
  // which part of the overlay is shown at all.
  connect(&state_, &PictureInPictureState::settingsChanged, this, [this] { reflectStrip(); });
  connect(&state_, &PictureInPictureState::fullScreenChanged, this, [this] { reflectStrip(); });
  connect(&state_, &PictureInPictureState::targetsChanged, this, [this] { reflectStrip(); });
  connect(&state_, &PictureInPictureState::failureChanged, this, [this] { reflect(); });
  connect(&state_, &PictureInPictureState::croppingChanged, this, [this] { reflect(); });
  connect(&state_, &PictureInPictureState::controlsVisibleChanged, this, [this] {
    reveal_.animateTo(state_.controlsVisible() ? 1 : 0, Motion::easeInOut(0.25));
    takeClicks(state_.controlsVisible());
  });
  // The signals report only later changes, so the starting state is applied by hand.
  takeClicks(state_.controlsVisible());
  reflectStrip();
  reflect();
}

PictureInPictureOverlay::~PictureInPictureOverlay() = default;

void PictureInPictureOverlay::takeClicks(bool takes) {
  // Hidden controls are neither hit nor pressed.
  strip_->setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
  for (auto* button : buttons_) {
    button->setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
    // Disabling also stops presses that do not come from the mouse, such as those of assistive
    // technologies.
    button->setEnabled(takes);
  }
}

void PictureInPictureOverlay::reflectStrip() {
  const auto& s = state_.settings();
  const bool full = state_.isFullScreen();
  buttons_[rotate]->setOn(s.quarterTurns != 0);
  buttons_[flipH]->setOn(s.flipsHorizontally);
  buttons_[flipV]->setOn(s.flipsVertically);
  buttons_[crop]->setOn(s.crop.has_value());
  buttons_[pin]->setOn(s.floats);
  buttons_[pin]->setSymbol(s.floats ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
  // The opacity icon is tinted without the selected trait.
  buttons_[opacity]->setOn(s.opacity < 1, false);
  buttons_[passes]->setOn(s.passesClicks);
  buttons_[exitFull]->setVisible(full);
  // In full screen the exit button takes the menu's place; outside it the menu needs at least one
  // target to offer.
  buttons_[fullMenu]->setVisible(!full && !state_.targets().empty());
  buttons_[pin]->setVisible(!full);
  buttons_[opacity]->setVisible(!full);
  buttons_[passes]->setVisible(!full);
  if (opacitySlider_ != nullptr) {
    opacitySlider_->setValue(s.opacity);
    opacityText_->setText(percentText(s.opacity));
  }
  // The popover hangs on the opacity button, which has just been hidden, so it goes too. As it is
  // open here, toggleOpacity can only close it.
  if (full && popover_ != nullptr) toggleOpacity();
  update();
  // Showing or hiding items changes the strip's width, so it has to be centred again.
  place();
}

// A failure outranks cropping: with both set, only the notice is shown. crop_ is the editor in use
// and leavingCrop_ the one fading out, and comparing crop_ with the wanted state tells whether
// cropping has just begun or ended. When nothing changed, no branch is taken and the call merely
// refreshes the view.
void PictureInPictureOverlay::reflect() {
  const bool failed = state_.failure().has_value();
  const bool cropping = !failed && state_.isCropping();
  failure_->setVisible(failed);
  if (failed) failureText_->setText(QString::fromStdString(*state_.failure()));
  if ((failed || cropping) && popover_ != nullptr) toggleOpacity();
  if (failed) {
    // The notice replaces both at once.
    delete crop_;
    crop_ = nullptr;
    cropSwitch_.jumpTo(0);
  } else if (cropping && crop_ == nullptr) {
    // Cropping began again before the old editor had faded out. It is deleted at once, so no more
    // than one editor exists.
    delete leavingCrop_;
    leavingCrop_ = nullptr;
    crop_ = new CropEditor(state_, this);
    crop_->setGeometry(rect());
    crop_->show();
    cropSwitch_.animateTo(1, Motion::spring(0.2, 0.85));
  } else if (!cropping && crop_ != nullptr) {
    // The old editor stays for its fade but lets the mouse through; cropSwitchFrame deletes it
    // once the switch is at rest.
    leavingCrop_ = crop_;
    crop_ = nullptr;
    leavingCrop_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    cropSwitch_.animateTo(0, Motion::spring(0.2, 0.85));
  }
  // Called directly so that visibility and leftover editors are settled without waiting for an
  // animation frame.
  cropSwitchFrame();
  place();
}

// With reveal_ at 0.5 and the switch at 0.3 the strip shows at 0.5 × 0.7 = 0.35. The clamp keeps a
// spring that overshoots, say to 1.04, from giving a negative opacity.
double PictureInPictureOverlay::stripFade() const {
  return reveal_.value() * std::clamp(1 - cropSwitch_.value(), 0.0, 1.0);
}

void PictureInPictureOverlay::cropSwitchFrame() {
  const bool failed = state_.failure().has_value();
  const double shown = std::clamp(cropSwitch_.value(), 0.0, 1.0);
  // The editor fades only while the switch runs; at rest it draws plainly.
  if (auto* editor = crop_ != nullptr ? crop_ : leavingCrop_) {
    auto* fade = static_cast<QGraphicsOpacityEffect*>(editor->graphicsEffect());
    if (cropSwitch_.isRunning() && fade == nullptr) {
      fade = new QGraphicsOpacityEffect;
      editor->setGraphicsEffect(fade);  // owns it
    } else if (!cropSwitch_.isRunning() && fade != nullptr) {
      // Qt deletes the effect when it is replaced by null, so the local pointer is cleared before
      // the test below.
      editor->setGraphicsEffect(nullptr);
      fade = nullptr;
    }
    if (fade != nullptr) fade->setOpacity(shown);
  }
  // The strip shows while the editor is not fully in.
  strip_->setVisible(!failed && (crop_ == nullptr || cropSwitch_.isRunning() || shown < 1));
  if (!cropSwitch_.isRunning() && leavingCrop_ != nullptr) {
    delete leavingCrop_;
    leavingCrop_ = nullptr;
  }
  strip_->update();
  for (auto* button : buttons_) button->update();
}

// Centres the strip and stretches the other parts over the whole overlay. In an overlay of 480 by
// 300, a strip of 200 by 36 goes to x (480 - 200) / 2 = 140 and y 300 - 12 - 36 = 252.
void PictureInPictureOverlay::place() {
  strip_->adjustSize();
  const QSize size = strip_->sizeHint();
  strip_->setGeometry((width() - size.width()) / 2, height() - static_cast<int>(kBottom) - size.height(), size.width(),
                      size.height());
  failure_->setGeometry(rect());
  if (crop_ != nullptr) crop_->setGeometry(rect());
  if (leavingCrop_ != nullptr) leavingCrop_->setGeometry(rect());
  if (popover_ != nullptr) {
    popover_->adjustSize();
    // Read only after the strip has its new geometry, since the popover is centred over this
    // button and ends 8 above the strip.
    const QRect button(buttons_[opacity]->mapTo(this, QPoint(0, 0)), buttons_[opacity]->size());
    const QSize size2 = popover_->sizeHint();
    popover_->setGeometry(button.center().x() - size2.width() / 2, strip_->geometry().top() - 8 - size2.height(),
                          size2.width(), size2.height());
  }
}

void PictureInPictureOverlay::toggleOpacity() {
  if (popover_ != nullptr) {
    // The slider and the label are children of the popover and go with it. Their pointers are
    // cleared as well, because reflectStrip tests opacitySlider_ before it writes to either.
    delete popover_;
    popover_ = nullptr;
    opacitySlider_ = nullptr;
    opacityText_ = nullptr;
    return;
  }
  popover_ = new GlassStrip(this);
  auto* row = new QHBoxLayout(popover_);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(10);
  opacitySlider_ = new CapsuleSlider(0.3, 1.0, QStringLiteral("circle.lefthalf.filled"), QBrush(Panel::sliderFill()), 18,
                                     popover_);
  opacitySlider_->setAccessibleName(QStringLiteral("Прозрачность"));
  opacitySlider_->setFixedWidth(140);
  opacitySlider_->setValue(state_.settings().opacity);
  opacityText_ = new QLabel(percentText(state_.settings().opacity), popover_);
  opacityText_->setFixedWidth(40);
  opacityText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  opacityText_->setStyleSheet(QStringLiteral("color: white;"));
  opacityText_->setFont(Panel::systemFont(12));
  row->addWidget(opacitySlider_);
  row->addWidget(opacityText_);
  // The edit leaves as a command; a changed opacity returns through settingsChanged, and
  // reflectStrip then updates the slider and the percentage.
  connect(opacitySlider_, &SliderBase::edited, this,
          [this](double value) { state_.perform(PictureInPictureState::Command::opacity(value)); });
  popover_->show();
  place();
}

QStringList PictureInPictureOverlay::items() const {
  QStringList shown;
  for (int i = 0; i < itemCount; ++i) {
    if (i == exitFull) shown << QStringLiteral("|");
    // isHidden tells what reflectStrip set on the button itself; isVisible would also be false
    // whenever the overlay or the strip is not on screen.
    if (!buttons_[i]->isHidden()) shown << buttons_[i]->accessibleName();
  }
  return shown;
}

// The title has to match in full, including the shortcut in brackets. Gives null when no button
// has it.
StripButton* PictureInPictureOverlay::item(const QString& title) const {
  for (auto* button : buttons_)
    if (button->accessibleName() == title) return button;
  return nullptr;
}

void PictureInPictureOverlay::chooseFullScreenTarget(int index) {
  const auto& targets = state_.targets();
  // An index outside the list is ignored, which also covers an empty list.
  if (index < 0 || index >= static_cast<int>(targets.size())) return;
  state_.perform(PictureInPictureState::Command::fullScreen(targets[static_cast<std::size_t>(index)].id));
}

void PictureInPictureOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

bool PictureInPictureOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == strip_) {
    // The window reads this flag when its hide timer fires and keeps the controls up while the
    // pointer rests on them.
    if (event->type() == QEvent::Enter) state_.setOverControls(true);
    if (event->type() == QEvent::Leave) state_.setOverControls(false);
  }
  // The events are only observed here and still reach the strip.
  return QWidget::eventFilter(watched, event);
}

PassesClicksBadge::PassesClicksBadge(std::function<void()> action, QWidget* parent) : QWidget(parent) {
  setFixedSize(36, 36);
  setAttribute(Qt::WA_TranslucentBackground, true);
  button_ = new StripButton(QStringLiteral("cursorarrow.motionlines"), QStringLiteral("Снова принимать клики"), this);
  // A button of 28 in a window of 36 leaves a rim of 4 on each side.
  button_->setGeometry(4, 4, 28, 28);
  button_->setOn(true, false);
  // The button owns the action from here on; an empty one makes the click do nothing.
  connect(button_, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

void PassesClicksBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Half of the fixed 36, so the glass is a full circle.
  paintGlass(painter, rect(), 18);
}

}  // namespace tarnivox
