// The HDR profile model and the colour profile model over the desk's colour management: what
// a stored choice can put on a display.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Platform/ColorProfile/ColorSyncProfiles.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "ColorProfileTestDisplays.hpp"

namespace tarnivox {
namespace {

using color_profile_test::monitor;

// Runs the whole chain from stored text to the desk, with only the HDR state faked. Each member is
// built on earlier ones, desk, then service, then colorProfile, so their order must stay.
class HDRProfilesOnTheDeskTest : public ::testing::Test {
 protected:
  testing::TempDir folder;
  DeskState desk{DeskFile::builtIn("/tmp")};
  ColorSyncProfiles service{desk};
  testing::FakeConnectionService hdr;
  VirtualClock clock;
  ColorProfileModel colorProfile{service, clock};
  MemorySettingsStore defaults;

  void SetUp() override { hdr.hdrCapable = {monitor}; }

  // A file with the given bytes; its file URL text.
  std::string file(const QString& name, const QByteArray& bytes) {
    // The file is closed when the function returns, so its bytes are written out before a caller
    // uses the URL.
    QFile out(folder.path(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return FileURL::fromPath(folder.path(name).toStdString())->absoluteString();
  }
  std::string profile(const QString& name) {
    // The smallest ICC profile: a 128-byte header and a tag count of zero in 4 bytes. The size
    // field is big-endian, so 132 goes into byte 3, and the signature "acsp" sits at offset 36.
    QByteArray bytes(132, '\0');
    bytes[3] = static_cast<char>(132);
    bytes.replace(36, 4, "acsp");
    return file(name, bytes);
  }
  // Enters HDR with the stored HDR choice of the monitor.
  void enterHDRWithChoice(const std::string& urlText) {
    // The URL is pasted in unescaped, so it must hold no quote or backslash. The key has to match
    // what the naming function below returns for the monitor, and wasHDR false makes HDR look
    // newly entered.
    const std::string text = R"({"k2":{"hdr":{"custom":{"_0":")" + urlText + R"("}},"wasHDR":false}})";
    defaults.setValue(HDRProfileModel::defaultsKey, PropertyValue(Bytes(text.begin(), text.end())));
    // Lives only for this call; tests read the outcome from service and colorProfile.
    HDRProfileModel model(hdr, colorProfile, defaults);
    hdr.hdrOn = {monitor};
    const Display display(monitor, "Monitor", false, std::nullopt, false, "Monitor", false, false);
    model.displaysChanged({display}, [](DisplayID id) { return "k" + std::to_string(id); });
  }
};

TEST_F(HDRProfilesOnTheDeskTest, AStoredReadableProfileIsPutOnTheDisplay) {
  const auto url = profile("Studio.icc");
  enterHDRWithChoice(url);
  EXPECT_EQ(service.customProfile(monitor), FileURL::parse(url));
  EXPECT_FALSE(colorProfile.failed());
}

// One file exists but lacks the profile signature, the other is never created.
TEST_F(HDRProfilesOnTheDeskTest, AStoredFileThatIsNoProfileIsRefusedAndChangesNothing) {
  for (const auto& url : {file("Notes.icc", QByteArray(300, 'x')),
                          FileURL::fromPath(folder.path("Missing.icc").toStdString())->absoluteString()}) {
    SCOPED_TRACE(url);
    enterHDRWithChoice(url);
    EXPECT_FALSE(service.customProfile(monitor));
    EXPECT_TRUE(colorProfile.failed());
  }
}

TEST_F(HDRProfilesOnTheDeskTest, AStoredURLThatIsNoLocalFileIsNeverUsed) {
  // The record is already dropped on loading, so nothing reaches the colour profile model, unlike
  // a bad file, which is tried and fails.
  enterHDRWithChoice("https://example.com/Studio.icc");
  EXPECT_FALSE(service.customProfile(monitor));
  EXPECT_FALSE(colorProfile.failed());  // not even tried
}

}  // namespace
}  // namespace tarnivox
