/*
 * Holds the editor's rules as functions that read their arguments and keep no state. Changes are
 * returned as functions instead of being applied, so the caller decides which layout they run on
 * and when it is saved.
 */
#include "Screens/MainWindow/PanelEditor/PanelEditorContent.hpp"

#include "Features/SystemColor/SystemColorModel.hpp"
#include "Screens/ControlPanel/ControlPanelContent.hpp"

namespace tarnivox::PanelEditorContent {

std::vector<Group> groups(const SystemColorModel* systemColor) {
  using W = PanelWidget;
  const std::vector<Group> all{
      {QStringLiteral("Экраны"), {W::displays, W::desk, W::virtualScreens, W::studio}},
      {QStringLiteral("Цвет"), {W::nightShift, W::trueTone, W::grayscale}},
      {QStringLiteral("Пресеты"), {W::presets}},
  };
  std::vector<Group> shown;
  // Only compact widgets depend on the machine; with a null systemColor all of them are dropped,
  // and a group of nothing else goes with them.
  for (const auto& group : all) {
    Group kept{group.title, {}};
    for (const auto widget : group.widgets)
      if (!isCompact(widget) || (systemColor && systemColor->has(widget))) kept.widgets.push_back(widget);
    if (!kept.widgets.empty()) shown.push_back(std::move(kept));
  }
  return shown;
}

PanelLayout shownLayout(const SettingsStore& defaults, const SystemColorModel* systemColor) {
  return ControlPanelContent::available(ControlPanelContent::storedLayout(defaults), systemColor);
}

bool canReset(const PanelLayout& stored) { return stored != PanelLayout::standard; }

Insertion insertion(const PanelLayout& shown, Point location, const Rect& dropArea,
                    const std::map<PanelWidget, Rect>& frames) {
  if (!dropArea.contains(location)) return std::nullopt;
  return shown.insertion(location, frames);
}

std::optional<Change> drop(PanelWidget widget, bool fromPanel, const Insertion& insertion) {
  // The outer optional tells outside from inside. An inner one that is empty still counts as
  // inside and is handed to place() as the end of the list.
  if (!insertion) {
    if (!fromPanel) return std::nullopt;
    return Change([widget](PanelLayout& layout) { layout.remove(widget); });
  }
  return Change([widget, before = *insertion](PanelLayout& layout) { layout.place(widget, before); });
}

// The choice between removing and adding is made now, from `stored`; the returned function does
// not check again, so it should be applied to that same list.
Change click(PanelWidget widget, const PanelLayout& stored) {
  if (stored.contains(widget)) return [widget](PanelLayout& layout) { layout.remove(widget); };
  return [widget](PanelLayout& layout) { layout.place(widget, std::nullopt); };
}

QPointF removeOffset(PanelWidget widget) {
  switch (widget) {
    case PanelWidget::presets:
    case PanelWidget::desk:
      return {-20, -7};
    case PanelWidget::nightShift:
    case PanelWidget::trueTone:
    case PanelWidget::grayscale:
      return {-10, -10};
    case PanelWidget::displays:
    case PanelWidget::virtualScreens:
    case PanelWidget::studio:
      break;
  }
  return {-7, -7};
}

}  // namespace tarnivox::PanelEditorContent
