/*
 * Keeps the ordered list of control-panel widgets, reads and writes it as text, and edits it by
 * drag or by offset. Without stored text the list is built once from older flags. A drop runs in
 * two steps: `insertion()` turns the pointer into the widget to go before, and `place()` takes
 * that answer. The constructor, `place()` and `move()` keep a widget from appearing twice, while
 * the constructor taking a vector accepts it unchecked.
 */
#include "Entities/Panel/PanelLayout.hpp"

#include <algorithm>

namespace tarnivox {

const PanelLayout PanelLayout::standard{std::vector<PanelWidget>{
    PanelWidget::presets, PanelWidget::desk, PanelWidget::displays, PanelWidget::nightShift, PanelWidget::trueTone,
    PanelWidget::virtualScreens, PanelWidget::studio}};

PanelLayout::PanelLayout(const std::optional<std::string>& stored, const LegacyLookup& legacy) {
  if (stored) {
    std::string_view rest = *stored;
    while (true) {
      const auto comma = rest.find(',');
      const auto piece = rest.substr(0, comma);
      // Unknown names and repeats are skipped, so "desk,foo,desk" yields desk alone. A stored
      // string is final: even if no name is recognised, the older flags are not consulted.
      if (const auto widget = panelWidgetFromRawValue(piece); widget && !contains(*widget)) widgets_.push_back(*widget);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return;
  }
  // A flag that was never written counts as shown; only grayscale below must have been switched on
  // explicitly.
  const auto shown = [&](std::string_view key) { return legacy(key).value_or(true); };
  const bool systemColor = shown("panelShowsSystemColor");
  if (shown("panelShowsPresets")) widgets_.push_back(PanelWidget::presets);
  if (shown("panelShowsDesk")) widgets_.push_back(PanelWidget::desk);
  if (shown("panelShowsDisplays")) widgets_.push_back(PanelWidget::displays);
  if (systemColor) {
    widgets_.push_back(PanelWidget::nightShift);
    widgets_.push_back(PanelWidget::trueTone);
    if (legacy("grayscaleInPanel").value_or(false)) widgets_.push_back(PanelWidget::grayscale);
  }
  if (shown("panelShowsVirtualScreens")) widgets_.push_back(PanelWidget::virtualScreens);
  if (shown("panelShowsStudio")) widgets_.push_back(PanelWidget::studio);
}

std::string PanelLayout::stored() const {
  std::string out;
  for (const auto widget : widgets_) {
    if (!out.empty()) out += ',';
    out += rawValue(widget);
  }
  return out;
}

std::vector<std::vector<PanelWidget>> PanelLayout::rows() const {
  std::vector<std::vector<PanelWidget>> out;
  for (const auto widget : widgets_) {
    if (widget == PanelWidget::presets) continue;
    // Rows are never empty, so `front()` is valid, and one compact widget at the front means the
    // whole row is compact. Presets is skipped before this test and so does not split a run:
    // nightShift, presets, trueTone still share a row.
    if (isCompact(widget) && !out.empty() && isCompact(out.back().front())) {
      out.back().push_back(widget);
    } else {
      out.push_back({widget});
    }
  }
  return out;
}

bool PanelLayout::contains(PanelWidget widget) const {
  return std::find(widgets_.begin(), widgets_.end(), widget) != widgets_.end();
}

std::optional<PanelWidget> PanelLayout::insertion(Point point, const std::map<PanelWidget, Rect>& frames) const {
  for (const auto& row : rows()) {
    for (const auto widget : row) {
      const auto it = frames.find(widget);
      if (it == frames.end()) continue;
      const Rect& frame = it->second;
      if (point.y < frame.minY()) return widget;
      // Compact tiles sit side by side, so the horizontal middle decides. A point right of the
      // last tile's middle matches none of them and goes on to the next row.
      if (isCompact(widget)) {
        if (point.y <= frame.maxY() && point.x < frame.midX()) return widget;
      } else if (point.y < frame.midY()) {
        return widget;
      }
    }
  }
  return std::nullopt;
}

void PanelLayout::place(PanelWidget widget, std::optional<PanelWidget> before) {
  // Without this check the widget would be removed first, not be found as its own target, and land
  // at the end.
  if (before && *before == widget) return;
  remove(widget);
  if (before) {
    const auto it = std::find(widgets_.begin(), widgets_.end(), *before);
    if (it != widgets_.end()) {
      widgets_.insert(it, widget);
      return;
    }
  }
  widgets_.push_back(widget);
}

void PanelLayout::remove(PanelWidget widget) {
  widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), widget), widgets_.end());
}

void PanelLayout::move(PanelWidget widget, int offset) {
  const auto it = std::find(widgets_.begin(), widgets_.end(), widget);
  if (it == widgets_.end()) return;
  const auto index = static_cast<long>(it - widgets_.begin());
  widgets_.erase(it);
  // The offset counts from the old index in the list already shortened by one: moving the first of
  // three by 1 makes it second, and by 5 clamps to 2, the end.
  const long target = std::clamp(index + static_cast<long>(offset), 0L, static_cast<long>(widgets_.size()));
  widgets_.insert(widgets_.begin() + target, widget);
}

}  // namespace tarnivox
