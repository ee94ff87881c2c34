#pragma once
// Whether a widget can be seen: shown, in a window that is neither minimised nor left without
// anything of it on the screen (not yet or no longer mapped, or fully covered where the
// platform tells). Endless animations follow it, so that nothing ticks for a picture nobody can
// see. A widget drawn offscreen (WA_DontShowOnScreen, as renders and view tests draw) counts as
// seen once shown.
//
//   presence_ = new ScreenPresence(*this, [this] { reconsider(); });
//   ... if (presence_->isSeen()) start the loop, else stop it

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace tarnivox {

class ScreenPresence : public QObject {
  Q_OBJECT

 public:
  // `changed` runs whenever the answer changes; never while this is being made. Owned by
  // `owner`, else by the host.
  ScreenPresence(QWidget& host, std::function<void()> changed, QObject* owner = nullptr);

  bool isSeen() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Watches the window the host is in now, which may be another after a reparenting.
  void follow();

  QWidget& host_;
  std::function<void()> changed_;
  QPointer<QWidget> top_;
  QPointer<QWindow> window_;
  bool seen_ = false;
};

}  // namespace tarnivox
