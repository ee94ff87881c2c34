#pragma once
// What the studio page and its auto-start card show, worked out from the studio model's values:
// the sizes the target's mode gives, the layout cards' captions, the start button, the 60 Hz
// row, the order of the target tiles and of the trigger tiles, and the auto-start texts. Pure
// functions, read by the page and by tests.

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/ModeCondition.hpp"
#include "Entities/Studio/StudioAutoStart.hpp"
#include "Entities/Studio/StudioLayout.hpp"

namespace tarnivox::StudioPageContent {

// The target's point size and pixels per point; 1920 × 1080 at 1 without a usable mode.
struct Target {
  Size canvas;
  double scale = 1;
  double refreshRate = 0;
  bool isFallback = false;
};
Target target(const std::optional<DisplayMode>& mode);
inline constexpr char fallbackNote[] = "Размеры — для экрана 1920×1080. Выберите экран, и они пересчитаются.";

// "2 × 1702×1416 pt".
QString layoutCaption(StudioLayout layout, const Target& target);
// "2 в ряд", "3 в ряд", "2×2".
QString shortName(StudioLayout layout);

struct StartButton {
  QString title;
  bool destructive = false;  // red, and a press stops
  bool enabled = true;
};
StartButton startButton(bool isActive, bool hasTarget);

// The 60 Hz row: whether it is there, and its caption and help.
struct RateRow {
  bool shown = false;
  QString caption;
  QString help;
};
RateRow rateRow(double refreshRate, bool limitsTo60Hz);

// The tiles of the target grid: the available displays, then those that mirror another.
struct TargetTile {
  Display display;
  bool selectable = true;
  bool selected = false;
};
std::vector<TargetTile> targetTiles(const std::vector<Display>& available, const std::vector<Display>& connected,
                                    std::optional<DisplayID> target);
inline constexpr char mirrorHelp[] = "Показывает другой экран. Выключите зеркалирование, чтобы выбрать его";

// The auto-start card.
struct Caption {
  QString text;
  bool warns = false;  // orange
};
std::optional<Caption> autoStartCaption(const StudioAutoStart& autoStart, StudioLayout pageLayout);
// The connected displays with the target first, the others in their order.
std::vector<Display> triggerOrder(const std::vector<Display>& connected, std::optional<DisplayID> target);
// The stored triggers not among `connectedTriggers`, in stored order.
std::vector<StudioAutoStart::Trigger> rememberedTriggers(const StudioAutoStart& autoStart,
                                                         const std::vector<StudioAutoStart::Trigger>& connectedTriggers);
// A trigger tile's tooltip.
QString triggerHelp(bool connected, bool isTrigger, const std::vector<ModeCondition>& conditions);
// The mode menu's label: "Любой режим", the one title, or the first title and "+n".
QString modeMenuLabel(const std::vector<ModeCondition>& conditions);
// Its value for a screen reader: "Любой режим" or every title as alternatives.
QString modeMenuValue(const std::vector<ModeCondition>& conditions);

}  // namespace tarnivox::StudioPageContent
