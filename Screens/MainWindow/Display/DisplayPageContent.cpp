/*
 * Turns the page's models into plain values ready to draw: texts, symbol names, tiles and tabs.
 * The functions are free and keep no state, so a call reads the models afresh and its result goes
 * stale once a model changes. The lookups for placement, virtual display, shown display and
 * brightness backend answer the basic questions, and the list builders are put together from them.
 * Two displays are in play while HiDPI is on: the mode comes from the backing display, whereas
 * brightness, filters and protection are looked up under the page's own display id.
 */
#include "Screens/MainWindow/Display/DisplayPageContent.hpp"

#include <algorithm>

#include <QLocale>
#include <QStringList>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox::DisplayPageContent {

namespace {

// QString::number ignores the locale, so 2560 and 1440 give "2560×1440" with no digit grouping.
QString sizeText(std::int64_t width, std::int64_t height) {
  return QString::number(width) + QChar(0x00D7) + QString::number(height);
}

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

// The pointer leads to the arrangement model's data, so callers test it for null and use it at
// once instead of keeping it.
const DisplayPlacement* placement(const DisplayPageSources& sources) {
  return sources.arrangement ? sources.arrangement->placement(sources.display.id()) : nullptr;
}

// A display without a placement counts as not virtual, so it still gets the studio and blackout
// tiles and the picture tab.
bool isVirtual(const DisplayPageSources& sources) {
  const auto* found = placement(sources);
  return found && found->isVirtual;
}

// Returned by value: callers hold the result in a named local so that the mode they read from it
// stays valid while they format it.
Display shownDisplay(const DisplayPageSources& sources) {
  if (sources.hiDPI)
    if (auto backing = sources.hiDPI->backingDisplay(sources.display.id())) return *backing;
  return sources.display;
}

QString kind(const DisplayPageSources& sources) {
  // Virtual is tested first, so a virtual display is named so whatever isBuiltIn() says.
  if (isVirtual(sources)) return QStringLiteral("Виртуальный экран");
  if (sources.display.isBuiltIn()) return QStringLiteral("Встроенный экран");
  return QStringLiteral("Внешний монитор");
}

std::vector<Stat> stats(const DisplayPageSources& sources) {
  std::vector<Stat> stats;
  const auto shown = shownDisplay(sources);
  // A 1920×1080 mode at 60 Hz gives two statistics; with a refresh rate of 0, taken as unknown,
  // only the size is added.
  if (const auto& mode = shown.currentMode()) {
    stats.push_back({QStringLiteral("Выглядит как"), sizeText(mode->width, mode->height)});
    if (mode->refreshRate > 0)
      stats.push_back({QStringLiteral("Частота"), hertzText(mode->refreshRate) + QStringLiteral(" Гц")});
  }
  // Brightness and panel pixels are asked for under the page's own id, even when the mode above
  // came from the backing display.
  if (const auto level = sources.brightness.level(sources.display.id()))
    stats.push_back({QStringLiteral("Яркость"), percentText(level->value())});
  if (const auto native = sources.modes.panelPixels(sources.display.id()))
    stats.push_back({QStringLiteral("Пикселей на панели"), sizeText(native->width, native->height)});
  return stats;
}

std::optional<QString> mirrorText(const DisplayPageSources& sources) {
  const auto* own = placement(sources);
  // Past this check sources.arrangement cannot be null, since a placement comes only from it; the
  // lines below rely on that.
  if (!own) return std::nullopt;
  if (sources.hiDPI && sources.hiDPI->isOn(sources.display.id())) return std::nullopt;
  // When mirrorOf names a display that has no placement, there is no name to show and the search
  // for displays copying this one goes on.
  if (own->mirrorOf)
    if (const auto* master = sources.arrangement->placement(*own->mirrorOf))
      return QStringLiteral("Повторяет «") + QString::fromStdString(master->name) + QStringLiteral("»");
  QStringList mirrors;
  // A placement that names itself as its source is not counted. With B and C mirroring A, the page
  // of A lists B and C, joined by the default locale's list separators.
  for (const auto& other : sources.arrangement->placements())
    if (other.mirrorOf == sources.display.id() && other.id != sources.display.id())
      mirrors << QString::fromStdString(other.name);
  if (mirrors.isEmpty()) return std::nullopt;
  return QStringLiteral("Его повторяет: ") + QLocale().createSeparatedList(mirrors);
}

std::vector<Fact> facts(const DisplayPageSources& sources) {
  std::vector<Fact> facts;
  const auto shown = shownDisplay(sources);
  // The HiDPI fact depends on the shown display's mode, while the main and mirroring facts come
  // from the page's own display.
  if (shown.currentMode() && shown.currentMode()->isHiDPI())
    facts.push_back({QStringLiteral("HiDPI"), "sparkle.magnifyingglass"});
  if (const auto* own = placement(sources); own && own->isMain)
    facts.push_back({QStringLiteral("Основной"), "menubar.rectangle"});
  if (auto mirror = mirrorText(sources)) facts.push_back({*mirror, "rectangle.on.rectangle"});
  return facts;
}

// An absent entry gives no value, which differs from the pending backend: pending has a caption of
// its own, absence has none.
std::optional<BrightnessBackend> backend(const DisplayPageSources& sources) {
  const auto& backends = sources.brightness.backends();
  const auto found = backends.find(sources.display.id());
  if (found == backends.end()) return std::nullopt;
  return found->second;
}

// The order of the checks sets the priority: Sidecar wins over everything, then the platform's
// reason, then the backend. The reason is passed over for a hardware, DDC or pending backend, so a
// monitor that answers DDC gets the DDC text even when `uncontrollable` is set.
std::optional<QString> backendCaption(const Display& display, std::optional<BrightnessBackend> backend,
                                      const std::optional<std::string>& uncontrollable) {
  if (display.isSidecar())
    return QStringLiteral("Яркость планшета меняется только на самом планшете: с компьютера ей не управлять");
  if (uncontrollable && (!backend || *backend == BrightnessBackend::software)) {
    auto caption = QString::fromStdString(*uncontrollable);
    // Within this branch a present backend can only be the software one, so the sentence about
    // dimming the picture fits.
    if (backend)
      caption += QStringLiteral(". Пока картинка затемняется программно, подсветка остаётся прежней");
    return caption;
  }
  if (!backend) return std::nullopt;
  switch (*backend) {
    case BrightnessBackend::hardware:
      return display.isBuiltIn()
                 ? QStringLiteral("Меняется подсветка экрана — так же, как клавишами яркости")
                 : QStringLiteral("Меняется подсветка монитора — так же, как его собственными кнопками");
    case BrightnessBackend::ddc: return QStringLiteral("Монитор управляется по DDC — меняется подсветка, а не картинка");
    case BrightnessBackend::software:
      return QStringLiteral(
          "Экран не принимает команды яркости — картинка затемняется программно, подсветка остаётся прежней");
    case BrightnessBackend::pending: return QStringLiteral("Проверяем, умеет ли монитор менять яркость сам…");
  }
  return std::nullopt;
}

// The groups are those of the page's own display, not of the backing one, so the offer is judged
// on the same display whether HiDPI is on or off.
bool offersHiDPI(const DisplayPageSources& sources) {
  return sources.hiDPI && sources.hiDPI->offers(sources.display, sources.modes.groups(sources.display.id()));
}

// A stored filter that changes nothing is an identity and counts as off, as does a missing filter
// model.
bool isFiltered(const DisplayPageSources& sources) {
  return sources.filters && !sources.filters->filter(sources.display.id()).isIdentity();
}

std::vector<Tile> tiles(const DisplayPageSources& sources) {
  using namespace TilePalette;
  const auto id = sources.display.id();
  const bool isVirtualDisplay = isVirtual(sources);
  std::vector<Tile> tiles;
  if (sources.xdr && sources.xdr->isCapable(id)) {
    Tile tile{TileKind::extraBrightness, "sun.max.fill", tileOrange(), QStringLiteral("Экстра-яркость"), {}, false, {}};
    tile.isOn = sources.xdr->isEnabled(id);
    // The caption has three cases: the boost factor while on, the reason it is blocked while off,
    // and otherwise the invitation. A block is not looked up while the boost is on.
    if (tile.isOn) {
      tile.caption = percentText(sources.xdr->factor(id));
    } else if (const auto block = sources.xdr->blocks().find(id); block != sources.xdr->blocks().end()) {
      tile.caption = text(userMessage(block->second));
    } else {
      tile.caption = QStringLiteral("Ярче обычного максимума");
    }
    tiles.push_back(std::move(tile));
  }
  if (offersHiDPI(sources))
    tiles.push_back({TileKind::hiDPI, "sparkle.magnifyingglass", tileBlue(), QStringLiteral("HiDPI"),
                     QStringLiteral("Чёткий текст, вдвое больше точек"), sources.hiDPI->isOn(id), {}});
  if (sources.deepDim) {
    // An empty optional equals neither backend, so a display with no known backend counts as not
    // dimmed in hardware.
    const auto driven = backend(sources);
    const bool dimsInHardware = driven == BrightnessBackend::hardware || driven == BrightnessBackend::ddc;
    const double level = sources.deepDim->level(id).value();
    // A level above 0 keeps the tile even without a hardware backlight, so dimming in force can
    // still be reached. Level 0 on a DDC monitor gives an unlit tile, 0.3 in software a lit one,
    // and 0 in software none.
    if (dimsInHardware || level > 0)
      tiles.push_back({TileKind::deepDim, "moon.fill", tileIndigo(), QStringLiteral("Темнее минимума"),
                       level > 0 ? percentText(level) : QStringLiteral("Темнее, чем позволяет подсветка"), level > 0,
                       DisplayPageTab::picture});
  }
  // The studio has one active target, so its tile is lit on at most one display's page.
  if (sources.studio && !isVirtualDisplay)
    tiles.push_back({TileKind::studio, "rectangle.split.3x1.fill", tilePink(), QStringLiteral("Студия"),
                     QStringLiteral("Делит экран на части"), sources.studio->activeTarget() == id, {}});
  if (sources.pictureInPicture)
    tiles.push_back({TileKind::pictureInPicture, "pip.enter", tileTeal(), QStringLiteral("Показать в окне"),
                     QStringLiteral("Весь экран или одно окно"), sources.pictureInPicture->isShown(id), {}});
  if (sources.filters)
    tiles.push_back({TileKind::filters, "camera.filters", tilePurple(), QStringLiteral("Фильтры"),
                     QStringLiteral("Резкость, цвет и 3D LUT"), isFiltered(sources), DisplayPageTab::filters});
  // Either kind of protection lights the tile, the same test that marks the layout tab.
  if (sources.protection)
    tiles.push_back({TileKind::protection, "lock.shield.fill", tileGreen(), QStringLiteral("Защита"),
                     QStringLiteral("Вернёт, что сбросит система"),
                     sources.protection->isModeProtected(id) || sources.protection->isArrangementProtected(id),
                     DisplayPageTab::layout});
  if (sources.blackout && !isVirtualDisplay)
    tiles.push_back({TileKind::blackout, "tv.inset.filled", tileGray(), QStringLiteral("Погасить экран"),
                     QStringLiteral("Чёрный экран без выключения"), sources.blackout->isOn(id), {}});
  return tiles;
}

// n columns need n × 220 + (n − 1) × 8 pixels, which rearranges to n ≤ (width + 8) / 228. A width
// of 676 gives 684 / 228 = 3 columns, 675 gives 2, and 200 divides to 0 and is raised to 1.
int tileColumns(int width) { return std::max(1, (width + tileSpacing) / (tileMinimumWidth + tileSpacing)); }

QString title(DisplayPageTab tab) {
  switch (tab) {
    case DisplayPageTab::picture: return QStringLiteral("Картинка");
    case DisplayPageTab::resolution: return QStringLiteral("Разрешение");
    case DisplayPageTab::filters: return QStringLiteral("Фильтры");
    case DisplayPageTab::layout: return QStringLiteral("Расположение");
    case DisplayPageTab::info: return QStringLiteral("Сведения");
  }
  return {};
}

std::string symbol(DisplayPageTab tab) {
  switch (tab) {
    case DisplayPageTab::picture: return "sun.max";
    case DisplayPageTab::resolution: return "aspectratio";
    case DisplayPageTab::filters: return "camera.filters";
    case DisplayPageTab::layout: return "rectangle.3.group";
    case DisplayPageTab::info: return "info.circle";
  }
  return {};
}

std::vector<DisplayPageTab> tabs(const DisplayPageSources& sources) {
  std::vector<DisplayPageTab> tabs;
  // A virtual display gets the picture tab only when the brightness model has a backend entry for
  // it; other displays get it regardless.
  if (!isVirtual(sources) || sources.brightness.backends().contains(sources.display.id()))
    tabs.push_back(DisplayPageTab::picture);
  // The mode groups are read from the shown display, so the tab follows the backing display while
  // HiDPI is on. The HiDPI offer alone is enough to keep the tab.
  if (!sources.modes.groups(shownDisplay(sources).id()).empty() || offersHiDPI(sources))
    tabs.push_back(DisplayPageTab::resolution);
  tabs.insert(tabs.end(), {DisplayPageTab::filters, DisplayPageTab::layout, DisplayPageTab::info});
  return tabs;
}

// The choice itself is not altered, so a tab that disappears and returns can be shown again. The
// empty check also guards front(), which must not be called on an empty vector.
DisplayPageTab currentTab(DisplayPageTab chosen, const std::vector<DisplayPageTab>& tabs) {
  if (std::find(tabs.begin(), tabs.end(), chosen) != tabs.end() || tabs.empty()) return chosen;
  return tabs.front();
}

// Only filters and layout have an on state to mark; picture, resolution and information fall
// through to false.
bool isMarked(DisplayPageTab tab, const DisplayPageSources& sources) {
  const auto id = sources.display.id();
  if (tab == DisplayPageTab::filters) return isFiltered(sources);
  if (tab == DisplayPageTab::layout)
    return sources.protection && (sources.protection->isModeProtected(id) || sources.protection->isArrangementProtected(id));
  return false;
}

QString tabHelp(const QString& title, int number) { return title + QStringLiteral("  Ctrl+") + QString::number(number); }

std::optional<QString> modeLine(const DisplayPageSources& sources) {
  const auto shown = shownDisplay(sources);
  // `shown` must outlive this reference, which is why the display is kept in a local first.
  const auto& mode = shown.currentMode();
  if (!mode) return std::nullopt;
  QString line = sizeText(mode->width, mode->height);
  if (mode->refreshRate > 0) line += QStringLiteral(" · ") + hertzText(mode->refreshRate) + QStringLiteral(" Гц");
  return line;
}

}  // namespace tarnivox::DisplayPageContent
