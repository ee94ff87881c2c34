#pragma once
// One top-level window of the application on the simulated window server: a real Qt widget,
// frameless and kept above ordinary windows, with the settings a platform window has (level,
// collection and animation behaviour, opacity, click-through, capture exclusion, shadow,
// background). Closing only hides it; its owner destroys it. Main thread only.
//
// Subclasses take the keyboard by overriding canBecomeKey(), and see keys through keyDown()
// and performKeyEquivalent().

#include <QColor>
#include <QRegion>
#include <QWidget>

#include <cstdint>

#include "Entities/Common/Geometry.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

class ServerWindow : public QWidget {
 public:
  // A borderless window with an empty frame, not shown.
  explicit ServerWindow(WindowServer& server);
  ~ServerWindow() override;

  // The window's number in the server's window list.
  std::uint32_t windowNumber() const { return number_; }
  // The server it shows on; gone only when the server was destroyed first.
  WindowServer* server() const { return server_; }

  // What the platform's own windows share: a black background, no shadow, no animation, and the
  // given level, collection behaviour, opacity and click-through.
  void configure(std::int32_t level, std::uint32_t collectionBehavior, bool opaque, bool ignoresMouseEvents);

  std::int32_t level() const { return level_; }
  void setLevel(std::int32_t level);
  std::uint32_t collectionBehavior() const { return collectionBehavior_; }
  void setCollectionBehavior(std::uint32_t behavior) { collectionBehavior_ = behavior; }
  std::int32_t animationBehavior() const { return animationBehavior_; }
  void setAnimationBehavior(std::int32_t behavior) { animationBehavior_ = behavior; }

  // The opacity of the whole window. Where the server blends no opacity (no compositing
  // manager), the window stays opaque and is shaped to that share of its rows, spread evenly;
  // one that would show no row is not mapped.
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha);
  // The rows of a width × height window that show for an opacity `share`, spread evenly.
  static QRegion screenedRows(int width, int height, double share);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque);
  QColor backgroundColor() const { return background_; }
  void setBackgroundColor(const QColor& color);
  bool hasShadow() const { return shadow_; }
  void setHasShadow(bool shadow);
  bool ignoresMouseEvents() const { return ignoresMouse_; }
  void setIgnoresMouseEvents(bool ignores);
  WindowSharing sharingType() const { return sharing_; }
  void setSharingType(WindowSharing sharing) { sharing_ = sharing; }
  bool isExcludedFromCapture() const { return sharing_ == WindowSharing::none; }

  // The frame in global points; `display` repaints at once.
  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame, bool display);
  // Whether the real window is kept inside the real screen it is shown on, wherever the desk
  // places its frame (off by default: the window lies exactly at its frame).
  void setKeptOnRealScreen(bool kept);

  // Shows the window in front of the others of its level, whether or not the application is
  // active.
  void orderFrontRegardless();
  // Makes it the key window (when it can become key) and orders it front.
  void makeKeyAndOrderFront();
  // Hides it; the window stays usable.
  void closeWindow();
  bool isOnScreen() const { return onScreen_; }
  bool isKeyWindow() const { return server_ && server_->keyWindow() == this; }
  // The stamp of its last ordering to the front (higher is more recent).
  std::uint64_t orderStamp() const { return order_; }

  // Borderless windows cannot take the keyboard unless a subclass says so.
  virtual bool canBecomeKey() const { return false; }
  // A key press that reaches the window.
  virtual void keyDown(const KeyPress& /*press*/) {}
  // A key equivalent offered to the key window before the menus; true when handled.
  virtual bool performKeyEquivalent(const KeyPress& /*press*/) { return false; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class WindowServer;
  void updateFlags();
  bool blendsOpacity() const;
  void updateScreenedMask();
  bool isBlank() const;
  void showUnlessBlank();

  WindowServer* server_;
  std::int32_t level_ = 0;
  std::uint32_t collectionBehavior_ = 0;
  std::int32_t animationBehavior_ = AnimationBehavior::automatic;
  double alpha_ = 1;
  bool opaque_ = true;
  QColor background_ = Qt::white;
  bool shadow_ = true;
  bool ignoresMouse_ = false;
  bool keptOnRealScreen_ = false;
  bool screened_ = false;  // shaped to a share of its rows in place of an opacity
  WindowSharing sharing_ = WindowSharing::readOnly;
  Rect frame_;
  bool onScreen_ = false;
  std::uint64_t order_ = 0;
  std::uint32_t number_ = 0;
};

}  // namespace tarnivox
