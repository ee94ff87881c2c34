#pragma once
// What the editor of the «Пульт» works out without widgets: the gallery's groups, the list the
// preview shows, whether "Сбросить" has anything to do, where a drop would land and what a drop
// or a click on a tile changes. Every change is a function over the full stored list, so
// widgets the preview does not show stay in it.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QPointF>
#include <QString>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Panel/PanelLayout.hpp"

namespace tarnivox {

class SettingsStore;
class SystemColorModel;

namespace PanelEditorContent {

struct Group {
  QString title;
  std::vector<PanelWidget> widgets;
  friend bool operator==(const Group&, const Group&) = default;
};
// The gallery: each group with the widgets this machine can show; a group left empty is left out.
std::vector<Group> groups(const SystemColorModel* systemColor);

// The stored list without the colour tiles this machine lacks. Unlike the panel itself, the
// editor never adds the studio or grayscale because they are on.
PanelLayout shownLayout(const SettingsStore& defaults, const SystemColorModel* systemColor);
// "Сбросить" is enabled unless the stored list is the standard one, in its order.
bool canReset(const PanelLayout& stored);

// Where a drop would go: none outside the drop area; inside it, the widget before which the
// dragged one would be placed, none for the end of the list.
using Insertion = std::optional<std::optional<PanelWidget>>;
Insertion insertion(const PanelLayout& shown, Point location, const Rect& dropArea,
                    const std::map<PanelWidget, Rect>& frames);

using Change = std::function<void(PanelLayout&)>;
// What a drag ending at `insertion` changes: a placed widget dropped outside the preview leaves
// the panel, a gallery tile dropped outside changes nothing, anything dropped inside is placed
// before its target (moving a placed widget, adding a new one).
std::optional<Change> drop(PanelWidget widget, bool fromPanel, const Insertion& insertion);
// A click on a gallery tile: a placed widget leaves the panel, another one joins it at the end.
Change click(PanelWidget widget, const PanelLayout& stored);

// Where a placed widget's remove button sits, from the block's top-leading corner.
QPointF removeOffset(PanelWidget widget);

}  // namespace PanelEditorContent

}  // namespace tarnivox
