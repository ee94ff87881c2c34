// The tests' Xorg itself: what the gamma tests and benchmark rely on.
#include <gtest/gtest.h>

#include "Linux/X11Gamma/RandRProbe.hpp"
#include "Support/XorgDummyServer.hpp"

namespace tarnivox::testing {
namespace {

// A mode size is defined once and then taken by every output enabled at it.
TEST(XorgDummyServer, OutputsEnabledAtTheSameSizeEachDriveACrtc) {
  XorgDummyServer server;
  if (!server.isRunning()) GTEST_SKIP() << server.whyNotRunning();
  for (int output = 1; output <= 3; ++output)
    EXPECT_TRUE(server.enableOutput(QString("DUMMY%1").arg(output), 1280, 720, output * 1280, 0)) << output;
  RandRProbe probe(server.display());
  for (const char* output : {"DUMMY1", "DUMMY2", "DUMMY3"}) EXPECT_NE(probe.crtcOf(output), 0u) << output;
}

}  // namespace
}  // namespace tarnivox::testing
