#pragma once
// On Linux: a top-level Qt window; no X11 or DRM screen has the extended range it draws in.
// A transparent, click-through window over a whole screen whose content is a layer drawn in
// extended range and multiplied with what lies below: cleared to (f, f, f, 1) it raises every
// pixel by f, white above the screen's normal white. It is redrawn every 200 ms while shown.
// Kept when closed; excluded from screen captures. Main thread only.

#include <memory>
#include <optional>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "System/Metal/Metal.hpp"
#include "System/WindowServer/ServerWindow.hpp"

namespace tarnivox {

class EDROverlayWindow : public ServerWindow {
 public:
  static constexpr std::int32_t windowLevel = 1000;
  // Joins all spaces, stationary, ignored by window cycling, auxiliary to full-screen windows.
  static constexpr std::uint32_t collectionBehaviour = 337;
  static constexpr Duration redrawInterval = std::chrono::milliseconds(200);

  EDROverlayWindow(WindowServer& server, const MetalDevice& device, Clock& clock);
  ~EDROverlayWindow() override;

  // Covers `frame`, comes to the front and draws `factor` at once and then every 200 ms; a
  // running redraw loop is replaced.
  void show(const Rect& frame, double factor);
  // Clears the layer to (factor, factor, factor, 1), unless no drawable or command buffer is to
  // be had or every drawable is still on its way to the screen: then the frame is skipped.
  void draw(double factor);
  // Stops the redraw loop and hides the window. Hides the window server's own closeWindow, so
  // that whoever holds an overlay by its type (DisplayWindows) stops the loop too.
  void closeWindow();

  const MetalLayer& layer() const { return layer_; }
  bool isRedrawing() const { return redraw_ != nullptr; }
  int framesInFlight() const { return *inFlight_; }

 private:
  Clock& clock_;
  MetalLayer layer_;
  std::optional<MetalCommandQueue> queue_;
  Timer redraw_;
  // Frames handed to the GPU and not yet presented; shared with the presented handlers, which
  // only count down while the window exists.
  std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);
};

}  // namespace tarnivox
