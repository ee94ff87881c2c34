#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Panel/PanelWidget.hpp"

namespace tarnivox {

// The user's ordered choice of control-panel widgets, stored as one comma-separated string.
class PanelLayout {
 public:
  static constexpr std::string_view defaultsKey = "panelWidgets";
  static const PanelLayout standard;

  // Looks an older per-widget flag up: nothing when it was never written.
  using LegacyLookup = std::function<std::optional<bool>(std::string_view key)>;

  PanelLayout() = default;
  explicit PanelLayout(std::vector<PanelWidget> widgets) : widgets_(std::move(widgets)) {}
  // From the stored string, or (when there is none) from the older flags.
  PanelLayout(const std::optional<std::string>& stored, const LegacyLookup& legacy);

  const std::vector<PanelWidget>& widgets() const { return widgets_; }
  std::string stored() const;
  // Runs of compact widgets share a row; every other widget is a row of its own; presets is
  // shown apart, in no row.
  std::vector<std::vector<PanelWidget>> rows() const;
  bool contains(PanelWidget widget) const;
  // The widget before which a drop at `point` goes; nothing for the end. y grows downward.
  std::optional<PanelWidget> insertion(Point point, const std::map<PanelWidget, Rect>& frames) const;

  void place(PanelWidget widget, std::optional<PanelWidget> before);
  void remove(PanelWidget widget);
  void move(PanelWidget widget, int offset);

  friend bool operator==(const PanelLayout&, const PanelLayout&) = default;

 private:
  std::vector<PanelWidget> widgets_;
};

}  // namespace tarnivox
