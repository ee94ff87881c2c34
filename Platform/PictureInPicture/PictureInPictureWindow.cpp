/*
 * Carries out what the user asks of a picture-in-picture window. Commands from the overlay and the
 * badge arrive in perform and keys in handleKey; both change state_ and then call apply, which
 * brings the view, the panel and the badge into line and stores the options. A single content view
 * moves between the titled panel and a full-screen window, so it must be back in the panel before
 * the other is destroyed. Callbacks that may outlive the window hold a weak reference to alive_
 * and do nothing once it is gone. After teardown, commands and keys have no effect.
 */
#include "Platform/PictureInPicture/PictureInPictureWindow.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "Entities/Capture/WindowFrameText.hpp"
#include "Entities/Common/IntegerRounding.hpp"
#include "Entities/PictureInPicture/PictureInPictureLayout.hpp"
#include "Platform/PictureInPicture/PictureInPictureContentView.hpp"
#include "Platform/PictureInPicture/PictureInPictureOverlay.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Style/Panel.hpp"
#include "System/Notifications/NotificationCenter.hpp"
#include "Platform/Common/TitledPanelDrag.hpp"
#include "System/Notifications/NotificationNames.hpp"

namespace tarnivox {

namespace {

constexpr double kGrip = 16;  // the resizing corner
constexpr Rect kCloseButton{8, 8, 12, 12};

// The inverse of contentRect: y grows downwards, so the title bar is added by moving the top edge
// up and enlarging the height by the same amount.
Rect frameForContent(const Rect& content) {
  return Rect(content.minX(), content.minY() - PictureInPictureWindow::titleBarHeight, content.width(),
              content.height() + PictureInPictureWindow::titleBarHeight);
}

}  // namespace

// The titled tool window: moved by its title bar, resized by its lower right corner keeping the
// picture's aspect, closed by its close button.
class PictureInPicturePanel : public ServerWindow {
 public:
  PictureInPicturePanel(WindowServer& server, PictureInPictureWindow& owner) : ServerWindow(server), owner_(owner) {}

  bool canBecomeKey() const override { return true; }
  void keyDown(const KeyPress& press) override { owner_.handleKey(press); }
  // Plain keys and shortcuts both end in handleKey, whose result tells the caller whether the
  // shortcut was used.
  bool performKeyEquivalent(const KeyPress& press) override { return owner_.handleKey(press); }
  // Width over height of the content the corner keeps while resizing; none: free.
  std::optional<double> aspect;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // The drag helper decides from the place of the press; only the close button needs action
    // here, the rest follows in mouseMoveEvent.
    if (drag_.press(event->position(), event->globalPosition(), frame()) == TitledPanelDrag::Press::close)
      owner_.closePanel();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Gives no frame when the movement is not part of a drag, and then the panel stays as it is.
    const auto moved = drag_.frameAt(event->globalPosition(), aspect);
    if (!moved) return;
    setFrame(*moved, true);
    owner_.panelDidMove();
  }
  void mouseReleaseEvent(QMouseEvent* /*event*/) override { drag_.release(); }
  void resizeEvent(QResizeEvent* event) override {
    ServerWindow::resizeEvent(event);
    // During full screen the view belongs to the other window, and resizing the panel must leave
    // it alone.
    if (auto* content = &owner_.content(); content->parentWidget() == this)
      content->setGeometry(0, static_cast<int>(PictureInPictureWindow::titleBarHeight), width(),
                           std::max(0, height() - static_cast<int>(PictureInPictureWindow::titleBarHeight)));
  }
  void paintEvent(QPaintEvent* event) override {
    ServerWindow::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, 0, width(), PictureInPictureWindow::titleBarHeight);
    painter.fillRect(bar, QColor(236, 236, 236));
    painter.fillRect(QRectF(0, PictureInPictureWindow::titleBarHeight - 1, width(), 1), QColor(0, 0, 0, 40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 95, 87));
    painter.drawEllipse(QRectF(kCloseButton.minX(), kCloseButton.minY(), kCloseButton.width(), kCloseButton.height()));
    painter.setPen(QColor(40, 40, 40));
    painter.setFont(Panel::systemFont(13, QFont::DemiBold));
    // The title keeps 28 clear on both sides, past the close button that ends at x 20, so it is
    // centred in the bar. The shortened text has to fit the same width: a bar of 300 leaves 300 -
    // 56 = 244.
    painter.drawText(bar.adjusted(28, 0, -28, 0), Qt::AlignCenter,
                     painter.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, static_cast<int>(bar.width()) - 56));
  }

 private:
  PictureInPictureWindow& owner_;
  TitledPanelDrag drag_{{PictureInPictureWindow::titleBarHeight, kCloseButton, kGrip,
                         PictureInPictureWindow::minimumContentSize}};
};

