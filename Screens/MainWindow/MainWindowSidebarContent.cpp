/*
 * Turns the current state of the models into plain values: the sidebar's rows, its footer lines
 * and the title and symbol of a detail page. The rows, the footer and the page title all take
 * their displays from the same filter, so they agree on which displays exist. Nothing is kept
 * between calls: each result is a snapshot, and a caller has to ask again after a model changes.
 */
#include "Screens/MainWindow/MainWindowSidebarContent.hpp"

#include <algorithm>

#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Entities/Preset/Preset.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox::MainWindowSidebarContent {

namespace {

using namespace TilePalette;

SidebarRow groupTitle(const QString& title) { return {SidebarRow::Kind::groupTitle, title, {}, {}, {}, {}, {}}; }

SidebarRow row(const QString& title, std::string symbol, const QColor& tint, MainSection section,
               std::optional<int> badge = std::nullopt) {
  // A count of zero or less becomes no badge at all, so an empty preset list shows no "0", while 3
  // passes through as 3.
  if (badge && *badge <= 0) badge.reset();
  return {SidebarRow::Kind::row, title, {}, std::move(symbol), tint, section, badge};
}

}  // namespace

std::vector<Display> listedDisplays(const MainWindowSources& sources) {
  std::vector<Display> listed;
  for (const auto& display : sources.displayList.displays()) {
    // The model pointer may be null and the callback may be empty; calling an empty std::function
    // throws, so each is tested before it is used.
    if (sources.hiDPI && sources.hiDPI->isBacking(display.id())) continue;
    if (sources.isStudioTile && sources.isStudioTile(display.id())) continue;
    listed.push_back(display);
  }
  return listed;
}

QString summary(const Display& display, std::size_t listedCount, const MainWindowSources& sources) {
  QStringList parts;
  // The main display is marked only when there are at least two to tell apart. A display the
  // arrangement has no placement for gets no mark either.
  if (listedCount >= 2) {
    const auto* placement = sources.arrangement.placement(display.id());
    if (placement && placement->isMain) parts << QStringLiteral("Основной");
  }
  // With HiDPI on, the desktop's size is the backing's, as on the display's page.
  const auto backing = sources.hiDPI ? sources.hiDPI->backingDisplay(display.id()) : std::nullopt;
  // The backing is chosen first and its mode read afterwards: a backing without a current mode
  // drops the size and rate, with no fallback to the display's own mode.
  if (const auto& mode = backing ? backing->currentMode() : display.currentMode()) {
    parts << QStringLiteral("%1×%2").arg(mode->width).arg(mode->height);
    // A rate of 0 leaves only the size, as in "1512×982".
    if (mode->refreshRate > 0) parts << hertzText(mode->refreshRate) + QStringLiteral(" Гц");
  }
  if (const auto level = sources.brightness.level(display.id())) parts << percentText(level->value());
  return parts.join(QStringLiteral(" · "));
}

// The order of the tests settles overlaps: a Sidecar display keeps the tablet symbol even if its
// placement is virtual, and a virtual placement wins over built-in.
std::string symbol(const Display& display, const ArrangementModel& arrangement) {
  if (display.isSidecar()) return "ipad.landscape";
  if (const auto* placement = arrangement.placement(display.id()); placement && placement->isVirtual)
    return "rectangle.dashed";
  if (display.isBuiltIn()) return "laptopcomputer";
  return "display";
}

