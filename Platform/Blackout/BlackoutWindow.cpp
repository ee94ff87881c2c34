/*
 * Builds a window with a centred hint whose opacity is driven by timers, and turns key input into
 * a deferred call of the given callback. keyDown and performKeyEquivalent both end in reportKey.
 * showHint starts a chain in which one timer slot, hintTimer_, holds first the waiting time and
 * then each fade step, until fade finds the time used up and empties it.
 */
#include "Platform/Blackout/BlackoutWindow.hpp"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnivox {

BlackoutWindow::BlackoutWindow(WindowServer& server, Clock& clock, std::function<void()> onKey)
    : ServerWindow(server), clock_(clock), onKey_(std::move(onKey)) {
  configure(windowLevel, windowCollectionBehavior, true, false);

  hint_ = new QLabel(QCoreApplication::translate("BlackoutWindow", "Экран погашен. Чтобы вернуть, нажмите любую клавишу"),
                     this);
  QFont font = hint_->font();
  font.setPointSizeF(15);
  hint_->setFont(font);
  QPalette palette = hint_->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.6f));
  hint_->setPalette(palette);
  hintOpacity_ = new QGraphicsOpacityEffect(hint_);
  hint_->setGraphicsEffect(hintOpacity_);
  setHintAlpha(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(hint_, 0, Qt::AlignCenter);
}

void BlackoutWindow::keyDown(const KeyPress& /*press*/) { reportKey(); }

bool BlackoutWindow::performKeyEquivalent(const KeyPress& /*press*/) {
  // Without the keyboard the key equivalent is reported as not handled, and no callback is
  // scheduled.
  if (!isKeyWindow()) return false;
  reportKey();
  return true;
}

void BlackoutWindow::reportKey() {
  // After the key event, and from a copy: the holder may destroy this window in answer.
  keyTimer_ = clock_.schedule(Duration::zero(), [this] {
    if (const auto onKey = onKey_) onKey();
  });
}

void BlackoutWindow::showHint() {
  setHintAlpha(1);
  // The start of the fade is read when this timer fires, not when it is set, so a late timer does
  // not cut the fade short.
  hintTimer_ = clock_.schedule(hintDuration, [this] {
    fadeStart_ = clock_.monotonicNow();
    fade();
  });
}

void BlackoutWindow::fade() {
  const auto elapsed = clock_.monotonicNow() - fadeStart_;
  // Progress comes from the clock, not from a count of steps, so late ticks do not lengthen the
  // fade: 250 ms after the start, done is 0.25 and the opacity 0.75.
  const double done = std::clamp(std::chrono::duration<double>(elapsed) / fadeDuration, 0.0, 1.0);
  setHintAlpha(1 - done);
  if (done < 1)
    hintTimer_ = clock_.schedule(fadeStep, [this] { fade(); });
  else
    hintTimer_.reset();
}

double BlackoutWindow::hintAlpha() const { return hintOpacity_->opacity(); }

void BlackoutWindow::setHintAlpha(double alpha) { hintOpacity_->setOpacity(alpha); }

}  // namespace tarnivox