// The borderless window over another display that takes the keyboard.
class PictureInPictureFullScreen : public ServerWindow {
 public:
  PictureInPictureFullScreen(WindowServer& server, PictureInPictureWindow& owner) : ServerWindow(server), owner_(owner) {}
  bool canBecomeKey() const override { return true; }
  void keyDown(const KeyPress& press) override { owner_.handleKey(press); }
  bool performKeyEquivalent(const KeyPress& press) override { return owner_.handleKey(press); }
  void resizeEvent(QResizeEvent* event) override {
    ServerWindow::resizeEvent(event);
    // Applies only while the view is in this window; after exitFullScreen it follows the panel's
    // size.
    if (auto* content = &owner_.content(); content->parentWidget() == this) content->setGeometry(rect());
  }

 private:
  PictureInPictureWindow& owner_;
};

// The small window that takes clicks back while the picture lets them through.
class PictureInPictureBadge : public ServerWindow {
 public:
  PictureInPictureBadge(WindowServer& server, std::function<void()> action) : ServerWindow(server) {
    // A child of this window, which deletes it.
    badge_ = new PassesClicksBadge(std::move(action), this);
    badge_->setGeometry(0, 0, 36, 36);
  }
  PassesClicksBadge* badge() const { return badge_; }

 private:
  PassesClicksBadge* badge_;
};

// The registration for changes of the screens: reported on the system thread, handled on the
// main thread while the window lives.
struct PictureInPictureWindow::ScreensObserver {
  NotificationCenter& centre;
  std::weak_ptr<bool> alive;
  PictureInPictureWindow* window;

  static void changed(NotificationCentre /*centre*/, const std::string& /*name*/, void* info) {
    auto* self = static_cast<ScreensObserver*>(info);
    // The queued call carries copies of the weak reference and the window pointer rather than
    // self, because the observer may be gone before the main thread runs it. The reference is
    // tested there, right before the window is used.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [alive = self->alive, window = self->window] {
          if (alive.lock()) window->screensChanged();
        },
        Qt::QueuedConnection);
  }
  // Removal names the same centre, notification, function and pointer as the registration in the
  // window's constructor; they have to stay in step.
  ~ScreensObserver() {
    centre.removeObserver(NotificationCentre::process, std::string(notification::screenParametersChanged), &changed,
                          this);
  }
};

