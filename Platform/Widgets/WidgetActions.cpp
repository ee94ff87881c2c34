/*
 * Turns a widget intent into its plan and awaits the hook for that kind of plan, run for a command
 * and step for a brightness step.
 */
#include "Platform/Widgets/WidgetActions.hpp"

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

void WidgetActions::logOutsideApp() {
  static Logger log{"Widgets"};
  log.error("Widget intent ran outside the app; nothing done");
}

QCoro::Task<void> WidgetActions::perform(WidgetIntent intent) {
  // The plan lives in the coroutine's frame, so the pointers taken into it stay valid across the
  // awaits.
  const auto plan = intent.plan();
  if (const auto* command = std::get_if<AppCommand>(&plan)) {
    // The hook is kept in this frame while its task runs.
    const auto hook = run;
    if (!hook) {
      logOutsideApp();
      co_return;
    }
    co_await hook(*command);
  } else if (const auto* request = std::get_if<WidgetIntent::Step>(&plan)) {
    const auto hook = step;
    if (!hook) {
      logOutsideApp();
      co_return;
    }
    co_await hook(request->display, request->up);
  }
}

}  // namespace tarnivox
