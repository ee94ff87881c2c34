#pragma once
// The black window of one blacked-out display: opaque, above everything at level 1001, able to
// take the keyboard, with a hint line in its middle that shows for 3 s and fades over 1 s.
// Any key that reaches it, and any key equivalent while it is key, calls `onKey` (after the key
// event, on the main thread). Main thread only.

#include <QLabel>

#include <functional>

#include "Entities/Services/Time/Clock.hpp"
#include "System/WindowServer/ServerWindow.hpp"

class QGraphicsOpacityEffect;

namespace tarnivox {

class BlackoutWindow : public ServerWindow {
 public:
  static constexpr std::int32_t windowLevel = 1001;
  static constexpr std::uint32_t windowCollectionBehavior = 337;
  static constexpr Duration hintDuration = std::chrono::seconds(3);
  static constexpr Duration fadeDuration = std::chrono::seconds(1);
  static constexpr Duration fadeStep = std::chrono::milliseconds(50);

  BlackoutWindow(WindowServer& server, Clock& clock, std::function<void()> onKey);

  bool canBecomeKey() const override { return true; }
  void keyDown(const KeyPress& press) override;
  bool performKeyEquivalent(const KeyPress& press) override;

  // Shows the hint at once and fades it out after `hintDuration`.
  void showHint();
  const QLabel& hint() const { return *hint_; }
  double hintAlpha() const;

 private:
  void fade();
  void setHintAlpha(double alpha);
  void reportKey();

  Clock& clock_;
  std::function<void()> onKey_;
  QLabel* hint_;
  QGraphicsOpacityEffect* hintOpacity_;
  Instant fadeStart_{};
  Timer hintTimer_;
  Timer keyTimer_;
};

}  // namespace tarnivox
