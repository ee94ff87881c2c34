/*
 * Turns the studio model's values into the texts, flags and ordered lists that the page shows,
 * touching no widget and keeping no state between calls. The result of `target` feeds
 * `layoutCaption`, which leaves the tile arithmetic to a StudioPlan, and `shortName` completes the
 * auto-start sentences as well as standing alone. Sentences are joined from fragments that carry
 * their own spaces and full stops, so a fragment's wording has to fit the text around it.
 */
#include "Screens/MainWindow/Studio/StudioPageContent.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Studio/StudioPlan.hpp"

namespace tarnivox::StudioPageContent {

// A missing mode and a width of zero or less both give the fallback canvas, which also keeps the
// division below from a zero divisor. An unusable mode still passes on its refresh rate.
Target target(const std::optional<DisplayMode>& mode) {
  if (!mode || mode->width <= 0) return {Size{1920, 1080}, 1, mode ? mode->refreshRate : 0, true};
  // Both operands are cast before dividing, so fractional scales survive: 2880 pixels over 1920
  // points gives 1.5, where integer division would give 1.
  return {Size{double(mode->width), double(mode->height)}, double(mode->pixelWidth) / double(mode->width),
          mode->refreshRate, false};
}

// The casts cut the fraction off instead of rounding, so a tile 1702.7 points wide is captioned
// 1702.
QString layoutCaption(StudioLayout layout, const Target& target) {
  const StudioPlan plan(layout, target.canvas, target.scale, 60, StudioPlan::gutter);
  const Size tile = plan.tileSize();
  return QStringLiteral("%1 × %2×%3 pt")
      .arg(layout.count())
      .arg(static_cast<long long>(tile.width))
      .arg(static_cast<long long>(tile.height));
}

QString shortName(StudioLayout layout) {
  // No default case, so a compiler that warns about unhandled enumerators can point at a layout
  // added later. The grid leaves the switch for the final return, which gives the function a value
  // on each path.
  switch (layout) {
    case StudioLayout::two:
      return QStringLiteral("2 в ряд");
    case StudioLayout::three:
      return QStringLiteral("3 в ряд");
    case StudioLayout::grid:
      break;
  }
  return QStringLiteral("2×2");
}

StartButton startButton(bool isActive, bool hasTarget) {
  // `hasTarget` is not consulted while the studio is active: stopping must stay possible after the
  // target has gone.
  if (isActive) return {QStringLiteral("Выключить"), true, true};
  return {QStringLiteral("Включить «Студию»"), false, hasTarget};
}

RateRow rateRow(double refreshRate, bool limitsTo60Hz) {
  RateRow row;
  // A limit that is already set keeps the row visible on a slower display, so that it can still be
  // seen there.
  row.shown = refreshRate > 60 || limitsTo60Hz;
  if (refreshRate > 60) {
    // Displays may report fractional rates; 119.88 is shown as 120.
    const QString rate = QString::number(static_cast<long long>(std::round(refreshRate)));
    row.caption = QStringLiteral("Вместо ") + rate + QStringLiteral(" Гц: меньше нагрузка на батарею");
    row.help = QStringLiteral("Экраны «Студии» обновляются 60 раз в секунду, а не ") + rate +
               QStringLiteral(": примерно на треть меньше нагрузки на систему и батарею, движение чуть менее "
                              "плавное. Меняется, пока «Студия» выключена");
  } else {
    row.caption = row.help = QStringLiteral("Сейчас не влияет: экран «Студии» работает не быстрее 60 Гц");
  }
  return row;
}

std::vector<TargetTile> targetTiles(const std::vector<Display>& available, const std::vector<Display>& connected,
                                    std::optional<DisplayID> target) {
  std::vector<TargetTile> tiles;
  // Comparing the optional with an id is false when it is empty, so without a target no tile is
  // selected.
  for (const Display& display : available) tiles.push_back({display, true, target == display.id()});
  // What is connected but not available follows, in connected order. These tiles are neither
  // selectable nor selected, even if the target's id is among them.
  for (const Display& display : connected)
    if (std::none_of(available.begin(), available.end(), [&](const Display& d) { return d.id() == display.id(); }))
      tiles.push_back({display, false, false});
  return tiles;
}

std::optional<Caption> autoStartCaption(const StudioAutoStart& autoStart, StudioLayout pageLayout) {
  if (!autoStart.isEnabled) return std::nullopt;
  const auto& triggers = autoStart.triggers;
  // An enabled auto-start without triggers can't fire, and this is the one caption that sets the
  // warning flag.
  if (triggers.empty()) return Caption{QStringLiteral("Экран не выбран — автозапуск не сработает"), true};
  // Without a layout of its own, auto-start is described with the page's current one. The text
  // opens with a space because it follows a finished sentence.
  const QString layout = QStringLiteral(" Раскладка — «") + shortName(autoStart.layout.value_or(pageLayout)) +
                         QStringLiteral("»");
  const QString lead = QStringLiteral("«Студия» включится автоматически, когда ");
  if (triggers.size() == 1) {
    const auto& modes = triggers.front().modes;
    if (modes.empty()) return Caption{lead + QStringLiteral("подключится этот экран.") + layout};
    return Caption{lead + QStringLiteral("этот экран подключится в режиме ") + QString::fromStdString(title(modes)) +
                   QStringLiteral(" или перейдёт в него.") + layout};
  }
  // One trigger with modes is enough for the wording that mentions a mode. With several triggers
  // the modes are not named, since each trigger may have different ones.
  const bool anyModes =
      std::any_of(triggers.begin(), triggers.end(), [](const auto& trigger) { return !trigger.modes.empty(); });
  if (anyModes)
    return Caption{lead + QStringLiteral("подключится один из этих экранов или перейдёт в выбранный режим.") + layout};
  return Caption{lead + QStringLiteral("подключится один из этих экранов.") + layout};
}

std::vector<Display> triggerOrder(const std::vector<Display>& connected, std::optional<DisplayID> target) {
  // Works on a copy and moves the target forward without disturbing the rest: A, B, C with target
  // C becomes C, A, B. A target that is not connected leaves the order as it was.
  std::vector<Display> order = connected;
  if (target)
    std::stable_partition(order.begin(), order.end(), [&](const Display& display) { return display.id() == *target; });
  return order;
}

std::vector<StudioAutoStart::Trigger> rememberedTriggers(const StudioAutoStart& autoStart,
                                                         const std::vector<StudioAutoStart::Trigger>& connectedTriggers) {
  std::vector<StudioAutoStart::Trigger> remembered;
  // Whole triggers are compared with their own equality, not just a display id picked out here.
  for (const auto& trigger : autoStart.triggers)
    if (std::find(connectedTriggers.begin(), connectedTriggers.end(), trigger) == connectedTriggers.end())
      remembered.push_back(trigger);
  return remembered;
}

QString triggerHelp(bool connected, bool isTrigger, const std::vector<ModeCondition>& conditions) {
  // `isTrigger` is ignored for a display that is not connected: its texts already take it to be a
  // trigger. In turn, the conditions matter only in this branch.
  if (!connected) {
    if (!conditions.empty())
      return QStringLiteral("Не подключён. «Студия» включится, когда он подключится в режиме ") +
             QString::fromStdString(title(conditions)) + QStringLiteral(" или перейдёт в него");
    return QStringLiteral("Не подключён. «Студия» включится, когда он подключится");
  }
  return isTrigger ? QStringLiteral("Нажмите, чтобы не запускать «Студию» с этим экраном")
                   : QStringLiteral("Нажмите, чтобы «Студия» включалась, когда этот экран подключается");
}

QString modeMenuLabel(const std::vector<ModeCondition>& conditions) {
  if (conditions.empty()) return QStringLiteral("Любой режим");
  const QString first = QString::fromStdString(conditions.front().title());
  if (conditions.size() == 1) return first;
  // The early returns leave at least two conditions here, so the unsigned subtraction can't wrap.
  // Three conditions give the first title and "+2".
  return first + QStringLiteral(" +") + QString::number(conditions.size() - 1);
}

QString modeMenuValue(const std::vector<ModeCondition>& conditions) {
  if (conditions.empty()) return QStringLiteral("Любой режим");
  return QString::fromStdString(title(conditions));
}

}  // namespace tarnivox::StudioPageContent
