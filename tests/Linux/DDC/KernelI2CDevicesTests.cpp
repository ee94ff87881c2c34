#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "Linux/DDC/I2CDevice.hpp"
#include "Support/HostileFiles.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// Only a character device is an I2C device; anything else at its path is refused at once, and a
// missing one says so (the i2c-dev module is not loaded).
TEST(KernelI2CDevices, OnlyACharacterDeviceOpensAndNothingElseIsWaitedOn) {
  testing::TempDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  std::ofstream(root / "i2c-1") << "not a device";
  ASSERT_EQ(::mkfifo((root / "i2c-2").c_str(), 0600), 0);
  std::filesystem::create_directory(root / "i2c-3");
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {{"i2c-0", ENOENT}, {"i2c-1", ENOTTY}, {"i2c-2", ENOTTY}, {"i2c-3", EISDIR}};
  KernelI2CDevices devices;
  for (const auto& tried : cases) {
    SCOPED_TRACE(tried.name);
    I2CDevices::Opened opened;
    ASSERT_TRUE(testing::endsWithin(10s, QString::fromStdString((root / "i2c-2").string()),
                                    [&] { opened = devices.open(root / tried.name); }));
    EXPECT_FALSE(opened.device);
    EXPECT_EQ(opened.error, tried.error);
  }
}

}  // namespace
}  // namespace tarnivox