PictureInPictureWindow::PictureInPictureWindow(Services services, std::optional<DisplayID> display, Size size,
                                               Size pixelSize, std::string title, const std::string& autosaveKey)
    : services_(services),
      state_(PictureInPictureSettings{}, pixelSize),
      display_(display),
      displaySize_(size),
      settingsKey_("pictureInPicture.settings." + autosaveKey),
      frameKey_("NSWindow Frame PictureInPicture." + autosaveKey) {
  // Stored options, brought into range as they are read; anything unreadable gives the defaults.
  PictureInPictureSettings settings;
  if (const auto stored = services_.settings.jsonData(settingsKey_)) {
    try {
      settings = PictureInPictureSettings::fromJson(*stored);
    } catch (const std::exception&) {
      settings = {};
    }
  }
  // Set before the overlay and the panel are built, since both start from these options.
  state_.setSettings(settings);

  // The first screen under the pointer that does not show the captured display.
  Rect area(0, 0, 1440, 900);
  // If the pointer is on none of the eligible screens, the first eligible one is used; if there
  // are none, the area of 1440 by 900 stays.
  std::optional<Screen> chosen;
  const Point pointer = services_.server.mouseLocation();
  for (const auto& screen : services_.server.screens()) {
    if (display_ && screen.displayID == display_) continue;
    if (!chosen) chosen = screen;
    if (screen.frame.contains(pointer)) {
      chosen = screen;
      break;
    }
  }
  if (chosen) area = chosen->visibleFrame;
  const Size contentSize =
      PictureInPictureLayout::defaultContentSize(settings.contentAspect(displaySize_), area.size, 0.4);
  // The content, not the whole frame, is centred. For an area centred at (720, 450) and a content
  // of 576 by 324 the content starts at (432, 288), and the title bar comes on top of that.
  const Point centre = area.center();
  const Rect content(centre.x - contentSize.width / 2, centre.y - contentSize.height / 2, contentSize.width,
                     contentSize.height);

  panel_ = std::make_unique<PictureInPicturePanel>(services_.server, *this);
  panel_->setWindowTitle(QString::fromStdString(title));
  panel_->configure(floatingLevel, CollectionBehavior::fullScreenAuxiliary, true, false);
  panel_->setHasShadow(true);
  panel_->setSharingType(WindowSharing::none);
  panel_->setAnimationBehavior(AnimationBehavior::automatic);
  panel_->setFrame(frameForContent(content), false);
  // A stored frame replaces the centred one only if its content would not be below the minimum
  // size, which is why the height test adds the title bar. The apply(true) at the end then fits it
  // to the picture's aspect.
  if (const auto saved = WindowFrameText::parse(services_.settings.stringValue(frameKey_))) {
    if (saved->width() >= minimumContentSize.width && saved->height() >= minimumContentSize.height + titleBarHeight)
      panel_->setFrame(*saved, false);
  }

  auto* overlay = new PictureInPictureOverlay(state_, services_.urlOpener);
  content_ = new PictureInPictureContentView(layer_, overlay);
  // From here the view is a Qt child of the window it sits in and is deleted with it.
  content_->setParent(panel_.get());
  content_->setGeometry(0, static_cast<int>(titleBarHeight), panel_->width(),
                        std::max(0, panel_->height() - static_cast<int>(titleBarHeight)));

  // Copied into the callbacks below, so that one called after the window has died does nothing.
  std::weak_ptr<bool> alive = alive_;
  state_.perform = [this, alive](const PictureInPictureState::Command& command) {
    if (alive.lock()) perform(command);
  };
  content_->onActivity = [this, alive] {
    if (alive.lock()) revealControls();
  };
  content_->onKey = [this, alive](const KeyPress& press) { return alive.lock() ? handleKey(press) : false; };

  screensObserver_.reset(new ScreensObserver{services_.server.desk().notifications(), alive_, this});
  // Registered before the first reading of the screens, so a change between the two steps is not
  // missed.
  screensObserver_->centre.addObserver(NotificationCentre::process,
                                       std::string(notification::screenParametersChanged), &ScreensObserver::changed,
                                       screensObserver_.get());
  screensChanged();
  // Fits the frame to the picture and writes the options back in the form in which they were
  // accepted.
  apply(true);
}

PictureInPictureWindow::~PictureInPictureWindow() {
  // Keeps teardown from calling onClose out of the destructor.
  notifies = false;
  teardown();
  // From here on the stored callbacks find the window gone. The panel is destroyed last, as
  // teardown has put the view back into it.
  alive_.reset();
  badge_.reset();
  fullScreen_.reset();
  panel_.reset();
}

ServerWindow& PictureInPictureWindow::panel() const { return *panel_; }
ServerWindow* PictureInPictureWindow::fullScreenWindow() const { return fullScreen_.get(); }
ServerWindow* PictureInPictureWindow::clicksBadge() const { return badge_.get(); }

// The panel's frame without its title bar; the height stops at 0 for a frame lower than the bar.
Rect PictureInPictureWindow::contentRect() const {
  const Rect f = panel_->frame();
  return Rect(f.minX(), f.minY() + titleBarHeight, f.width(), std::max(0.0, f.height() - titleBarHeight));
}

