/*
 * Checks the doubles for the studio compositor, the capture permission and picture-in-picture. The
 * coroutine helpers start a request and turn an exception into a flag, as the dropped task could
 * not pass it to the test. They set the flag but do not clear it, so each test checks success
 * first and provokes the failure last.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <vector>

#include "Support/Doubles/FakePictureServices.hpp"

namespace tarnivox {
namespace {

QCoro::Task<void> startStudio(StudioCompositor& compositor, bool& failed) {
  // A named list: GCC 12 cannot keep a braced temporary alive across the suspension.
  std::vector<StudioTileSource> tiles{StudioTileSource{100, Rect(12, 12, 100, 100)}};
  try {
    co_await compositor.start(7, tiles, 60);
  } catch (const std::exception&) {
    failed = true;
  }
}

TEST(FakeStudioCompositor, StartsStopsAndReportsFailures) {
  testing::FakeStudioCompositor compositor;
  std::vector<std::string> failures;
  compositor.onFailure = [&](const std::string& text) { failures.push_back(text); };
  bool failed = false;
  startStudio(compositor, failed);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(compositor.isRunning());
  EXPECT_EQ(compositor.tiles.size(), 1u);
  // A failure after the start is reported through onFailure and stops the compositor; a failure to
  // start, below, arrives as an exception from start.
  compositor.failWhileRunning("stream stopped");
  EXPECT_FALSE(compositor.isRunning());
  EXPECT_EQ(failures, std::vector<std::string>{"stream stopped"});

  compositor.failStartWith = "no screen";
  startStudio(compositor, failed);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(compositor.isRunning());
}

TEST(FakeCapturePermission, DeclinedRequestStaysDenied) {
  testing::FakeVideoFilterService filters;
  filters.permission = {false, false, 0};
  EXPECT_FALSE(filters.requestCapturePermission());
  EXPECT_FALSE(filters.hasCapturePermission());
  filters.permission.grantsOnRequest = true;
  EXPECT_TRUE(filters.requestCapturePermission());
  // The declined request counts as well as the granted one.
  EXPECT_EQ(filters.permission.requests, 2);
}

QCoro::Task<void> showDisplay(PictureInPictureService& service, bool& failed) {
  try {
    co_await service.show(3, "Display", std::nullopt);
  } catch (const std::exception&) {
    failed = true;
  }
}

TEST(FakePictureInPictureService, ClosingReportsWhy) {
  testing::FakePictureInPictureService service;
  std::vector<std::optional<std::string>> reasons;
  service.onClosed = [&](DisplayID, std::optional<std::string> reason) { reasons.push_back(std::move(reason)); };
  bool failed = false;
  showDisplay(service, failed);
  EXPECT_TRUE(service.isShown(3));
  service.fail(3, "capture ended");
  // The failure closed display 3, so it must be shown again for the next close to have something
  // to report.
  showDisplay(service, failed);
  service.close(3);
  service.close(3);  // not shown any more: no second report
  EXPECT_FALSE(failed);
  // A failure passes its text and a plain close passes nullopt, which is how a listener tells them
  // apart.
  EXPECT_EQ(reasons, (std::vector<std::optional<std::string>>{std::string("capture ended"), std::nullopt}));

  service.permission.granted = false;
  showDisplay(service, failed);
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace tarnivox
