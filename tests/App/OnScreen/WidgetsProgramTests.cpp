// The widgets program beside the real application: a preset tile pressed in the presets widget
// is applied by the application, which republishes the snapshot and reloads the widgets.
#include <gtest/gtest.h>

#include <QFile>

#include "Entities/Preset/Preset.hpp"
#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

TEST(WidgetsProgram, ATileAppliesItsPresetAndShowsItActive) {
  OnScreenApp app;
  Preset quiet{Uuid::random(), "Тихо", {}};
  // The hardware key and the level are what the wait on `tvx list` looks for further down: 0.3
  // there reads as 30 %.
  quiet.displays["4268-16816-1112687436"].brightness = 0.3f;
  app.writePresets({quiet});
  app.start();
  app.startProgram(TARNIVOX_WIDGETS_PATH);

  std::optional<OnScreenApp::Element> tile;
  // Looks the tile up from scratch and overwrites `tile`. While the program has no window yet,
  // `tile` becomes empty and the wait goes on.
  const auto findTile = [&] {
    const auto windows = app.programWindows(0);
    tile = windows.empty() ? std::nullopt : app.find(Role::pushButton, QStringLiteral("Тихо"), windows.front());
    return tile.has_value();
  };
  app.waitUntil(findTile, "AT-SPI lists «Тихо» in the presets widget");
  app.click(*tile);

  app.waitUntil([&] { return app.tvx({"list"}).out.contains(QStringLiteral("4268-16816-1112687436\t30 %")); },
                "DELL U2720Q at 30 %");
  // A file that cannot be opened yet reads as an empty string, so the wait below just tries again.
  const auto snapshotFile = [&] {
    QFile file(app.homePath(QStringLiteral(".local/share/io.tarnivox.Tarnivox/AppGroup/widgets.json")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  const auto quietID = QString::fromStdString(quiet.id.string());
  // This compares raw text, so it relies on the snapshot being written without a space after the
  // colon.
  app.waitUntil([&] { return snapshotFile().contains("\"activePresetID\":\"" + quietID + "\""); },
                "widgets.json names «Тихо» active");
  // findTile() runs first in each round, so that isSelected() is asked about the tile as it is
  // after the widgets reload, not about the element clicked earlier.
  app.waitUntil([&] { return findTile() && app.isSelected(tile); }, "the tile «Тихо» selected");
  app.shot("widgets", QStringLiteral("Виджеты Tarnivox"));
}

}  // namespace
}  // namespace tarnivox
