// The application's own Wayland connection, against a headless KWin of the suite's own.
#include <gtest/gtest.h>

#include <kde-output-device-v2-client.h>
#include <kde-output-management-v2-client.h>
#include <wayland-client.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "Linux/Wayland/WaylandConnection.hpp"
#include "Support/HeadlessKWin.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

// open() hands back an object even when nothing listens on the socket, so callers test isUsable()
// and not the pointer. Every question still has an answer in that state: no display, no globals,
// and a round trip that fails.
TEST(WaylandConnectionWithoutCompositor, IsUnusableAndSaysWhy) {
  testing::TempDir folder;
  const auto connection = WaylandConnection::open(folder.path("no-such-socket").toStdString());
  EXPECT_FALSE(connection->isUsable());
  EXPECT_FALSE(connection->isAlive());
  EXPECT_EQ(connection->whyUnusable(), WaylandConnection::noCompositor);
  EXPECT_EQ(connection->display(), nullptr);
  EXPECT_TRUE(connection->globals().empty());
  EXPECT_FALSE(connection->roundTrip(std::chrono::milliseconds(100)));
}

// The bound version is the smaller of the two numbers: offered 4 with 3 known gives 3, offered 2
// with 3 known gives 2. Asking for more than is offered is a protocol error, and going past the
// known version could bring events the client has no handler for.
TEST(WaylandConnectionVersions, AGlobalIsBoundAtTheLowerOfTheOfferedAndTheNewestKnown) {
  struct Case {
    std::uint32_t offered, newest, bound;
  };
  for (const auto& [offered, newest, bound] : std::vector<Case>{{2, 3, 2}, {4, 3, 3}, {3, 3, 3}, {1, 2, 1}})
    EXPECT_EQ(WaylandConnection::boundVersion({7, "kde_output_management_v2", offered}, newest), bound)
        << offered << " " << newest;
}

using WaylandConnectionTest = testing::WithHeadlessKWin<>;

TEST_F(WaylandConnectionTest, ListsTheCompositorsGlobalsAndAnswersRoundTrips) {
  const auto connection = WaylandConnection::open(kwin->socket().toStdString());
  ASSERT_TRUE(connection->isUsable()) << connection->whyUnusable();
  EXPECT_TRUE(connection->isAlive());
  // The compositor announces one device global for each output, and this one runs with two.
  EXPECT_EQ(connection->globals(kde_output_device_v2_interface.name).size(), 2u);
  const auto management = connection->globals(kde_output_management_v2_interface.name);
  ASSERT_EQ(management.size(), 1u);
  EXPECT_GE(management.front().version, 2u);
  EXPECT_EQ(connection->globals("no_such_interface_v1").size(), 0u);
  EXPECT_TRUE(connection->roundTrip(std::chrono::seconds(30)));
  // A device bound at a version the compositor offers describes itself.
  const auto device = connection->globals(kde_output_device_v2_interface.name).front();
  // bind() gives a plain wl_proxy that the caller owns.
  auto* bound = connection->bind(device, kde_output_device_v2_interface, 2);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(wl_proxy_get_version(bound), WaylandConnection::boundVersion(device, 2));
  // This frees only the client's side and sends the compositor nothing.
  wl_proxy_destroy(bound);
}

// A protocol error closes the connection: everyone who asked is told once, and nothing more is
// asked of it.
TEST_F(WaylandConnectionTest, TheCompositorsClosingIsToldOnceToEveryone) {
  const auto connection = WaylandConnection::open(kwin->socket().toStdString());
  ASSERT_TRUE(connection->isUsable());
  int first = 0, second = 0;
  const auto one = connection->onLost([&] { ++first; });
  const auto two = connection->onLost([&] { ++second; });
  // A configuration applied twice is KWin's protocol error.
  const auto global = connection->globals(kde_output_management_v2_interface.name).front();
  // The generic proxy is cast to the type of the interface it was bound with; the two must name
  // the same interface.
  auto* management = reinterpret_cast<kde_output_management_v2*>(
      connection->bind(global, kde_output_management_v2_interface, 1));
  auto* configuration = kde_output_management_v2_create_configuration(management);
  kde_output_configuration_v2_apply(configuration);
  kde_output_configuration_v2_apply(configuration);
  // The round trip sends both queued applies, and it fails because the error ends the connection
  // before an answer can come.
  EXPECT_FALSE(connection->roundTrip(std::chrono::seconds(30)));
  QDeadlineTimer deadline(30'000);
  // The loss may be told only from the event loop, so the connection and Qt are both given turns
  // until the first listener hears of it or thirty seconds pass.
  while (first == 0 && !deadline.hasExpired()) {
    connection->takeIn();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // One more turn after the loss: a second telling would push the counts past one.
  connection->takeIn();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(connection->isAlive());
  // On a lost connection bind() answers null, even for a global that was listed while it was
  // alive.
  EXPECT_EQ(connection->bind(global, kde_output_management_v2_interface, 1), nullptr);
  // The client's objects outlive the protocol error and still have to be freed, before the
  // connection they belong to goes at the end of the scope.
  kde_output_configuration_v2_destroy(configuration);
  kde_output_management_v2_destroy(management);
}

}  // namespace
}  // namespace tarnivox
