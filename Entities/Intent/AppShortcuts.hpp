#pragma once
// The actions offered without any set-up by the user, with their phrases, short titles and
// symbols, and the Focus filter that runs the Focus rules. Both are evaluated on demand.

#include <string>
#include <string_view>
#include <vector>

namespace tarnivox {

struct AppShortcut {
  std::string_view action;  // an IntentAction type name
  // Spoken phrases with the application's name filled in; the preset phrases once per preset.
  std::vector<std::string> phrases;
  std::string_view shortTitle;
  std::string_view symbol;
  friend bool operator==(const AppShortcut&, const AppShortcut&) = default;
};

struct TarnivoxShortcuts {
  static constexpr std::string_view applicationName = "Tarnivox";
  // The four shortcuts, in order; `presetNames` fill the phrases of the first.
  static std::vector<AppShortcut> appShortcuts(const std::vector<std::string>& presetNames);
};

// The Focus filter: whether a Focus runs the rules whose trigger is a Focus change.
struct FocusRulesFilter {
  static constexpr std::string_view title = "Правила Tarnivox";
  static constexpr std::string_view parameterTitle = "Запускать правила";
  bool runsRules = false;
  // What a Focus shows for the filter.
  std::string_view displayTitle() const {
    return runsRules ? "Запускает правила «Не беспокоить»" : "Правила «Не беспокоить» не запускает";
  }
  // The filter proposed for any Focus.
  static std::vector<FocusRulesFilter> suggested() { return {FocusRulesFilter{true}}; }
};

}  // namespace tarnivox
