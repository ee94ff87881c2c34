/*
 * Presents one flat colour over and over in a window that multiplies it with the picture below.
 * show places the window, draws once and starts a repeating timer that calls draw with the same
 * factor. Each frame sent is counted in inFlight_ until its presented handler, queued to the main
 * thread, counts it down. closeWindow drops the timer before it hides the window.
 */
#include "Platform/XDR/EDROverlayWindow.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

namespace {

const Logger& overlayLog() {
  static const Logger logger{"XDROverlay"};
  return logger;
}

}  // namespace

EDROverlayWindow::EDROverlayWindow(WindowServer& server, const MetalDevice& device, Clock& clock)
    : ServerWindow(server), clock_(clock), layer_(device), queue_(device.makeCommandQueue()) {
  configure(windowLevel, collectionBehaviour, /*opaque=*/false, /*ignoresMouseEvents=*/true);
  setBackgroundColor(Qt::transparent);
  setSharingType(WindowSharing::none);

  layer_.pixelFormat = MetalLayer::rgba16Float;
  layer_.wantsExtendedDynamicRangeContent = true;
  layer_.colorSpace = "extendedLinearDisplayP3";
  layer_.compositingFilter = "multiplyBlendMode";
  layer_.opaque = false;
  // The content is one flat colour: the layer stretches a tiny drawable over the window.
  layer_.drawableWidth = 8;
  layer_.drawableHeight = 8;
  layer_.allowsNextDrawableTimeout = true;
}

EDROverlayWindow::~EDROverlayWindow() = default;

void EDROverlayWindow::show(const Rect& frame, double factor) {
  setFrame(frame, /*display=*/false);
  orderFrontRegardless();
  redraw_.reset();
  draw(factor);
  redraw_ = clock_.repeat(redrawInterval, [this, factor] { draw(factor); });
}

void EDROverlayWindow::draw(double factor) {
  std::optional<MetalDrawable> drawable;
  std::optional<MetalCommandBuffer> buffer;
  // Tested before the request because nextDrawable waits when all drawables are out, which would
  // hold up the main thread. With a maximum of 3, a fourth frame is skipped until one of the three
  // is presented.
  if (*inFlight_ < layer_.maximumDrawableCount() && queue_) drawable = layer_.nextDrawable();
  if (drawable) buffer = queue_->commandBuffer();
  if (!drawable || !buffer) {
    overlayLog().debug("XDR overlay: no drawable or command buffer this frame");
    return;
  }
  ++*inFlight_;
  // Presented on the system's thread: only the main thread counts the frame down.
  drawable->addPresentedHandler([weak = std::weak_ptr<int>(inFlight_)] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
          if (const auto count = weak.lock()) --*count;
        },
        Qt::QueuedConnection);
  });
  // The colour channels carry the factor and alpha stays 1: with 1.5, a pixel of 0.8 below comes
  // out as 1.2.
  buffer->encodeClear(*drawable, {factor, factor, factor, 1});
  buffer->presentDrawable(*drawable);
  buffer->commit();
}

void EDROverlayWindow::closeWindow() {
  redraw_.reset();
  ServerWindow::closeWindow();
}

}  // namespace tarnivox