std::vector<SidebarRow> rows(const MainWindowSources& sources, bool experimental) {
  std::vector<SidebarRow> rows;
  rows.push_back(row(QStringLiteral("Стол"), "display.2", tileBlue(), MainSection::desk));
  rows.push_back(groupTitle(QStringLiteral("Экраны")));
  const auto displays = listedDisplays(sources);
  for (const auto& display : displays) {
    auto displayRow = row(QString::fromStdString(display.name()), symbol(display, sources.arrangement), tileGray(),
                          MainSection::display(display.id()));
    // The count passed on is that of the filtered list. A single panel with its HiDPI backing
    // counts as 1, so its summary does not call it the main one.
    displayRow.summary = summary(display, displays.size(), sources);
    rows.push_back(std::move(displayRow));
  }
  rows.push_back(groupTitle(QStringLiteral("Управление")));
  rows.push_back(row(QStringLiteral("Основные настройки"), "gearshape.fill", tileGray(), MainSection::general));
  rows.push_back(row(QStringLiteral("Пульт"), "menubar.rectangle", tileTeal(), MainSection::panel));
  rows.push_back(row(QStringLiteral("Пресеты"), "square.stack.3d.up.fill", tileOrange(), MainSection::presets,
                     int(sources.presets.presets().size())));
  rows.push_back(row(QStringLiteral("Правила"), "bolt.fill", tilePurple(), MainSection::rules,
                     int(sources.presets.rules().size())));
  if (experimental) rows.push_back(row(QStringLiteral("Интеграции"), "link", tileTeal(), MainSection::links));
  rows.push_back(row(QStringLiteral("Горячие клавиши"), "keyboard", tileIndigo(), MainSection::hotkeys));
  rows.push_back(groupTitle(QStringLiteral("Возможности")));
  rows.push_back(row(QStringLiteral("Виртуальные экраны"), "plus.rectangle.fill.on.rectangle.fill", tileGreen(),
                     MainSection::virtualScreens));
  rows.push_back(row(QStringLiteral("Студия"), "rectangle.split.3x1.fill", tilePink(), MainSection::studio));
  rows.push_back(row(QStringLiteral("Консоль"), "terminal.fill", tileGray(), MainSection::console));
  return rows;
}

QString displayCount(std::size_t count) { return QString::fromStdString(tarnivox::displayCount(count)); }

QStringList footer(const MainWindowSources& sources) {
  QStringList lines{displayCount(listedDisplays(sources).size())};
  if (const auto& active = sources.presets.activePresetID()) {
    const auto& presets = sources.presets.presets();
    // The active ID may point to a preset that is not in the list; the footer then keeps just the
    // display count.
    const auto preset = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.id == *active; });
    if (preset != presets.end())
      lines << QStringLiteral("Пресет «") + QString::fromStdString(preset->name) + QStringLiteral("»");
  }
  return lines;
}

DetailPage detailPage(std::optional<MainSection> shown, const MainWindowSources& sources) {
  const auto section = shown.value_or(MainSection::desk);
  // A display section is settled inside this block, found or not, so it never reaches the row
  // lookup below.
  if (const auto id = section.displayID()) {
    for (const auto& display : listedDisplays(sources))
      if (display.id() == *id) return {QString::fromStdString(display.name()), symbol(display, sources.arrangement)};
    return {QStringLiteral("Экран отключён"), "display.trianglebadge.exclamationmark"};
  }
  // Answered ahead of the row lookup because the studio and console pages use the outlined
  // symbols, without the ".fill" of their sidebar rows.
  if (section == MainSection::studio) return {QStringLiteral("Студия"), "rectangle.split.3x1"};
  if (section == MainSection::console) return {QStringLiteral("Консоль"), "terminal"};
  if (section == MainSection::links) return {QStringLiteral("Интеграции"), "link"};
  // The other sections borrow title and symbol from their row. Group titles carry no section, and
  // an empty optional never equals a section, so they cannot match.
  for (const auto& row : rows(sources, true))
    if (row.section == section) return {row.title, row.symbol};
  return {QStringLiteral("Стол"), "display.2"};
}

std::optional<MainSection> shownSection(std::optional<MainSection> routed, bool experimental) {
  // An empty result is what detailPage shows as the desk.
  if (routed == MainSection::links && !experimental) return std::nullopt;
  return routed;
}

}  // namespace tarnivox::MainWindowSidebarContent
