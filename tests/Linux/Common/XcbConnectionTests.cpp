// The application's one connection to an X server: each event reaches the listeners registered for
// its type, in the order the server sent them, and a closed connection is told once to everyone.
// Events come from a second client of the test's own, sent to a window the connection made (such
// events go to the window's maker), and from real property changes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "Linux/Common/XcbConnection.hpp"
#include "Support/XvfbServer.hpp"

namespace tarnivox {
namespace {

using testing::XvfbServer;

// What a listener saw: who, the event's type (with the sent bit cleared) and its first data word.
struct Seen {
  std::string who;
  int type = 0;
  std::uint32_t word = 0;
  bool operator==(const Seen&) const = default;
};

std::uint32_t firstWord(const xcb_generic_event_t& event) {
  if ((event.response_type & 0x7F) == XCB_CLIENT_MESSAGE)
    return reinterpret_cast<const xcb_client_message_event_t&>(event).data.data32[0];
  if ((event.response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
    return reinterpret_cast<const xcb_property_notify_event_t&>(event).atom;
  return reinterpret_cast<const xcb_client_message_event_t&>(event).data.data32[0];
}

// Another client of the same server: it sends events to a window and changes its properties.
class OtherClient {
 public:
  explicit OtherClient(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {}
  ~OtherClient() { xcb_disconnect(connection_); }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  // An event of `type` with `word` as its first data word, sent to `window` with no event mask:
  // the server gives it to the client that made the window.
  void send(std::uint32_t window, std::uint8_t type, std::uint32_t word) {
    xcb_client_message_event_t event{};
    event.response_type = type;
    event.format = 32;
    event.window = window;
    event.type = XCB_ATOM_STRING;
    event.data.data32[0] = word;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  }
  void changeProperty(std::uint32_t window, std::uint32_t atom) {
    const std::uint32_t value = 1;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32, 1, &value);
  }
  // Returns once the server has done (and so delivered) everything sent so far.
  void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

 private:
  xcb_connection_t* connection_;
};

class XcbConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server->isRunning()) GTEST_SKIP() << "needs Xvfb";
    connection = XcbConnection::open(server->display());
    ASSERT_TRUE(connection->isUsable()) << connection->whyUnusable();
    auto* xcb = connection->xcb();
    window = xcb_generate_id(xcb);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, connection->root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    XcbReply reply(xcb_query_extension_reply(xcb, xcb_query_extension(xcb, 5, "RANDR"), nullptr), &std::free);
    ASSERT_TRUE(reply && reply->present) << "Xvfb without RandR";
    firstRandREvent = reply->first_event;
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    other = std::make_unique<OtherClient>(server->display());
  }

  // Listens as `who` to `types`, adding what it sees to `seen` (and "taken" after a take-in).
  std::shared_ptr<void> listen(const std::string& who, XcbConnection::EventTypes types) {
    return connection->listen({types,
                               [this, who](const xcb_generic_event_t& event) {
                                 seen.push_back({who, event.response_type & 0x7F, firstWord(event)});
                               },
                               [this, who] { seen.push_back({who, 0, 0}); }});
  }

  using XcbReply = std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)>;
  std::unique_ptr<XvfbServer> server = std::make_unique<XvfbServer>();
  std::shared_ptr<XcbConnection> connection;
  std::unique_ptr<OtherClient> other;
  std::uint32_t window = 0;
  std::uint8_t firstRandREvent = 0;
  std::vector<Seen> seen;
  static constexpr std::uint32_t last = 99;
  const Seen lastSeen{"core", XCB_CLIENT_MESSAGE, last};
};

