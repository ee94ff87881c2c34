/*
 * Shows a display's live capture in a window of its own, either a cover over the whole screen or a
 * titled area the user can drag and resize. make gathers the screen's facts, the constructor
 * places the window, and start lists the shareable content and opens a stream into layer_. For an
 * area, each drag step goes through windowDidChange, which clamps the frame, saves it and points
 * the stream at the new part of the display. Closing by either route runs teardown, and isClosed_
 * makes that happen once.
 */
#include "Platform/VideoFilter/FilterWindow.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "Entities/Capture/WindowFrameText.hpp"
#include "Platform/Capture/DisplayCaptureError.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

// Returns null when the display has no screen. Only an area gets a settings key and store, so a
// cover never saves or restores a frame.
std::unique_ptr<FilterWindow> FilterWindow::make(WindowServer& server, ScreenCapture& capture, DisplayID display,
                                                 bool isArea, const std::string& autosaveKey, SettingsStore* frames,
                                                 RowWorkers* workers) {
  const auto screen = server.screen(display);
  if (!screen) return nullptr;
  std::optional<std::int64_t> pixelWidth;
  // Left empty when the size can't be read; fitsScreen later compares against this value.
  if (const auto size = capture.pixelSize(display)) pixelWidth = size->first;
  return std::unique_ptr<FilterWindow>(
      new FilterWindow(server, capture, display, isArea, screen->frame, pixelWidth,
                       isArea ? "VideoFilter." + autosaveKey : std::string(), isArea ? frames : nullptr, workers));
}

FilterWindow::FilterWindow(WindowServer& server, ScreenCapture& capture, DisplayID display, bool isArea,
                           const Rect& screenFrame, std::optional<std::int64_t> pixelWidth, std::string autosaveName,
                           SettingsStore* frames, RowWorkers* workers)
    : LayerWindow(server), capture_(capture), autosaveName_(std::move(autosaveName)), frames_(frames),
      workers_(workers), display_(display), isArea_(isArea),
      screenFrame_(screenFrame), pixelWidth_(pixelWidth) {
  configure(isArea ? areaLevel : coverLevel, collectionBehaviour, false, !isArea);
  setBackgroundColor(Qt::transparent);
  setSharingType(WindowSharing::none);
  setAnimationBehavior(AnimationBehavior::none);
  layer_->gravity = FrameLayer::Gravity::resize;
  if (isArea) {
    setWindowTitle(QStringLiteral("Окно фильтра"));
    setHasShadow(true);
    const double w = screenFrame.width(), h = screenFrame.height();
    const Point centre = screenFrame.center();
    // The content takes half the screen each way and is centred, with the title bar added above
    // it. On a 1920 × 1080 screen at the origin, the content is 960 × 540 at (480, 270).
    setFrame(Rect(centre.x - w / 4, centre.y - h / 4 - titleBarHeight, w / 2, h / 2 + titleBarHeight), false);
    // A saved frame that parses replaces the default. It may date from another screen layout, so
    // clampToScreen below must run after it.
    if (frames_ != nullptr)
      if (const auto saved = WindowFrameText::parse(frames_->stringValue(autosaveName_))) setFrame(*saved, false);
  } else {
    setFrame(screenFrame, false);
  }
  addLayer(layer_);
  placeLayer();
  clampToScreen();
}

FilterWindow::~FilterWindow() { teardown(); }

// The part that shows the capture: the whole frame for a cover, the frame less its title bar for
// an area. The height stops at 0 for a frame shorter than the bar.
Rect FilterWindow::contentRect() const {
  const Rect f = frame();
  if (!isArea_) return f;
  return Rect(f.minX(), f.minY() + titleBarHeight, f.width(), std::max(0.0, f.height() - titleBarHeight));
}

std::optional<Rect> FilterWindow::sourceRect() const {
  if (!isArea_) return std::nullopt;
  const Rect content = contentRect();
  // Relative to the display's own corner, as a stream's source is: content at x 2400 on a screen
  // starting at 1920 gives 480. A cover has no source rectangle.
  return Rect(content.minX() - screenFrame_.minX(), content.minY() - screenFrame_.minY(), content.width(),
              content.height());
}

void FilterWindow::placeLayer() {
  const Rect content = contentRect();
  // Relative to the window's corner, so for an area the layer starts directly below the title bar.
  layer_->frame = Rect(content.minX() - frame().minX(), content.minY() - frame().minY(), content.width(), content.height());
}

// Limits the size first, because the furthest allowed position depends on it. On a screen from 0
// to 1440, a window 720 wide at x 1000 moves to 720. A window as large as the screen ends at the
// screen's corner.
void FilterWindow::clampToScreen() {
  if (!isArea_) return;
  const Rect f = frame();
  const double w = std::min(f.width(), screenFrame_.width());
  const double h = std::min(f.height(), screenFrame_.height());
  const double x = std::min(screenFrame_.maxX() - w, std::max(screenFrame_.minX(), f.minX()));
  const double y = std::min(screenFrame_.maxY() - h, std::max(screenFrame_.minY(), f.minY()));
  const Rect clamped(x, y, w, h);
  if (!(clamped == f)) setFrame(clamped, true);
  placeLayer();
}

