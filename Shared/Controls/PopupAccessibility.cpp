/*
 * Installs an accessibility factory that answers for two kinds of object: the application, whose
 * children then include open popups, and widgets marked with a popover name, which become dialogs.
 * Marking is just a dynamic property on the widget; the factory looks for it when an element is
 * first requested, so the mark has to be there by then. The dialog names the application as its
 * parent and the application lists the popup's root object, so walking up and down the tree
 * agrees.
 */
#include "Shared/Controls/PopupAccessibility.hpp"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace tarnivox {

namespace {

// Both the mark and the stored name: the factory tests only that the property exists, so a popover
// with an empty name still reads as a dialog.
constexpr char popoverNameKey[] = "tarnivoxPopoverName";

// The application with its open popups among its windows.
class ApplicationWithPopups : public QAccessibleApplication {
 public:
  int childCount() const override { return int(windows().size()); }
  QAccessibleInterface* child(int index) const override {
    const auto listed = windows();
    return index >= 0 && index < listed.size() ? QAccessible::queryAccessibleInterface(listed[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? int(windows().indexOf(child->object())) : -1;
  }

 private:
  // The windows as Qt lists them, hidden ones too, then the popups that are open.
  static QObjectList windows() {
    // Rebuilt on every call, with count, child and index all using this one order. An index is
    // therefore good only until a window or popup opens or closes.
    QObjectList windows;
    QObjectList popups;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->type() == Qt::Desktop) continue;
      const bool popup = window->type() == Qt::Popup;
      if (popup && !window->isVisible()) continue;
      if (QAccessibleInterface* root = window->accessibleRoot(); root && root->object())
        (popup ? popups : windows).append(root->object());
    }
    // Popups go last so that opening one does not shift the indices of the ordinary windows.
    return windows + popups;
  }
};

class PopoverAccessible : public QAccessibleWidget {
 public:
  explicit PopoverAccessible(QWidget* popup) : QAccessibleWidget(popup, QAccessible::Dialog) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return widget()->property(popoverNameKey).toString();
    return QAccessibleWidget::text(kind);
  }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

// Returning null leaves the object to Qt's other factories and defaults, so ordinary widgets keep
// their usual elements.
QAccessibleInterface* popupAccessible(const QString&, QObject* object) {
  if (object && object == qApp) return new ApplicationWithPopups;
  if (object && object->isWidgetType() && object->property(popoverNameKey).isValid())
    return new PopoverAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

// The static initialiser runs once, so the start-up call and every later popover share one
// installed factory.
void installOnce() {
  static const bool installed = [] {
    QAccessible::installFactory(popupAccessible);
    return true;
  }();
  (void)installed;
}

}  // namespace

void listPopupsForAccessibility() { installOnce(); }

void presentAsPopover(QWidget& popup, const QString& name) {
  installOnce();
  popup.setProperty(popoverNameKey, name);
}

}  // namespace tarnivox
