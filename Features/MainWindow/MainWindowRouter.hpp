#pragma once
// Which section the main window shows, shared by its pages, the command executor and the
// status-item menu; and the hook a page calls to bring the main window up.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <QObject>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// A destination of the main window: one display's page, or one of the pages without a payload
// (`virtualScreens` is the virtual-screens page). Two sections are equal when their cases are and,
// for displays, their ids.
class MainSection {
 public:
  enum class Case { display, desk, presets, rules, links, hotkeys, virtualScreens, studio, general, console, panel };

  constexpr MainSection(Case value) : case_(value) {}  // NOLINT: a case reads as its section
  static constexpr MainSection display(DisplayID id) { return MainSection(Case::display, id); }

  static const MainSection desk;
  static const MainSection presets;
  static const MainSection rules;
  static const MainSection links;
  static const MainSection hotkeys;
  static const MainSection virtualScreens;
  static const MainSection studio;
  static const MainSection general;
  static const MainSection console;
  static const MainSection panel;

  constexpr Case kind() const { return case_; }
  // The display of a `display` section; absent for every other case.
  constexpr std::optional<DisplayID> displayID() const {
    return case_ == Case::display ? std::optional<DisplayID>(display_) : std::nullopt;
  }

  friend constexpr bool operator==(const MainSection&, const MainSection&) = default;

 private:
  constexpr MainSection(Case value, DisplayID id) : case_(value), display_(id) {}
  Case case_;
  DisplayID display_ = 0;  // 0 for every case but `display`
};

inline constexpr MainSection MainSection::desk{Case::desk};
inline constexpr MainSection MainSection::presets{Case::presets};
inline constexpr MainSection MainSection::rules{Case::rules};
inline constexpr MainSection MainSection::links{Case::links};
inline constexpr MainSection MainSection::hotkeys{Case::hotkeys};
inline constexpr MainSection MainSection::virtualScreens{Case::virtualScreens};
inline constexpr MainSection MainSection::studio{Case::studio};
inline constexpr MainSection MainSection::general{Case::general};
inline constexpr MainSection MainSection::console{Case::console};
inline constexpr MainSection MainSection::panel{Case::panel};

class MainWindowRouter : public QObject {
  Q_OBJECT

 public:
  // The identifier of the main window.
  static constexpr std::string_view windowID = "main";

  // How a view brings a window up without the router's hook: activate the application, then
  // open the window with the given identifier.
  struct OpenWindow {
    std::function<void()> activate;
    std::function<void(std::string_view)> open;
  };

  explicit MainWindowRouter(QObject* parent = nullptr) : QObject(parent) {}

  std::optional<MainSection> section() const { return section_; }
  // Notifies only when the section really changes.
  void setSection(std::optional<MainSection> section);

  // Writes the section, then brings the main window forward: through `open` when it is set (and
  // nothing else), otherwise by activating the application and opening the window "main".
  void show(MainSection section, const OpenWindow& openWindow);

  // Called when a page asks for the main window; set by the composition root.
  std::function<void()> open;

 signals:
  void sectionChanged();

 private:
  std::optional<MainSection> section_;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::MainSection> {
  std::size_t operator()(const tarnivox::MainSection& section) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t(section.kind()) << 32) | section.displayID().value_or(0));
  }
};
