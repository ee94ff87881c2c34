/*
 * Changes how Qt's accessibility layer sees chosen widgets. Marking a widget stores a mode and a
 * role as dynamic properties on it and, the first time, installs a factory. When Qt asks for a
 * widget's interface, the factory reads those properties and answers with a childless element,
 * either combined or hidden.
 */
#include "Shared/Controls/AccessibleElement.hpp"

#include <QAccessibleWidget>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace tarnivox {

namespace {

// The widget's choice, kept on it: how the factory answers for it.
constexpr char accessibleModeKey[] = "tarnivoxAccessibleElement";
constexpr char accessibleRoleKey[] = "tarnivoxAccessibleRole";
// The values start at 1 because an unset property reads as 0, which must mean an unmarked widget.
enum AccessibleMode { combinedElement = 1, hiddenElement = 2 };

class CombinedElement : public QAccessibleWidget {
 public:
  CombinedElement(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
  QString text(QAccessible::Text kind) const override {
    // Only the name is built here; a description or other text set on the widget still comes from
    // the base class.
    if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
    QStringList texts;
    // The search goes through nested children too, and the texts are read on each request, so a
    // changed label shows up in the next name.
    for (const QLabel* label : widget()->findChildren<QLabel*>())
      if (!label->text().isEmpty()) texts << label->text();
    return texts.join(QStringLiteral(", "));
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

class HiddenElement : public QAccessibleWidget {
 public:
  explicit HiddenElement(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
  QAccessible::State state() const override {
    auto state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* accessibleElementFor(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  switch (object->property(accessibleModeKey).toInt()) {
    case combinedElement:
      return new CombinedElement(widget, QAccessible::Role(object->property(accessibleRoleKey).toInt()));
    case hiddenElement:
      return new HiddenElement(widget);
    default:
      // Null leaves the widget to Qt's other factories and its default interface.
      return nullptr;
  }
}

void markAccessible(QWidget& widget, AccessibleMode mode, QAccessible::Role role) {
  // The static makes the installation happen once, however many widgets are marked.
  static const bool installed = [] {
    QAccessible::installFactory(accessibleElementFor);
    return true;
  }();
  (void)installed;
  widget.setProperty(accessibleModeKey, int(mode));
  widget.setProperty(accessibleRoleKey, int(role));
}

}  // namespace

void combineForAccessibility(QWidget& widget, QAccessible::Role role) { markAccessible(widget, combinedElement, role); }

void hideFromAccessibility(QWidget& widget) { markAccessible(widget, hiddenElement, QAccessible::Graphic); }

}  // namespace tarnivox
