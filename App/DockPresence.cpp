#include "App/DockPresence.hpp"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "Features/MainWindow/MainWindowRouter.hpp"

namespace tarnivox {

namespace {

QWidget* mainWindow() {
  for (auto* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String(MainWindowRouter::windowID.data(), MainWindowRouter::windowID.size()))
      return widget;
  return nullptr;
}

}  // namespace

DockPresence::DockPresence(SettingsStore& defaults, Clock& clock, WindowServer& server, QObject* parent)
    : DockIconSetting(parent), defaults_(defaults), clock_(clock), server_(server) {
  if (const auto stored = defaults_.value(defaultsKey))
    if (const auto text = stored->asString())
      if (const auto mode = dockIconModeFromRawValue(*text)) mode_ = *mode;
  QApplication::instance()->installEventFilter(this);
  QMetaObject::invokeMethod(this, &DockPresence::update, Qt::QueuedConnection);
}

DockPresence::~DockPresence() = default;

void DockPresence::setMode(DockIconMode mode) {
  const bool changed = mode != mode_;
  mode_ = mode;
  if (changed) emit modeChanged();
  defaults_.setValue(defaultsKey, PropertyValue(std::string(rawValue(mode))));
  update();
}

bool DockPresence::hasOpenWindow() const {
  for (auto* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String(MainWindowRouter::windowID.data(), MainWindowRouter::windowID.size()) &&
        (widget->isVisible() || widget->isMinimized()))
      return true;
  return false;
}

bool DockPresence::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::Close:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      // A window's notice: decided again once the window has finished changing.
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        QMetaObject::invokeMethod(this, &DockPresence::update, Qt::QueuedConnection);
      break;
    default: break;
  }
  return false;
}

void DockPresence::update() {
  if (showsIcon(mode_, hasOpenWindow())) {
    pendingHide_.reset();
    apply(ActivationPolicy::regular);
  } else {
    scheduleHide();
  }
}

void DockPresence::scheduleHide() {
  if (pendingHide_) return;  // neither restarted nor doubled
  pendingHide_ = clock_.schedule(hideDelay, [this] {
    auto self = std::move(pendingHide_);  // the timer goes with this action
    if (!showsIcon(mode_, hasOpenWindow())) apply(ActivationPolicy::accessory);
  });
}

void DockPresence::apply(ActivationPolicy policy) {
  if (server_.activationPolicy() == policy) return;
  log_.info("Activation policy → {}", policy == ActivationPolicy::regular ? "regular" : "accessory");
  server_.setActivationPolicy(policy);
  if (policy != ActivationPolicy::regular) return;
  // Activating brings the application forward with its main window. A main window that is the
  // active window already (the one just opened, the usual reason for this policy) is forward:
  // raised and activated again it would look the same, and on X11 each activation waits for a
  // round trip to the server, which is still taking the window's first frame.
  server_.activateApplication();
  if (auto* window = mainWindow(); window && window->isVisible() && !window->isActiveWindow()) {
    window->raise();
    window->activateWindow();
  }
}

}  // namespace tarnivox
