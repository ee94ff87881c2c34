#pragma once
// What a display's page shows, worked out from the models: the subtitle, the statistics and facts
// of the header, the capability tiles, the tabs with their marks, the brightness section's
// explanation and the pinned bar's identity line. The page widget only places these; tests read
// them as they are. Names from data enter the texts verbatim.

#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QString>

#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Display/Display.hpp"

namespace tarnivox {

class ArrangementModel;
class BlackoutModel;
class BrightnessModel;
class DeepDimModel;
class DisplayModesModel;
class HiDPIModel;
class PictureInPictureModel;
class ProtectionModel;
class StudioModel;
class VideoFilterModel;
class XDRBoostModel;
struct DisplayPlacement;

// The page's tabs, in their order.
enum class DisplayPageTab { picture, resolution, filters, layout, info };

// The models a display page reads; the optional ones are null when the window does not offer them.
struct DisplayPageSources {
  const Display& display;
  const BrightnessModel& brightness;
  const DisplayModesModel& modes;
  const ArrangementModel* arrangement = nullptr;
  const HiDPIModel* hiDPI = nullptr;
  const XDRBoostModel* xdr = nullptr;
  const DeepDimModel* deepDim = nullptr;
  const StudioModel* studio = nullptr;
  const ProtectionModel* protection = nullptr;
  const BlackoutModel* blackout = nullptr;
  const PictureInPictureModel* pictureInPicture = nullptr;
  const VideoFilterModel* filters = nullptr;
};

namespace DisplayPageContent {

// The display's placement; null without an arrangement model or a placement.
const DisplayPlacement* placement(const DisplayPageSources& sources);
// A virtual display of this application (its placement says so).
bool isVirtual(const DisplayPageSources& sources);
// The display whose desktop the page describes: the HiDPI backing display while HiDPI is on.
Display shownDisplay(const DisplayPageSources& sources);

// "Виртуальный экран", "Встроенный экран" or "Внешний монитор".
QString kind(const DisplayPageSources& sources);

struct Stat {
  QString title;
  QString value;
  friend bool operator==(const Stat&, const Stat&) = default;
};
// "Выглядит как", "Частота", "Яркость", "Пикселей на панели", each only where its data is known.
std::vector<Stat> stats(const DisplayPageSources& sources);

struct Fact {
  QString title;
  std::string symbol;
  friend bool operator==(const Fact&, const Fact&) = default;
};
// "HiDPI", "Основной" and the mirroring line, each where it applies.
std::vector<Fact> facts(const DisplayPageSources& sources);
// "Повторяет «A»" or "Его повторяет: A и B"; none without mirroring or while HiDPI is on.
std::optional<QString> mirrorText(const DisplayPageSources& sources);

// How the display's brightness is driven, for the brightness section; none when nothing is known.
// `uncontrollable`: why the monitor cannot be controlled, when the platform says so; it leads the
// caption of a display dimmed in software or without a backend.
std::optional<QString> backendCaption(const Display& display, std::optional<BrightnessBackend> backend,
                                      const std::optional<std::string>& uncontrollable = std::nullopt);
std::optional<BrightnessBackend> backend(const DisplayPageSources& sources);

// The display's video filter changes the picture (the filters tile is on, the tab marked).
bool isFiltered(const DisplayPageSources& sources);

// HiDPI is on offer for the display.
bool offersHiDPI(const DisplayPageSources& sources);

enum class TileKind { extraBrightness, hiDPI, deepDim, studio, pictureInPicture, filters, protection, blackout };
struct Tile {
  TileKind kind;
  std::string symbol;
  QColor tint;
  QString title;
  QString caption;
  bool isOn = false;
  // The tab a link tile leads to; none for the studio and for the tiles with a control of their own.
  std::optional<DisplayPageTab> leadsTo;
  friend bool operator==(const Tile&, const Tile&) = default;
};
// The capability tiles that apply, in grid order; a tile whose model is missing is left out.
std::vector<Tile> tiles(const DisplayPageSources& sources);
inline constexpr int tileMinimumWidth = 220;
inline constexpr int tileSpacing = 8;
// Columns of at least the minimum width that fit the width (at least one).
int tileColumns(int width);

QString title(DisplayPageTab tab);
std::string symbol(DisplayPageTab tab);
// The offered tabs in order; filters, layout and information are always there.
std::vector<DisplayPageTab> tabs(const DisplayPageSources& sources);
// The chosen tab while it is offered, else the first offered one.
DisplayPageTab currentTab(DisplayPageTab chosen, const std::vector<DisplayPageTab>& tabs);
// A tab whose feature is on shows a dot.
bool isMarked(DisplayPageTab tab, const DisplayPageSources& sources);
// "Картинка  Ctrl+1": the tab's title and its key.
QString tabHelp(const QString& title, int number);

// The pinned bar's second line, "1920×1080 · 60 Гц"; none while the shown display has no mode.
std::optional<QString> modeLine(const DisplayPageSources& sources);

}  // namespace DisplayPageContent

}  // namespace tarnivox
