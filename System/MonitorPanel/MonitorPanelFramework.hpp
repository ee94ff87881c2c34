#pragma once
// The private display-panel framework of the simulated desk: per display its reference presets
// and orientation. Reached like a class library opened at run time: the framework, its manager
// class and every selector can be missing ("MPDisplayMgr", "MPDisplayMgr.displayWithID:",
// "MPDisplay.setOrientation:" in the desk's missing list; a preset's own "lacks" list).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class MonitorPanelPreset {
 public:
  MonitorPanelPreset(DisplayID display, Desk::Preset preset) : display_(display), preset_(std::move(preset)) {}
  bool answers(const std::string& selector) const { return !preset_.lacks.contains(selector); }
  std::uint64_t presetIndex() const { return static_cast<std::uint64_t>(preset_.index); }
  const std::optional<std::string>& presetName() const { return preset_.name; }
  bool isValid() const { return preset_.valid; }

 private:
  friend class MonitorPanelDisplay;
  DisplayID display_;
  Desk::Preset preset_;
};

class MonitorPanelDisplay {
 public:
  MonitorPanelDisplay(DeskState& desk, DisplayID display) : desk_(&desk), display_(display) {}
  bool answers(const std::string& selector) const;

  bool hasPresets() const;
  std::optional<std::vector<MonitorPanelPreset>> presets() const;
  std::optional<MonitorPanelPreset> activePreset() const;
  bool setActivePreset(const MonitorPanelPreset& preset);
  bool canChangeOrientation() const;
  std::int32_t orientation() const;
  void setOrientation(std::int32_t degrees);

 private:
  DeskState* desk_;
  DisplayID display_;
};

class MonitorPanelFramework {
 public:
  static constexpr std::string_view frameworkName = "MonitorPanel";
  static constexpr std::string_view managerClassName = "MPDisplayMgr";

  static std::optional<MonitorPanelFramework> open(DeskState& desk);
  // The manager class by name: present, and whether its instances answer a selector.
  bool hasClass(const std::string& name) const;
  bool managerAnswers(const std::string& selector) const;
  // A new manager instance asked for one display; nothing for a display it does not know.
  std::optional<MonitorPanelDisplay> displayWithID(DisplayID display) const;
  // How many manager instances have been made (tests).
  static std::size_t managersMade();

 private:
  explicit MonitorPanelFramework(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

}  // namespace tarnivox
