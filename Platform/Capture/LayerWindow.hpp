#pragma once
// A window of the window server that shows frame layers over its background: each layer's
// newest picture in the layer's frame (window points, y growing downwards), stretched or fitted
// keeping its aspect ratio, with rounded corners where asked. A new picture repaints the window
// on the main thread, whichever thread set it.

#include <memory>
#include <vector>

#include "Platform/Capture/FrameLayer.hpp"
#include "System/WindowServer/ServerWindow.hpp"

class QPainter;

namespace tarnivox {

class LayerWindow : public ServerWindow {
 public:
  explicit LayerWindow(WindowServer& server);
  ~LayerWindow() override;

  void addLayer(std::shared_ptr<FrameLayer> layer);
  const std::vector<std::shared_ptr<FrameLayer>>& layers() const { return layers_; }
  // Draws a layer's picture into `target` as the layer says (also used by renders in tests).
  static void paintLayer(QPainter& painter, const FrameLayer& layer);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // What a subclass draws over the layers.
  virtual void paintOverLayers(QPainter& /*painter*/) {}

 private:
  std::vector<std::shared_ptr<FrameLayer>> layers_;
};

}  // namespace tarnivox
