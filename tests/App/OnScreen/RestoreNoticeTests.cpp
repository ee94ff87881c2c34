// The restore notice on the real window: a start that puts back the remembered arrangement shows
// the notice as the application opens, and Qt has nothing to warn about while it comes in.
#include <gtest/gtest.h>

#include <QFile>

#include <nlohmann/json.hpp>

#include "Support/OnScreenApp.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

// The desk as `desk.json` in the application's home; answers the file's path.
QString writeDesk(const OnScreenApp& app, const nlohmann::json& desk) {
  const auto path = app.homePath("desk.json");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(QByteArray::fromStdString(desk.dump()));
  return path;
}

TEST(RestoreNoticeOnScreen, ComesInAtStartWithoutAQtWarning) {
  const auto desk = nlohmann::json::parse(DeskFile::builtInText());
  // A first run remembers the desk's arrangement.
  nlohmann::json remembered;
  {
    OnScreenApp first;
    const auto path = writeDesk(first, desk);
    ASSERT_FALSE(path.isEmpty());
    first.start({"--desk", path});
    first.waitUntil([&] { return first.log().contains("Restore: no profile for this display set yet; remembering it"); },
                    "the arrangement remembered");
    first.quit();
    remembered = first.settingsFile();
    ASSERT_TRUE(remembered.is_object());
  }

  // The next start finds the monitor moved to the left while the application was away: it
  // puts it back and says so at once.
  OnScreenApp second;
  second.settings = remembered;
  auto moved = desk;
  moved["displays"][1]["origin"] = {-1920, 0};
  const auto path = writeDesk(second, moved);
  ASSERT_FALSE(path.isEmpty());
  second.start({"--desk", path});
  const auto notice = second.get(Role::label, "Настройки восстановлены: расположение");
  // Come in: two readings in a row find it where it rests.
  QRect last;
  second.waitUntil(
      [&] {
        const auto now = second.extents(notice);
        const bool resting = !now.isEmpty() && now == last;
        last = now;
        return resting;
      },
      "the notice at rest");
  second.quit();
  const auto log = second.log();
  EXPECT_TRUE(log.contains("Restore: arrange")) << log.toStdString();
  EXPECT_FALSE(log.contains("QPainter")) << log.toStdString();
  EXPECT_FALSE(log.contains("Painter not active")) << log.toStdString();
}

}  // namespace
}  // namespace tarnivox