void PictureInPictureWindow::makeKeyAndOrderFront() {
  panel_->makeKeyAndOrderFront();
  content_->setFocus(Qt::OtherFocusReason);
  // Runs after the panel is ordered front, because the clicks badge appears only when the panel is
  // on screen.
  apply(false);
}

// While cropping, the whole picture has to be visible to choose from, so the crop is dropped from
// this copy; the one in state_ stays until the command that ends cropping decides about it.
PictureInPictureSettings PictureInPictureWindow::shownSettings() const {
  auto shown = state_.settings();
  if (state_.isCropping()) shown.crop.reset();
  return shown;
}

// Writes the state to everything that shows it and may be repeated at will. With `resize` the
// panel is also fitted to the picture's aspect, keeping the content's top left corner and its
// longer side.
void PictureInPictureWindow::apply(bool resize) {
  const auto& settings = state_.settings();
  const auto shown = shownSettings();
  content_->contentsRect = shown.crop.value_or(Rect(0, 0, 1, 1));
  content_->quarterTurns = settings.quarterTurns;
  QTransform transform;
  // QTransform applies the operation added last first, so points are mirrored and then turned.
  // With one turn and a horizontal flip, a point right of the centre goes to the left and then to
  // the top; the opposite order would put it at the bottom.
  transform.rotate(90.0 * settings.quarterTurns);  // clockwise on a screen whose y grows downwards
  transform.scale(settings.flipsHorizontally ? -1 : 1, settings.flipsVertically ? -1 : 1);
  content_->transform = transform;

  panel_->setAlphaValue(settings.opacity);
  panel_->setLevel(settings.floats ? floatingLevel : 0);
  if (panel_->testAttribute(Qt::WA_WState_Created) || panel_->isVisible()) {
    const bool wasShown = panel_->isVisible();
    // Changing a window flag makes Qt hide the window, so it is touched only when it differs, and
    // a panel that was visible is shown again.
    if (panel_->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != settings.floats) {
      panel_->setWindowFlag(Qt::WindowStaysOnTopHint, settings.floats);
      if (wasShown) panel_->show();
    }
  } else {
    panel_->setWindowFlag(Qt::WindowStaysOnTopHint, settings.floats);
  }
  panel_->setIgnoresMouseEvents(settings.passesClicks);
  // The badge is needed only while the visible panel lets clicks through; in full screen the panel
  // is closed.
  setClicksBadge(settings.passesClicks && panel_->isOnScreen() && !fullScreen_);

  const Size aspect = shown.contentAspect(displaySize_);
  // An aspect that is zero, negative or not finite leaves the frame as it is instead of spoiling
  // it by a division.
  if (resize && aspect.width > 0 && aspect.height > 0 && std::isfinite(aspect.width) && std::isfinite(aspect.height)) {
    panel_->aspect = aspect.width / aspect.height;
    const Rect c = contentRect();
    // Scales the aspect so that its longer side equals the content's longer side. A content of 400
    // by 300 and a picture of 1080 by 1920 give k = 400 / 1920, and so 225 by 400; turning it back
    // gives 400 by 225.
    const double k = std::max(c.width(), c.height()) / std::max(aspect.width, aspect.height);
    const double w = static_cast<double>(roundedHalfAwayFromZero(aspect.width * k));
    const double h = static_cast<double>(roundedHalfAwayFromZero(aspect.height * k));
    if (std::isfinite(k) && w > 0 && h > 0) {
      panel_->setFrame(frameForContent(Rect(c.minX(), c.minY(), w, h)), true);
      // The badge is a separate window and has to be moved after each change of the panel's frame.
      placeBadge();
      saveFrame();
    }
  }
  content_->update();

  const Json json = settings.toJson();
  services_.settings.setJsonData(settingsKey_, json);
}

void PictureInPictureWindow::saveFrame() {
  services_.settings.setValue(frameKey_, PropertyValue(WindowFrameText::format(panel_->frame())));
}

