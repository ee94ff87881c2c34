#pragma once
// What the main window's sidebar lists, worked out from the models: the desk, a row per listed
// display with its summary, the settings and the features, and the footer lines. The sidebar
// widget only draws these rows; tests read them as they are.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>

#include "Entities/Display/Display.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"

namespace tarnivox {

class ArrangementModel;
class BrightnessModel;
class DisplayListModel;
class HiDPIModel;
class PresetsModel;

// The models the sidebar reads. HiDPI may be absent; `isStudioTile` names the displays a
// running studio has made (none without a studio).
struct MainWindowSources {
  const DisplayListModel& displayList;
  const BrightnessModel& brightness;
  const ArrangementModel& arrangement;
  const PresetsModel& presets;
  const HiDPIModel* hiDPI = nullptr;
  std::function<bool(DisplayID)> isStudioTile;
};

struct SidebarRow {
  enum class Kind { row, groupTitle };
  Kind kind = Kind::row;
  QString title;
  QString summary;     // the second line of a display row; empty for the others
  std::string symbol;  // empty for group titles
  QColor tint;
  std::optional<MainSection> section;  // absent for group titles
  std::optional<int> badge;            // a count above 0

  friend bool operator==(const SidebarRow&, const SidebarRow&) = default;
};

namespace MainWindowSidebarContent {

// The online displays the window lists, in the list's order: backing displays of HiDPI and the
// studio's tiles are left out.
std::vector<Display> listedDisplays(const MainWindowSources& sources);

// "Основной · 1512×982 · 120 Гц · 75 %", each part only where it applies; with HiDPI on, the
// size and rate are those of the backing, which the desktop has.
QString summary(const Display& display, std::size_t listedCount, const MainWindowSources& sources);
std::string symbol(const Display& display, const ArrangementModel& arrangement);

std::vector<SidebarRow> rows(const MainWindowSources& sources, bool experimental);
// The count of listed displays in Russian plural forms, then the active preset's name if any.
QStringList footer(const MainWindowSources& sources);
QString displayCount(std::size_t count);

// What the detail column shows for the shown section while its page is not built: a title and
// a symbol. A display that is not listed reads "Экран отключён".
struct DetailPage {
  QString title;
  std::string symbol;
  friend bool operator==(const DetailPage&, const DetailPage&) = default;
};
DetailPage detailPage(std::optional<MainSection> shown, const MainWindowSources& sources);

// The section the sidebar highlights and the detail column shows: the router's, except that the
// integrations are no destination while the experimental features are off.
std::optional<MainSection> shownSection(std::optional<MainSection> routed, bool experimental);

}  // namespace MainWindowSidebarContent

}  // namespace tarnivox