// Tells whether the screen still matches what the window was made for. A changed frame or pixel
// width answers false; if no pixel size can be read now, it matches only when none was known at
// creation.
bool FilterWindow::fitsScreen() const {
  const auto screen = server() ? server()->screen(display_) : std::nullopt;
  if (!screen || !(screen->frame == screenFrame_)) return false;
  const auto size = capture_.pixelSize(display_);
  if (!size) return !pixelWidth_;
  return pixelWidth_ == size->first;
}

QCoro::Task<void> FilterWindow::start(std::function<void(DisplayStream&)> attach) {
  QPointer<FilterWindow> self(this);
  orderFrontRegardless();
  const auto content = capture_.shareableContent(false);
  // The window may have been closed or destroyed during the call above, so self is tested before
  // any member.
  if (!self || isClosed_) co_return;
  const auto display = std::find_if(content.displays.begin(), content.displays.end(),
                                    [&](const ShareableDisplay& d) { return d.displayID == display_; });
  if (display == content.displays.end()) throw DisplayCaptureError::sourceNotFound(display_);
  // Leaves this window out of its own capture; otherwise the stream would show its own output
  // again and again.
  std::vector<std::uint32_t> excluded;
  for (const auto& window : content.windows)
    if (window.windowID == windowNumber()) excluded.push_back(window.windowID);
  DisplayStream::Options options;
  options.sourceRect = sourceRect();
  options.colorSpace = "Display P3";
  options.showsCursor = false;
  // Holds the guarded pointer instead of this, because the stream can report a stop after the
  // window is gone.
  options.onStop = [self](const std::string& reason) {
    if (self && self->onFailure) self->onFailure(reason);
  };
  stream_ = DisplayStream::ofDisplay(capture_, *display, excluded, layer_, options, workers_);
  if (attach) attach(*stream_);
  DisplayStream* started = stream_.get();
  co_await started->start();
  if (!self) co_return;
  if (isClosed_) co_await started->stopAgain();
}

void FilterWindow::teardown() {
  if (isClosed_) return;
  // Set before anything is released, so a nested call returns at once.
  isClosed_ = true;
  drag_.release();
  if (stream_) {
    stream_->stop();
    stream_.reset();
  }
  layer_->setContents(nullptr);
}

// The program's way to close: it doesn't call onClose, unlike userCloses.
void FilterWindow::close() {
  teardown();
  closeWindow();
}

void FilterWindow::userCloses() {
  if (isClosed_) return;
  teardown();
  closeWindow();
  // Called last, with nothing of the window used afterwards, since the listener may destroy it.
  if (onClose) onClose();
}

void FilterWindow::windowDidChange() {
  if (!isArea_ || isClosed_) return;
  // Clamping comes first, so the saved frame and the stream's source both describe the window as
  // it really stands.
  clampToScreen();
  if (frames_ != nullptr) frames_->setValue(autosaveName_, WindowFrameText::format(frame()));
  // The source rectangle is always present here, because covers have already returned.
  if (stream_) stream_->update(*sourceRect());
}

Rect FilterWindow::closeButton() const { return closeButtonRect; }

void FilterWindow::mousePressEvent(QMouseEvent* event) {
  if (!isArea_ || isClosed_ || event->button() != Qt::LeftButton) return;
  if (drag_.press(event->position(), event->globalPosition(), frame()) == TitledPanelDrag::Press::close) userCloses();
}

void FilterWindow::mouseMoveEvent(QMouseEvent* event) {
  const auto moved = drag_.frameAt(event->globalPosition());
  if (!moved) return;
  setFrame(*moved, true);
  windowDidChange();
}

void FilterWindow::mouseReleaseEvent(QMouseEvent* /*event*/) { drag_.release(); }

// Keeps the layer fitted to the content on any resize, including those that don't come from a
// drag.
void FilterWindow::resizeEvent(QResizeEvent* event) {
  LayerWindow::resizeEvent(event);
  placeLayer();
}

void FilterWindow::paintOverLayers(QPainter& painter) {
  if (!isArea_) return;
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bar(0, 0, frame().width(), titleBarHeight);
  painter.fillRect(bar, QColor(236, 236, 236));
  painter.fillRect(QRectF(0, titleBarHeight - 1, frame().width(), 1), QColor(0, 0, 0, 40));
  const Rect button = closeButton();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 95, 87));
  painter.drawEllipse(QRectF(button.minX(), button.minY(), button.width(), button.height()));
  painter.setPen(QColor(40, 40, 40));
  painter.setFont(Panel::systemFont(13, QFont::DemiBold));
  painter.drawText(bar, Qt::AlignCenter, windowTitle());
  // The resizing corner.
  painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
  const double w = frame().width(), h = frame().height();
  // Three diagonals spaced 4 points apart: the first runs from (w - 6, h - 2) to (w - 2, h - 6),
  // the last from (w - 14, h - 2) to (w - 2, h - 14).
  for (int i = 1; i <= 3; ++i)
    painter.drawLine(QPointF(w - 4 * i - 2, h - 2), QPointF(w - 2, h - 4 * i - 2));
}

}  // namespace tarnivox