// Works on a copy of the settings and stores it once at the end, so a command gives at most one
// settingsChanged. Opacity and full screen return early, each with its own call of apply.
void PictureInPictureWindow::perform(const PictureInPictureState::Command& command) {
  if (isTornDown_) return;
  using Kind = PictureInPictureState::Command::Kind;
  auto settings = state_.settings();
  switch (command.kind) {
    case Kind::fullScreen:
      enterFullScreen(command.display);
      apply(true);
      return;
    case Kind::opacity:
      // NaN needs its own case because clamp lets it through: its comparisons with both limits are
      // false.
      settings.opacity = std::isnan(command.value) ? PictureInPictureSettings::minimumOpacity
                                                   : std::clamp(command.value, PictureInPictureSettings::minimumOpacity,
                                                                PictureInPictureSettings::maximumOpacity);
      state_.setSettings(settings);
      // Opacity does not change the aspect, so the panel keeps its frame while the slider moves.
      apply(false);
      return;
    case Kind::flipHorizontally: settings.flipsHorizontally = !settings.flipsHorizontally; break;
    case Kind::flipVertically: settings.flipsVertically = !settings.flipsVertically; break;
    case Kind::rotate: settings.rotate(); break;
    case Kind::startCrop:
      // A crop is stored in source coordinates, while the selection is in those of the turned and
      // mirrored picture. It is set before cropping starts, as the overlay builds the editor from
      // within the next call.
      state_.setCropSelection(settings.crop ? settings.displayed(*settings.crop) : Rect(0, 0, 1, 1));
      state_.setCropping(true);
      break;
    case Kind::applyCrop: {
      const Rect selection = state_.cropSelection();
      // A selection covering nearly everything counts as no crop: 0.997 by 0.998 clears it, while
      // 0.997 by 0.5 is stored.
      if (selection.width() > 0.995 && selection.height() > 0.995)
        settings.crop.reset();
      else
        settings.crop = settings.source(selection);
      state_.setCropping(false);
      break;
    }
    case Kind::cancelCrop: state_.setCropping(false); break;
    case Kind::resetCrop:
      settings.crop.reset();
      state_.setCropping(false);
      break;
    case Kind::exitFullScreen: exitFullScreen(true); break;
    case Kind::toggleFloating: settings.floats = !settings.floats; break;
    case Kind::togglePassesClicks: settings.passesClicks = !settings.passesClicks; break;
  }
  state_.setSettings(settings);
  apply(true);
}

// Returns whether the key was used. The order of the tests matters: Escape comes first, then
// cropping, which blocks the letters, then shortcuts, and only then plain letters.
bool PictureInPictureWindow::handleKey(const KeyPress& press) {
  if (isTornDown_) return false;
  if (press.key == Qt::Key_Escape) {
    // Cropping ends before full screen does, so leaving full screen from the crop editor takes two
    // presses.
    if (state_.isCropping()) {
      state_.setCropping(false);
      apply(true);
      return true;
    }
    if (state_.isFullScreen()) {
      exitFullScreen(true);
      apply(true);
      return true;
    }
    return false;
  }
  if (state_.isCropping()) {
    if (press.key == Qt::Key_Return || press.key == Qt::Key_Enter) {
      perform(PictureInPictureState::Command::plain(PictureInPictureState::Command::Kind::applyCrop));
      return true;
    }
    // Other keys go unused, so the picture cannot be turned or mirrored under an open selection.
    return false;
  }
  const QString text = QString::fromStdString(press.text).toLower();
  // The typed text decides, and the key code serves only when there is no text. Both are lowered,
  // so Shift makes no difference.
  const QChar letter = !text.isEmpty() ? text.at(0)
                       : (press.key >= Qt::Key_A && press.key <= Qt::Key_Z) ? QChar(press.key).toLower()
                                                                           : QChar();
  if (press.isKeyEquivalent()) {
    if (letter != QLatin1Char('f')) return false;
    if (state_.isFullScreen()) {
      exitFullScreen(true);
      apply(true);
    } else if (!state_.targets().empty()) {
      // The shortcut takes the first target without asking; the menu is the way to choose another.
      enterFullScreen(state_.targets().front().id);
      apply(true);
    }
    // Counts as used even if there is no target to go to.
    return true;
  }
  using Kind = PictureInPictureState::Command::Kind;
  const auto send = [&](Kind kind) {
    perform(PictureInPictureState::Command::plain(kind));
    return true;
  };
  if (letter == QLatin1Char('h')) return send(Kind::flipHorizontally);
  if (letter == QLatin1Char('v')) return send(Kind::flipVertically);
  if (letter == QLatin1Char('r')) return send(Kind::rotate);
  if (letter == QLatin1Char('c')) return send(Kind::startCrop);
  return false;
}

