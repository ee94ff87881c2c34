// KWin's colour temperature through whichever interface the KWin on the bus has: Plasma 6's
// org.kde.KWin.NightLight where it is there, else org.kde.kwin.ColorCorrect, against a
// python3-dbusmock stand-in of KWin (kwin_night_light.py) on a private bus. The calls wanted
// before KWin answered which one it has go out after the answer, in order, to that one alone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "Linux/KWin/KWinNightColor.hpp"
#include "Support/DBusMock.hpp"
#include "Support/DBusMockCalls.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/SourcePath.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox::testing {
namespace {

struct InterfaceCase {
  const char* name;
  bool nightLight;  // whether KWin has Plasma 6's interface
  const char* usedPath;
  const char* unusedPath;
  KWinNightColor::Interface used;
};

class KWinNightColorInterfaces : public ::testing::TestWithParam<InterfaceCase> {};

void PrintTo(const InterfaceCase& given, std::ostream* out) { *out << given.name; }

// "preview(3000) stopPreview()": the calls an object received, in order.
std::string callsTo(DBusMock& mock, const QString& path) {
  QStringList out;
  for (const auto& call : recordedCalls(mock, path)) {
    QStringList arguments;
    for (const auto& argument : call.arguments) arguments << argument.toString();
    out << call.method + "(" + arguments.join(',') + ")";
  }
  return out.join(' ').toStdString();
}

TEST_P(KWinNightColorInterfaces, CallsGoToTheInterfaceKWinHas) {
  const auto& given = GetParam();
  PrivateBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon for a private bus";
  DBusMock kwin(bus.address(),
                QString::fromStdString((sourcePath(__FILE__).parent_path() / "kwin_night_light.py").string()),
                KWinNightColor::service, /*systemBus=*/false,
                given.nightLight ? QStringLiteral(R"({"night_light": true})") : QString());
  if (!kwin.isRunning()) GTEST_SKIP() << kwin.whyNotRunning();
  TempDir runtime;
  const auto folder = std::filesystem::path(runtime.path().toStdString());
  // An earlier run left a warmth on the screens.
  std::ofstream(folder / "kwin-night-colour") << "preview\n";

  KWinNightColor night(bus.address(), folder);
  // Asked at once, before KWin said which interface it has.
  ASSERT_TRUE(night.setNightShiftStrength((6500.0 - 3000.0) / (6500.0 - 1900.0)));
  ASSERT_TRUE(night.setNightShift(true));
  ASSERT_TRUE(night.setNightShift(false));
  const std::string expected = "stopPreview() preview(3000) stopPreview()";
  QDeadlineTimer deadline(60000);
  while (callsTo(kwin, given.usedPath) != expected && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(callsTo(kwin, given.usedPath), expected);
  EXPECT_EQ(night.interfaceInUse(), given.used);
  EXPECT_EQ(callsTo(kwin, given.unusedPath), "");
  EXPECT_TRUE(night.nightShift()) << "no refusal";
}

INSTANTIATE_TEST_SUITE_P(
    Plasma, KWinNightColorInterfaces,
    ::testing::Values(InterfaceCase{"Plasma6NightLight", true, KWinNightColor::nightLightPath, KWinNightColor::path,
                                    KWinNightColor::Interface::nightLight},
                      InterfaceCase{"Plasma5ColorCorrect", false, KWinNightColor::path, KWinNightColor::nightLightPath,
                                    KWinNightColor::Interface::colorCorrect}),
    [](const ::testing::TestParamInfo<InterfaceCase>& given) { return std::string(given.param.name); });

}  // namespace
}  // namespace tarnivox::testing