TEST_F(XcbConnectionTest, EachListenerGetsTheEventsOfItsTypesInTheServersOrder) {
  const auto core = listen("core", XcbConnection::coreEvents({XCB_CLIENT_MESSAGE, XCB_PROPERTY_NOTIFY}));
  const auto randr = listen("randr", XcbConnection::extensionEvents(firstRandREvent, 2));
  const auto keys = listen("keys", XcbConnection::coreEvents({XCB_KEY_PRESS, XCB_KEY_RELEASE}));
  const int screenChange = firstRandREvent;
  const int randrNotify = firstRandREvent + 1;
  const int beyondRandR = firstRandREvent + 2;  // another extension's: nobody listens

  other->send(window, XCB_CLIENT_MESSAGE, 1);
  other->send(window, screenChange, 2);
  other->changeProperty(window, XCB_ATOM_WM_NAME);
  other->send(window, beyondRandR, 3);
  other->send(window, randrNotify, 4);
  other->send(window, XCB_CLIENT_MESSAGE, 5);
  other->send(window, XCB_CLIENT_MESSAGE, last);  // once it is seen, everything before it is
  other->sync();
  ASSERT_TRUE(XvfbServer::waitFor([&] { return std::find(seen.begin(), seen.end(), lastSeen) != seen.end(); }));

  // The events in the order sent, each to its listeners alone; then each listener's end of the
  // take-in (the events may take more than one).
  std::vector<Seen> events;
  for (const auto& one : seen)
    if (one.type != 0) events.push_back(one);
  EXPECT_EQ(events, (std::vector<Seen>{{"core", XCB_CLIENT_MESSAGE, 1},
                                       {"randr", screenChange, 2},
                                       {"core", XCB_PROPERTY_NOTIFY, XCB_ATOM_WM_NAME},
                                       {"randr", randrNotify, 4},
                                       {"core", XCB_CLIENT_MESSAGE, 5},
                                       lastSeen}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().type, 0) << "a take-in ends with its listeners told";
  for (const auto* who : {"core", "randr", "keys"})
    EXPECT_NE(std::find(seen.end() - 3, seen.end(), Seen{who, 0, 0}), seen.end()) << who;
}

TEST_F(XcbConnectionTest, AListenerThatIsGoneGetsNothing) {
  auto gone = listen("gone", XcbConnection::coreEvents({XCB_CLIENT_MESSAGE}));
  const auto stays = listen("stays", XcbConnection::coreEvents({XCB_CLIENT_MESSAGE}));
  gone.reset();
  other->send(window, XCB_CLIENT_MESSAGE, 7);
  other->send(window, XCB_CLIENT_MESSAGE, last);
  other->sync();
  ASSERT_TRUE(XvfbServer::waitFor([&] { return seen.size() >= 2; }));
  EXPECT_EQ(seen.front(), (Seen{"stays", XCB_CLIENT_MESSAGE, 7}));
  for (const auto& one : seen) EXPECT_EQ(one.who, "stays");
}

// A listener that takes in again while an event is handed out: what came since is handed out
// after the events read before it, never ahead of them.
TEST_F(XcbConnectionTest, ATakeInFromAListenerKeepsTheOrder) {
  bool sentMore = false;
  const auto nested = connection->listen({XcbConnection::coreEvents({XCB_CLIENT_MESSAGE}),
                                          [&](const xcb_generic_event_t& event) {
                                            seen.push_back({"core", XCB_CLIENT_MESSAGE, firstWord(event)});
                                            if (sentMore) return;
                                            sentMore = true;
                                            other->send(window, XCB_CLIENT_MESSAGE, 3);
                                            other->send(window, XCB_CLIENT_MESSAGE, 4);
                                            other->sync();
                                            connection->takeIn();
                                          },
                                          nullptr});
  other->send(window, XCB_CLIENT_MESSAGE, 1);
  other->send(window, XCB_CLIENT_MESSAGE, 2);
  other->sync();
  ASSERT_TRUE(XvfbServer::waitFor([&] {
    connection->takeIn();
    return seen.size() >= 4;
  }));
  EXPECT_EQ(seen, (std::vector<Seen>{{"core", XCB_CLIENT_MESSAGE, 1},
                                     {"core", XCB_CLIENT_MESSAGE, 2},
                                     {"core", XCB_CLIENT_MESSAGE, 3},
                                     {"core", XCB_CLIENT_MESSAGE, 4}}));
}

// A wait for a reply reads the events before it into the connection's queue, where the socket
// no longer tells of them: a scheduled take-in hands them out.
TEST_F(XcbConnectionTest, EventsAWaitQueuedAreHandedOutOnTheNextTurn) {
  const auto core = listen("core", XcbConnection::coreEvents({XCB_CLIENT_MESSAGE}));
  other->send(window, XCB_CLIENT_MESSAGE, 9);
  other->sync();
  auto* xcb = connection->xcb();
  std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
  connection->scheduleTakeIn();
  ASSERT_TRUE(XvfbServer::waitFor([&] { return !seen.empty(); }));
  EXPECT_EQ(seen.front(), (Seen{"core", XCB_CLIENT_MESSAGE, 9}));
}

TEST_F(XcbConnectionTest, RootEventsAreTheUnionOfWhatIsAsked) {
  connection->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
  connection->selectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  auto* xcb = connection->xcb();
  const auto attributes = xcb_get_window_attributes_reply(
      xcb, xcb_get_window_attributes(xcb, connection->root()), nullptr);
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->your_event_mask, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  std::free(attributes);
}

TEST_F(XcbConnectionTest, AServerThatGoesAwayIsToldOnceToEveryone) {
  int first = 0;
  int second = 0;
  int gone = 0;
  const auto one = connection->onLost([&] { ++first; });
  const auto two = connection->onLost([&] { ++second; });
  (void)connection->onLost([&] { ++gone; });  // its handle dropped at once
  other.reset();
  server.reset();
  ASSERT_TRUE(XvfbServer::waitFor([&] {
    auto* xcb = connection->xcb();
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    connection->takeIn();
    return !connection->isAlive();
  }));
  for (int i = 0; i < 3; ++i) connection->takeIn();
  connection->scheduleTakeIn();
  bool turned = false;  // posted after the scheduled take-in, so run after it
  QMetaObject::invokeMethod(qApp, [&] { turned = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(XvfbServer::waitFor([&] { return turned; }));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(gone, 0);
}

TEST(XcbConnectionRefusalTest, NoServerGivesAReasonAndNothingToTakeIn) {
  const auto connection = XcbConnection::open(":4093");
  EXPECT_FALSE(connection->isUsable());
  EXPECT_FALSE(connection->isAlive());
  EXPECT_EQ(connection->whyUnusable(), XcbConnection::noServer);
  EXPECT_EQ(connection->xcb(), nullptr);
  connection->takeIn();
  connection->scheduleTakeIn();
}

}  // namespace
}  // namespace tarnivox