// Shows the controls and starts the wait for hiding them anew; called for each pointer activity
// the view reports.
void PictureInPictureWindow::revealControls() {
  if (isTornDown_) return;
  state_.setControlsVisible(true);
  if (pointerHidden_) {
    pointerHidden_ = false;
    content_->setPointerHidden(false);
  }
  std::weak_ptr<bool> alive = alive_;
  hideTimer_ = services_.clock.schedule(hideDelay, [this, alive] {
    if (!alive.lock() || isTornDown_) return;
    // The pointer rests on the strip, so the wait starts over instead of hiding the controls under
    // it.
    if (state_.isOverControls()) {
      revealControls();
      return;
    }
    state_.setControlsVisible(false);
    // The pointer disappears only in full screen; over the panel it stays visible.
    if (state_.isFullScreen()) {
      pointerHidden_ = true;
      content_->setPointerHidden(true);
    }
  });
}

// Does nothing for the display being captured or for one the server does not know, so a target
// that has just been unplugged is harmless.
void PictureInPictureWindow::enterFullScreen(DisplayID display) {
  if (isTornDown_ || display == display_) return;
  const auto screen = services_.server.screen(display);
  if (!screen) return;
  // When moving straight from one display to another, the old window goes first, without bringing
  // up the panel in between.
  exitFullScreen(false);
  fullScreen_ = std::make_unique<PictureInPictureFullScreen>(services_.server, *this);
  fullScreen_->configure(fullScreenLevel, fullScreenBehaviour, true, false);
  fullScreen_->setSharingType(WindowSharing::none);
  fullScreen_->setFrame(screen->frame, false);
  content_->setParent(fullScreen_.get());
  content_->setGeometry(fullScreen_->rect());
  // setParent hides a widget, so the view has to be shown again.
  content_->show();
  state_.setFullScreen(true);
  setClicksBadge(false);
  // Closed only after the view has moved out; the panel object stays and takes the view back
  // later.
  panel_->closeWindow();
  services_.server.activateApplication();
  fullScreen_->makeKeyAndOrderFront();
  content_->setFocus(Qt::OtherFocusReason);
  revealControls();
}

void PictureInPictureWindow::exitFullScreen(bool showingPanel) {
  if (!fullScreen_) return;
  // Taken out of the member first, so that apply and any nested call already see full screen as
  // ended.
  auto window = std::move(fullScreen_);
  state_.setFullScreen(false);
  pointerHidden_ = false;
  content_->setPointerHidden(false);
  // The view must leave before the window is destroyed, since Qt deletes a window's children with
  // it.
  content_->setParent(panel_.get());
  content_->setGeometry(0, static_cast<int>(titleBarHeight), panel_->width(),
                        std::max(0, panel_->height() - static_cast<int>(titleBarHeight)));
  content_->show();
  window->closeWindow();
  window.reset();
  // Left out when another full-screen window follows or when the whole window is being taken down.
  if (showingPanel) makeKeyAndOrderFront();
}

void PictureInPictureWindow::sourceResized(Size size, Size pixelSize) {
  displaySize_ = size;
  state_.setPixelSize(pixelSize);
  // A new source size may change the aspect, so the panel is fitted again.
  apply(true);
}

