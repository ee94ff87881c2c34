#pragma once
// What the X11 gamma tests stand on: an Xorg of their own with DUMMY0 and DUMMY1 enabled, each
// CRTC given original ramps that are no identity (a restore that wrote identity ramps would
// show), the tests' own RandR probe, a runtime folder, and the gamma dimming service over the
// server's tables with displays 1 (DUMMY0) and 2 (DUMMY1).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Linux/X11Gamma/X11GammaTables.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Linux/X11Gamma/RandRProbe.hpp"
#include "Support/TempDir.hpp"
#include "Support/XorgDummyServer.hpp"

namespace tarnivox::testing {

inline std::optional<std::string> dummyOutputOf(DisplayID display) {
  if (display == 1) return "DUMMY0";
  if (display == 2) return "DUMMY1";
  if (display == 3) return "DUMMY7";  // never enabled: drives no CRTC
  return std::nullopt;
}

// The gamma dimming service over some tables, with the two dummy displays online.
struct GammaServiceOnX11 {
  explicit GammaServiceOnX11(std::shared_ptr<GammaTables> tables) : service(repository, defaults, tables, windows) {}

  FakeDisplayRepository repository = [] {
    FakeDisplayRepository online;
    for (const DisplayID id : {1u, 2u, 3u})
      online.displayList.emplace_back(id, "Dummy " + std::to_string(id), false, std::nullopt, false, std::nullopt,
                                      false, false);
    return online;
  }();
  MemorySettingsStore defaults;
  DeskState desk{Desk{}};
  WindowServer windows{desk};
  GammaDimmingService service;
};

class X11GammaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.isRunning()) GTEST_SKIP() << server.whyNotRunning();
    ASSERT_TRUE(server.enableOutput("DUMMY1", 1280, 720, 1024, 0));
    probe = std::make_unique<RandRProbe>(server.display());
    ASSERT_TRUE(probe->isConnected());
    crtc0 = probe->crtcOf("DUMMY0");
    crtc1 = probe->crtcOf("DUMMY1");
    ASSERT_NE(crtc0, 0u);
    ASSERT_NE(crtc1, 0u);
    ASSERT_NE(crtc0, crtc1);
    size = probe->gammaSize(crtc1);
    ASSERT_GE(size, 2);
    original0 = RandRProbe::curve(probe->gammaSize(crtc0), 1.8);
    original1 = RandRProbe::curve(size, 2.2);
    ASSERT_TRUE(probe->setGamma(crtc0, original0));
    ASSERT_TRUE(probe->setGamma(crtc1, original1));
  }

  // Tables of a new run that has not restored anything yet.
  std::shared_ptr<X11GammaTables> connectTables() {
    std::string why;
    auto connection = RandRGammaConnection::open(server.display(), &why);
    EXPECT_TRUE(connection) << why;
    if (!connection) return nullptr;
    return std::make_shared<X11GammaTables>(std::move(connection), runtimeFolder(), dummyOutputOf);
  }
  std::filesystem::path runtimeFolder() const { return runtime.path("runtime").toStdString(); }

  XorgDummyServer server;
  TempDir runtime;
  std::unique_ptr<RandRProbe> probe;
  std::uint32_t crtc0 = 0;
  std::uint32_t crtc1 = 0;
  int size = 0;
  GammaRamps original0;
  GammaRamps original1;
};

// Whether every entry of `ramps` is within `tolerance` of `expected(channel, i)`; the first
// difference otherwise.
template <class Expected>
::testing::AssertionResult rampsNear(const std::optional<GammaRamps>& ramps, std::size_t size, Expected expected,
                                     double tolerance = 2) {
  if (!ramps) return ::testing::AssertionFailure() << "no ramps read back";
  if (!ramps->isWellFormed() || ramps->size() != size)
    return ::testing::AssertionFailure() << "ramps of " << ramps->size() << " entries, expected " << size;
  const std::vector<std::uint16_t>* channels[] = {&ramps->red, &ramps->green, &ramps->blue};
  for (int channel = 0; channel < 3; ++channel)
    for (std::size_t i = 0; i < size; ++i) {
      const double want = expected(channel, i);
      const double got = (*channels[channel])[i];
      if (std::abs(got - want) > tolerance)
        return ::testing::AssertionFailure() << "channel " << channel << " entry " << i << ": " << got << ", expected "
                                             << want;
    }
  return ::testing::AssertionSuccess();
}

inline double level(const GammaRamps& ramps, int channel, std::size_t i) {
  const std::vector<std::uint16_t>* channels[] = {&ramps.red, &ramps.green, &ramps.blue};
  return (*channels[channel])[i];
}

}  // namespace tarnivox::testing
