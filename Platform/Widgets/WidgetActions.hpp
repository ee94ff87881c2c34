#pragma once
// Where the widgets' actions meet the application: two hooks that only the widget bridge fills
// in, once, when it is created. Performed where the hooks are empty (before the bridge exists, or
// in the widgets program), an action logs that it ran outside the application and does nothing.

#include <functional>
#include <string>

#include <QCoroTask>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Intent/WidgetIntent.hpp"

namespace tarnivox {

struct WidgetActions {
  // Runs a command in the application; fails with the executor's failure.
  static inline std::function<QCoro::Task<void>(AppCommand)> run;
  // Steps one display's brightness (hardware key, brighter); never fails.
  static inline std::function<QCoro::Task<void>(std::string, bool)> step;

  static void logOutsideApp();
  // Performs a widget action through the hooks. Throws what the `run` hook throws.
  static QCoro::Task<void> perform(WidgetIntent intent);
};

}  // namespace tarnivox