void PictureInPictureWindow::screensChanged() {
  std::vector<PictureInPictureState::Target> targets;
  // Screens without an id cannot be addressed by a command and the captured display cannot be
  // entered, so neither is offered.
  for (const auto& screen : services_.server.screens())
    if (screen.displayID && screen.displayID != display_) targets.push_back({*screen.displayID, screen.localizedName});
  state_.setTargets(std::move(targets));
  if (fullScreen_) {
    const Rect frame = fullScreen_->frame();
    const auto screens = services_.server.screens();
    // Screens are matched by frame, so one that was moved or resized counts as gone: a window of
    // 1920 by 1080 leaves full screen when its display switches to 1280 by 720.
    const bool stillThere = std::any_of(screens.begin(), screens.end(), [&](const Screen& s) { return s.frame == frame; });
    if (!stillThere) exitFullScreen(true);
  }
}

// The centre decides for a panel lying across two screens; there is no result when the centre is
// on none of them.
std::optional<Screen> PictureInPictureWindow::screenOfPanel() const {
  const Point centre = panel_->frame().center();
  for (const auto& screen : services_.server.screens())
    if (screen.frame.contains(centre)) return screen;
  return std::nullopt;
}

// Called for each step of a drag. The badge and the stored frame follow at once, while snapping
// waits until the panel has been still for snapDelay, so it does not pull against the hand.
void PictureInPictureWindow::panelDidMove() {
  if (isTornDown_) return;
  placeBadge();
  saveFrame();
  std::weak_ptr<bool> alive = alive_;
  snapTimer_ = services_.clock.schedule(snapDelay, [this, alive] {
    if (!alive.lock() || isTornDown_) return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
      panelDidMove();  // the drag goes on: wait again
      return;
    }
    const auto screen = screenOfPanel();
    if (!screen) return;
    const auto snapped =
        PictureInPictureLayout::snapped(panel_->frame(), screen->visibleFrame, snapThreshold, snapMargin);
    // No edge is near enough, so the panel stays where it was dropped.
    if (!snapped) return;
    // Setting the frame here does not lead back into panelDidMove, so the badge and the stored
    // frame are updated by hand.
    panel_->setFrame(*snapped, true);
    placeBadge();
    saveFrame();
  });
}

void PictureInPictureWindow::setClicksBadge(bool show) {
  if (!show) {
    if (badge_) {
      badge_->closeWindow();
      badge_.reset();
    }
    return;
  }
  // apply asks for the badge on every pass, so an existing one is kept.
  if (badge_) return;
  std::weak_ptr<bool> alive = alive_;
  badge_ = std::make_unique<PictureInPictureBadge>(services_.server, [this, alive] {
    if (alive.lock())
      perform(PictureInPictureState::Command::plain(PictureInPictureState::Command::Kind::togglePassesClicks));
  });
  // One level above the panel, so the panel cannot cover it.
  badge_->configure(panel_->level() + 1, CollectionBehavior::fullScreenAuxiliary, false, false);
  badge_->setBackgroundColor(Qt::transparent);
  badge_->setSharingType(WindowSharing::none);
  placeBadge();
  badge_->orderFrontRegardless();
}

void PictureInPictureWindow::placeBadge() {
  if (!badge_) return;
  const Rect f = panel_->frame();
  // Keeps 8 from the panel's top and right edges: 44 is the width of 36 plus that gap. A panel
  // ending at x 500 has its badge from 456 to 492.
  badge_->setFrame(Rect(f.maxX() - 44, f.minY() + 8, 36, 36), true);
}

void PictureInPictureWindow::teardown() {
  if (isTornDown_) return;
  // Set before anything else, so calls arriving during the steps below return early and a second
  // teardown does nothing.
  isTornDown_ = true;
  hideTimer_.reset();
  snapTimer_.reset();
  screensObserver_.reset();
  if (stream) {
    stream->stop();
    stream.reset();
  }
  layer_->setContents(nullptr);
  // Returns the view to the panel without bringing the panel to the front.
  exitFullScreen(false);
  setClicksBadge(false);
  pointerHidden_ = false;
  content_->setPointerHidden(false);
  // Comes last, when the stream, the timers and the extra windows are already gone; `failure` is
  // passed on as the reason.
  if (notifies && onClose) onClose(failure);
}

void PictureInPictureWindow::closePanel() {
  teardown();
  panel_->closeWindow();
}

}  // namespace tarnivox
