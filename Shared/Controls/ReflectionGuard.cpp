#include "Shared/Controls/ReflectionGuard.hpp"

#include <QLayout>
#include <QWidget>

namespace tarnivox {

struct ReflectionGuard::State {
  bool running = false;
  bool again = false;
  bool alive = true;
};

ReflectionGuard::ReflectionGuard() : state_(std::make_shared<State>()) {}

// A reflection that ends its own view finds the guard gone and asks for no further pass.
ReflectionGuard::~ReflectionGuard() { state_->alive = false; }

void ReflectionGuard::run(const std::function<void()>& reflect) {
  if (state_->running) {
    state_->again = true;
    return;
  }
  // Held here: the reflection may end the view that owns the guard.
  const auto state = state_;
  struct Running {
    State& state;
    explicit Running(State& s) : state(s) { state.running = true; }
    ~Running() { state.running = false; }
  } running(*state);
  do {
    state->again = false;
    reflect();
  } while (state->alive && state->again);
}

bool ReflectionGuard::isReflecting() const { return state_->running; }

namespace {

bool takeOut(QLayout& layout, const QWidget* widget) {
  for (int i = 0; i < layout.count(); ++i) {
    auto* item = layout.itemAt(i);
    if (item->widget() == widget) {
      delete layout.takeAt(i);
      return true;
    }
    if (auto* inner = item->layout(); inner && takeOut(*inner, widget)) return true;
  }
  return false;
}

// Hidden at once; deleted once control is back in the event loop, or as soon as the view it was
// part of starts to go if that comes first (a window closed before the loop runs again): a widget
// announces that it goes before its children do, so the view's other parts are still whole when
// the retired one goes, and may follow a model it changes as it goes.
void retireTaken(QWidget& widget) {
  widget.hide();
  for (auto* ancestor = widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget())
    QObject::connect(ancestor, &QObject::destroyed, &widget, [retired = &widget] { delete retired; });
  widget.deleteLater();
}

}  // namespace

void retireWidget(QWidget* widget) {
  if (!widget) return;
  if (auto* parent = widget->parentWidget(); parent && parent->layout()) takeOut(*parent->layout(), widget);
  retireTaken(*widget);
}

void retireLayoutItems(QLayout& layout) {
  while (auto* item = layout.takeAt(0)) {
    if (auto* widget = item->widget())
      retireTaken(*widget);
    else if (auto* inner = item->layout())
      retireLayoutItems(*inner);
    delete item;
  }
}

}  // namespace tarnivox
