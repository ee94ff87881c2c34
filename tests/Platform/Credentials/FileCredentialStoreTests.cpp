/*
 * Checks the credential store on real files in a temporary folder: each secret is a file under its
 * own name, and the permissions of file and folder are part of the contract. A second store on the
 * same folder has to find what the first one wrote, so the value cannot live in memory alone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "Platform/Credentials/FileCredentialStore.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

// lstat reports on a link itself and not on its target. The status starts zeroed, so a path that
// does not exist gives 0, which matches no expected mode.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status.st_mode & 0777;
}

TEST(FileCredentialStore, KeepsASecretInAFileOnlyTheUserCanRead) {
  testing::TempDir dir;
  const std::filesystem::path folder = dir.path().toStdString() + "/config/credentials";
  FileCredentialStore store(folder);
  EXPECT_EQ(store.secret("token"), std::nullopt);
  store.setSecret("token", "abc");
  store.setSecret("token", "def");
  EXPECT_EQ(store.secret("token"), "def");
  EXPECT_EQ(FileCredentialStore(folder).secret("token"), "def");
  EXPECT_EQ(modeOf(folder / "token"), 0600u);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no temporary left
}

TEST(FileCredentialStore, RefusesNamesThatAreNotPlainWordsAndFilesOthersCanRead) {
  testing::TempDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  FileCredentialStore store(folder);
  for (const char* name : {"../token", "a/b", "", ".hidden"}) {
    EXPECT_THROW(store.setSecret(name, "x"), std::runtime_error) << name;
    EXPECT_THROW((void)store.secret(name), std::runtime_error) << name;
  }
  // Written past the store, because a file that the store makes is closed to others from the
  // start.
  std::ofstream(folder / "open") << "secret";
  ::chmod((folder / "open").c_str(), 0644);
  EXPECT_THROW((void)store.secret("open"), std::runtime_error);
  std::filesystem::create_symlink(folder / "open", folder / "linked");
  EXPECT_THROW((void)store.secret("linked"), std::runtime_error);
}

}  // namespace
}  // namespace tarnivox
