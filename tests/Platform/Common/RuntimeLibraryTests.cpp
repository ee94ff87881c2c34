#include <gtest/gtest.h>

#include <dlfcn.h>
#include <libudev.h>
#include <xcb/xcb_keysyms.h>

#include "Platform/Common/RuntimeLibrary.hpp"

// Declared so that a table can name it; no library defines it.
extern "C" int tarnivox_absent_symbol(int);

namespace tarnivox {
namespace {

// A member is named without its prefix; `new` can name none, so the context's two keep theirs.
#define TARNIVOX_TEST_UDEV_FUNCTIONS(X) \
  X(, udev_new)                         \
  X(, udev_unref)                       \
  X(udev_, set_userdata)                \
  X(udev_, get_userdata)
TARNIVOX_RUNTIME_FUNCTIONS(TestUdevFunctions, "libudev.so.1", TARNIVOX_TEST_UDEV_FUNCTIONS);

// A real function first and last, the absent one between them.
#define TARNIVOX_TEST_INCOMPLETE_FUNCTIONS(X) \
  X(xcb_, key_symbols_alloc)                  \
  X(, tarnivox_absent_symbol)                 \
  X(xcb_, key_symbols_free)
TARNIVOX_RUNTIME_FUNCTIONS(TestIncompleteFunctions, "libxcb-keysyms.so.1", TARNIVOX_TEST_INCOMPLETE_FUNCTIONS);

bool isLoaded(const char* soname) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

TEST(RuntimeLibraryTest, ATableOfARealLibraryResolvesWorksAndStaysLoaded) {
  ASSERT_FALSE(isLoaded("libudev.so.1")) << "the test program must not bring libudev itself";
  const auto udev = RuntimeFunctions<TestUdevFunctions>::open("libudev.so.1");
  ASSERT_TRUE(udev) << udev.error();
  EXPECT_EQ(udev.error(), "");
  auto* context = udev->udev_new();
  ASSERT_NE(context, nullptr);
  int marker = 0;
  udev->set_userdata(context, &marker);
  EXPECT_EQ(udev->get_userdata(context), &marker);
  udev->udev_unref(context);
  // Nothing closes it again: threads and callbacks it started may outlive the table's users.
  EXPECT_TRUE(isLoaded("libudev.so.1"));
}

TEST(RuntimeLibraryTest, AMissingLibraryOrSymbolLeavesNoTableAndSaysWhich) {
  const auto absent = RuntimeFunctions<TestUdevFunctions>::open("libtarnivox-absent.so.0");
  EXPECT_FALSE(absent);
  EXPECT_EQ(absent.error().rfind("cannot open libtarnivox-absent.so.0 (libtarnivox-absent.so.0: ", 0), 0)
      << absent.error();
  EXPECT_NE(absent.error().find("No such file"), std::string::npos) << absent.error();

  ASSERT_FALSE(isLoaded("libxcb-keysyms.so.1")) << "the test program must not bring libxcb-keysyms itself";
  const auto incomplete = RuntimeFunctions<TestIncompleteFunctions>::open("libxcb-keysyms.so.1");
  EXPECT_FALSE(incomplete);
  EXPECT_EQ(incomplete.error().rfind("libxcb-keysyms.so.1 lacks tarnivox_absent_symbol (", 0), 0) << incomplete.error();
  EXPECT_NE(incomplete.error().find("undefined symbol: tarnivox_absent_symbol"), std::string::npos)
      << incomplete.error();
  // Nothing of it is in use, so it is not kept.
  EXPECT_FALSE(isLoaded("libxcb-keysyms.so.1"));
}

}  // namespace
}  // namespace tarnivox
