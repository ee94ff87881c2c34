#pragma once
// The one way a view reflects its models and replaces its parts without pulling a widget from
// under a signal it is still delivering.
//
// A reflection runs inside model signals, and a model can announce a change from inside one:
// a control of the view whose click changed the model, or a part the reflection itself builds
// that refreshes a model while it is made. So:
// - A reflection asked for while one is running does not run inside it: the running one runs
//   once more when it has finished, and reads the models as they are then. Outside a reflection
//   it runs at once, so a view still shows a model's change when the change returns.
// - A part a reflection replaces is retired, not deleted: it is hidden and taken out of its
//   layout at once, and deleted once control is back in the event loop, after every signal it
//   was delivering has returned. It keeps its parent (and the ancestors its code may rely on)
//   until then; a parent that goes first takes it along while the parent is still whole.
// - A view holds no pointer to a retired part while it builds the new one: the pointer is
//   cleared (std::exchange) before the part is retired.

#include <functional>
#include <memory>

class QLayout;
class QWidget;

namespace tarnivox {

class ReflectionGuard {
 public:
  ReflectionGuard();
  ~ReflectionGuard();
  ReflectionGuard(const ReflectionGuard&) = delete;
  ReflectionGuard& operator=(const ReflectionGuard&) = delete;

  // Runs `reflect` now, and again for as long as it was asked for once more while it ran; asked
  // for while a reflection runs, it only asks for that. Nothing runs once the guard is gone.
  void run(const std::function<void()>& reflect);
  bool isReflecting() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Hides `widget`, takes it out of whichever of its parent's layouts holds it, and deletes it
// once control is back in the event loop. Null is ignored.
void retireWidget(QWidget* widget);
// Empties `layout`: retires the widgets of its items (and of the layouts nested in it) and
// deletes the items.
void retireLayoutItems(QLayout& layout);
// Retires every widget of a list and empties it.
template <class Widgets>
void retireWidgets(Widgets& widgets) {
  for (auto* widget : widgets) retireWidget(widget);
  widgets.clear();
}

}  // namespace tarnivox
