// The desktop portal's screen casts and global shortcuts against a portal stand-in of the test's
// own (python3-dbusmock on a private bus, tests/Support/portal_stand_in.py): the grant's steps and
// what each carries, the restore token stored and sent on the next start (and never logged), a
// refusal reaching the stream's error path with its reason, the shortcuts bound with their
// descriptions and triggers and run by the portal's Activated signal, and a portal without those
// interfaces offering nothing. No one here can click the real portal's dialog; a real PipeWire
// stream through the portal's handed-over socket is tested beside the consumer's own tests
// (tests/Linux/PipeWire).

#include <gtest/gtest.h>

#include <QDBusArgument>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Linux/Common/BusAccess.hpp"
#include "Linux/Portal/DesktopPortal.hpp"
#include "Linux/Portal/PortalGlobalShortcuts.hpp"
#include "Linux/Portal/PortalScreenCapture.hpp"
#include "Linux/Portal/PortalScreenCast.hpp"
#include "Support/EventLoop.hpp"
#include "Support/PortalStandIn.hpp"
#include "Support/PrivateBus.hpp"
#include "Platform/VideoFilter/VideoFilterWindows.hpp"
#include "System/Capture/CaptureStream.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox::testing {
namespace {

constexpr std::string_view tokenKey = PortalScreenCapture::restoreTokenKey;

// Two displays side by side in the compositor's layout.
std::vector<PortalScreenCapture::Display> twoDisplays() {
  return {{7, Rect(0, 0, 1280, 1024), std::nullopt}, {9, Rect(1280, 0, 1920, 1080), std::nullopt}};
}

CaptureConfiguration configurationOf(bool showsCursor) {
  CaptureConfiguration configuration;
  configuration.width = 1920;
  configuration.height = 1080;
  configuration.showsCursor = showsCursor;
  return configuration;
}

// The reasons a stream ended with, written on whichever thread reported them.
struct Ends {
  std::mutex mutex;
  std::vector<std::string> reasons;

  void watch(CaptureStream& stream) {
    stream.onStopWithError = [this](const std::string& reason) {
      const std::lock_guard lock(mutex);
      reasons.push_back(reason);
    };
  }
  std::vector<std::string> taken() {
    const std::lock_guard lock(mutex);
    return reasons;
  }
};

class DesktopPortalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new PrivateBus;
    portal_ = new PortalStandIn(bus_->address(), PortalStandIn::screenCastAndShortcuts);
  }
  static void TearDownTestSuite() {
    delete portal_;
    delete bus_;
    portal_ = nullptr;
    bus_ = nullptr;
  }
  void SetUp() override {
    if (!portal_->isRunning()) GTEST_SKIP() << portal_->whyNotRunning();
    client_ = std::make_unique<OwnBusConnection>(QDBusConnection::SessionBus, bus_->address(), "portal test");
    ASSERT_TRUE(client_->isConnected());
    ASSERT_TRUE(portal_->serve(client_->get()));
    ASSERT_TRUE(portal_->exec("self.start_code = 0; self.streams = []; self.next_tokens = []; self.hold = False; "
                              "self.held = []; self.bind_code = 0; self.pipewire = ''"));
    portal_->mock().mock(PortalStandIn::path, "ClearCalls");
  }
  void TearDown() override { client_.reset(); }

  QDBusConnection& client() { return client_->get(); }
  static std::size_t callCount(const QString& method) { return portal_->calls(method).size(); }
  // The calls a session object of the stand-in received.
  static std::vector<RecordedCall> sessionCalls(const QString& session) {
    return recordedCalls(portal_->mock(), session);
  }

  static inline PrivateBus* bus_ = nullptr;
  static inline PortalStandIn* portal_ = nullptr;
  std::unique_ptr<OwnBusConnection> client_;
  MemorySettingsStore settings_;
};

TEST_F(DesktopPortalTest, TheGrantIsAwaitedWithoutHoldingTheLoopAndItsTokenIsStoredSentNextAndNeverLogged) {
  ASSERT_TRUE(portal_->exec("self.streams = [(41, (1280, 0), (1920, 1080)), (40, (0, 0), (1280, 1024))]; "
                            "self.next_tokens = ['grant-one-7f3a', 'grant-two-c91e']; self.hold = True"));
  ScopedLogCapture log;
  PortalScreenCapture capture(client(), settings_, twoDisplays);
  CaptureContentFilter filter;
  filter.display = 9;
  auto first = capture.makeStream(filter, configurationOf(false));
  Ends ends;
  ends.watch(*first);
  first->addOutput([](const CaptureSample&) {});
  first->start();
  EXPECT_TRUE(first->isRunning());
  // The user has not answered yet: the loop runs on, nothing is stored and nothing ended.
  ASSERT_TRUE(pumpUntil([&] { return callCount("Start") == 1; }));
  pumpFor(200);
  EXPECT_FALSE(settings_.contains(tokenKey));
  EXPECT_TRUE(ends.taken().empty());
  EXPECT_EQ(callCount("OpenPipeWireRemote"), 0u);
  const auto selected = portal_->calls("SelectSources");
  ASSERT_EQ(selected.size(), 1u);
  const auto asked = PortalStandIn::options(selected[0]);
  EXPECT_EQ(asked.value("types").toUInt(), 1u);
  EXPECT_EQ(asked.value("cursor_mode").toUInt(), 1u);  // hidden, as the stream asks
  EXPECT_EQ(asked.value("persist_mode").toUInt(), 2u);
  EXPECT_TRUE(asked.value("multiple").toBool());
  EXPECT_FALSE(asked.contains("restore_token"));
  // The session was asked for under a token of ours, at the path that token names.
  const auto created = portal_->calls("CreateSession");
  ASSERT_EQ(created.size(), 1u);
  const QString session =
      DesktopPortal::sessionPath(client(), PortalStandIn::options(created[0]).value("session_handle_token").toString());
  EXPECT_EQ(qdbus_cast<QDBusObjectPath>(selected[0].arguments.value(0)).path(), session);

  ASSERT_TRUE(portal_->exec("self.answer_held()"));
  ASSERT_TRUE(pumpUntil([&] { return callCount("OpenPipeWireRemote") == 1; }));
  EXPECT_EQ(settings_.stringValue(tokenKey), "grant-one-7f3a");
  EXPECT_TRUE(ends.taken().empty());
  // Stopping ends the portal's session.
  first->stop();
  ASSERT_TRUE(pumpUntil([&] {
    const auto calls = sessionCalls(session);
    return !calls.empty() && calls.back().method == "Close";
  }));

  // The next start restores the grant with the stored token and keeps the new one.
  auto second = capture.makeStream(filter, configurationOf(true));
  ends.watch(*second);
  second->addOutput([](const CaptureSample&) {});
  second->start();
  ASSERT_TRUE(pumpUntil([&] { return callCount("Start") == 2; }));
  const auto again = PortalStandIn::options(portal_->calls("SelectSources").at(1));
  EXPECT_EQ(again.value("restore_token").toString(), "grant-one-7f3a");
  EXPECT_EQ(again.value("cursor_mode").toUInt(), 2u);  // drawn in
  ASSERT_TRUE(portal_->exec("self.answer_held()"));
  ASSERT_TRUE(pumpUntil([&] { return settings_.stringValue(tokenKey) == "grant-two-c91e"; }));
  second->stop();
  EXPECT_TRUE(ends.taken().empty());

  for (const auto& record : log.records()) EXPECT_EQ(record.message.find("grant-"), std::string::npos) << record.message;
  EXPECT_FALSE(log.records().empty());
}

TEST_F(DesktopPortalTest, StoppingAStreamWhileTheUserIsAskedClosesTheDialogAndTheNextStartGoesOn) {
  ASSERT_TRUE(portal_->exec("self.streams = [(41, (1280, 0), (1920, 1080))]; self.hold = True"));
  PortalScreenCapture capture(client(), settings_, twoDisplays);
  CaptureContentFilter filter;
  filter.display = 9;
  Ends ends;
  auto first = capture.makeStream(filter, configurationOf(true));
  ends.watch(*first);
  first->start();
  ASSERT_TRUE(pumpUntil([&] { return callCount("Start") == 1; }));
  const QString asking =
      DesktopPortal::requestPath(client(), PortalStandIn::options(portal_->calls("Start")[0]).value("handle_token").toString());
  const QString session = DesktopPortal::sessionPath(
      client(), PortalStandIn::options(portal_->calls("CreateSession")[0]).value("session_handle_token").toString());
  first->stop();
  const auto closed = [&](const QString& path) {
    return pumpUntil([&] {
      const auto calls = sessionCalls(path);
      return !calls.empty() && calls.back().method == "Close";
    });
  };
  EXPECT_TRUE(closed(asking)) << "the dialog closes";
  EXPECT_TRUE(closed(session));

  // The user never answers the closed dialog: the next start does not wait for it.
  ASSERT_TRUE(portal_->exec("self.hold = False"));
  auto second = capture.makeStream(filter, configurationOf(true));
  ends.watch(*second);
  second->start();
  ASSERT_TRUE(pumpUntil([&] { return callCount("OpenPipeWireRemote") == 1; }));
  EXPECT_EQ(callCount("Start"), 2u);
  second->stop();
  EXPECT_TRUE(ends.taken().empty());
}

TEST_F(DesktopPortalTest, ARefusalOrAnEndedRequestReachesTheErrorPathWithItsReason) {
  struct Case {
    int code;
    std::string reason;
  };
  for (const auto& [code, reason] : {Case{1, PortalScreenCapture::refusedText}, Case{2, PortalScreenCapture::failedText}}) {
    SCOPED_TRACE(code);
    portal_->mock().mock(PortalStandIn::path, "ClearCalls");
    ASSERT_TRUE(portal_->exec(QStringLiteral("self.start_code = %1; self.streams = [(41, (1280, 0), (1920, 1080))]; "
                                             "self.next_tokens = ['never-given']")
                                  .arg(code)));
    PortalScreenCapture capture(client(), settings_, twoDisplays);
    CaptureContentFilter filter;
    filter.display = 9;
    auto stream = capture.makeStream(filter, configurationOf(true));
    Ends ends;
    ends.watch(*stream);
    stream->start();
    ASSERT_TRUE(pumpUntil([&] { return !ends.taken().empty(); }));
    pumpFor(100);
    EXPECT_EQ(ends.taken(), std::vector<std::string>{reason});
    EXPECT_EQ(callCount("OpenPipeWireRemote"), 0u);
    EXPECT_FALSE(settings_.contains(tokenKey));
    // The session made for the refused grant is closed.
    const auto created = portal_->calls("CreateSession");
    ASSERT_EQ(created.size(), 1u);
    const QString session = DesktopPortal::sessionPath(
        client(), PortalStandIn::options(created[0]).value("session_handle_token").toString());
    ASSERT_TRUE(pumpUntil([&] {
      const auto calls = sessionCalls(session);
      return !calls.empty() && calls.back().method == "Close";
    }));
  }
}

TEST_F(DesktopPortalTest, ADisplayTheUserDidNotShareEndsTheStreamAndWindowsLeftOutCannotBeHad) {
  ASSERT_TRUE(portal_->exec("self.streams = [(40, (0, 0), (1280, 1024))]"));
  PortalScreenCapture capture(client(), settings_, twoDisplays);
  CaptureContentFilter filter;
  filter.display = 9;
  auto stream = capture.makeStream(filter, configurationOf(true));
  Ends ends;
  ends.watch(*stream);
  stream->start();
  ASSERT_TRUE(pumpUntil([&] { return !ends.taken().empty(); }));
  EXPECT_EQ(ends.taken(), std::vector<std::string>{PortalScreenCapture::notSharedText});
  EXPECT_EQ(callCount("OpenPipeWireRemote"), 0u);

  // The portal shows whole monitors.
  CaptureContentFilter without = filter;
  without.excludedWindows = {12};
  CaptureContentFilter only = filter;
  only.includedWindows = std::vector<std::uint32_t>{12};
  for (const auto& asked : {without, only}) {
    try {
      capture.makeStream(asked, configurationOf(true));
      ADD_FAILURE() << "a stream without windows was made";
    } catch (const CaptureRefusal& refusal) {
      EXPECT_EQ(refusal.what(), PortalScreenCapture::windowsText);
    }
  }
  EXPECT_THROW(stream->updateContentFilter(without), CaptureRefusal);
}

// A filter window must leave itself out of the picture it filters, which the portal cannot: the
// filter fails with the reason before anything is asked of the portal.
TEST_F(DesktopPortalTest, AFilterWindowSaysWhyItCannotRunOverThePortal) {
  DeskState desk{DeskFile::parse(R"({"displays": [{"id": 1, "screenName": "Monitor", "main": true,
                                      "modes": [{"id": 1, "width": 1920, "height": 1080}]}]})",
                                 "/tmp")};
  WindowServer server{desk};
  PortalScreenCapture capture(
      client(), settings_, [] { return std::vector<PortalScreenCapture::Display>{{1, Rect(0, 0, 1920, 1080), std::nullopt}}; },
      &server);
  VideoFilterWindows filters{server, capture};
  std::vector<std::string> failures;
  filters.onFailure = [&](DisplayID display, const std::string& reason) {
    failures.push_back(std::to_string(display) + ": " + reason);
  };
  VideoFilter grey;
  grey.saturation = 0;
  filters.cover({1});
  filters.setPasses({{1, VideoFilterPass(grey, nullptr, 1.0f)}});
  ASSERT_TRUE(pumpUntil([&] { return !failures.empty(); }));
  EXPECT_EQ(failures, std::vector<std::string>{"1: " + PortalScreenCapture::windowsText});
  // Its own window, which it named to leave out, was listed: no portal session was asked for.
  EXPECT_EQ(callCount("CreateSession"), 0u);
}

// Which of the portal's streams is a display: by place and size in the compositor's layout, which
// the portal may give shifted from the display list's (the list puts the main display at the
// origin), or by size alone from a portal that names no places.
TEST(PortalStreamOfDisplay, IsTheStreamAtItsPlaceWithItsSizeInThePortalsCoordinates) {
  using Stream = PortalScreenCast::Stream;
  const auto displays = twoDisplays();  // 7: 1280×1024 at the origin, 9: 1920×1080 right of it
  const auto layout = PortalScreenCapture::layoutOf(displays);
  const auto placed = [](std::uint32_t node, int x, int y, int w, int h) {
    return Stream{node, QPoint(x, y), QSize(w, h)};
  };
  struct Case {
    const char* name;
    std::vector<Stream> streams;
    std::optional<std::uint32_t> seven;
    std::optional<std::uint32_t> nine;
  };
  const Case cases[] = {
      {"both, in the list's places", {placed(41, 1280, 0, 1920, 1080), placed(40, 0, 0, 1280, 1024)}, 40, 41},
      {"both, the layout shifted", {placed(41, 0, 0, 1920, 1080), placed(40, -1280, 0, 1280, 1024)}, 40, 41},
      {"one shared, shifted", {placed(41, 100, 50, 1920, 1080)}, std::nullopt, 41},
      {"one shared, in its place", {placed(40, 0, 0, 1280, 1024)}, 40, std::nullopt},
      {"a size no display has", {placed(42, 0, 0, 800, 600)}, std::nullopt, std::nullopt},
      {"no places named", {Stream{43, std::nullopt, QSize(1920, 1080)}}, std::nullopt, 43},
      {"no places nor sizes, one stream", {Stream{44, std::nullopt, std::nullopt}}, 44, 44},
      {"no places nor sizes, two streams",
       {Stream{44, std::nullopt, std::nullopt}, Stream{45, std::nullopt, std::nullopt}},
       std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PortalScreenCapture::streamOf(c.streams, displays[0], layout), c.seven);
    EXPECT_EQ(PortalScreenCapture::streamOf(c.streams, displays[1], layout), c.nine);
  }
}

// The shortcuts of a BindShortcuts call: id to properties.
std::map<QString, QVariantMap> boundShortcuts(const RecordedCall& call) {
  std::map<QString, QVariantMap> bound;
  const auto list = call.arguments.value(1).value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    QString id;
    QVariantMap properties;
    list.beginStructure();
    list >> id >> properties;
    list.endStructure();
    bound[id] = properties;
  }
  list.endArray();
  return bound;
}

TEST_F(DesktopPortalTest, TheShortcutsAreBoundOnceWithDescriptionsAndRunWhenThePortalActivatesThem) {
  auto shortcuts = std::make_shared<PortalGlobalShortcuts>(client());
  PortalHotkeys hotkeys(shortcuts);
  PortalMediaKeys media(shortcuts, [] { return std::vector<DisplayID>{3, 5}; });
  const auto panel = Uuid::random();
  const auto other = Uuid::random();
  hotkeys.describe = [panel](const Uuid& id) { return id == panel ? std::string("Tarnivox: panel") : std::string(); };
  std::vector<Uuid> pressed;
  hotkeys.onPress = [&](Uuid id) { pressed.push_back(id); };
  std::vector<BrightnessKeyPress> brightness;
  std::vector<VolumeKeyPress> volume;
  media.volumeHandler = [&](const VolumeKeyPress& press) {
    volume.push_back(press);
    return true;
  };
  EXPECT_TRUE(hotkeys.registerCombos({{panel, KeyCombo::controlPanel},
                                      {other, KeyCombo(*KeyCombo::keyCodeNamed("F5"), KeyCombo::control | KeyCombo::shift)}})
                  .empty());
  EXPECT_TRUE(media.start([&](const BrightnessKeyPress& press) {
    brightness.push_back(press);
    return true;
  }));
  ASSERT_TRUE(pumpUntil([&] { return callCount("BindShortcuts") == 1; }));
  pumpFor(100);
  // The hotkeys and the media keys went in one binding.
  const auto bindings = portal_->calls("BindShortcuts");
  ASSERT_EQ(bindings.size(), 1u);
  const auto bound = boundShortcuts(bindings[0]);
  const QString panelID = "hotkey-" + QString::fromStdString(panel.string());
  const QString otherID = "hotkey-" + QString::fromStdString(other.string());
  ASSERT_EQ(bound.size(), 7u);
  EXPECT_EQ(bound.at(panelID).value("description").toString(), "Tarnivox: panel");
  EXPECT_EQ(bound.at(panelID).value("preferred_trigger").toString(), "LOGO+ALT+d");
  EXPECT_EQ(bound.at(otherID).value("description").toString(), "Tarnivox: Ctrl+Shift+F5");
  EXPECT_EQ(bound.at(otherID).value("preferred_trigger").toString(), "CTRL+SHIFT+F5");
  EXPECT_EQ(bound.at("brightness-up").value("preferred_trigger").toString(), "XF86MonBrightnessUp");
  EXPECT_EQ(bound.at("volume-mute").value("preferred_trigger").toString(), "XF86AudioMute");
  EXPECT_FALSE(bound.at("brightness-down").value("description").toString().isEmpty());
  const QString session = DesktopPortal::sessionPath(
      client(), PortalStandIn::options(portal_->calls("CreateSession").back()).value("session_handle_token").toString());
  EXPECT_EQ(qdbus_cast<QDBusObjectPath>(bindings[0].arguments.value(0)).path(), session);

  const auto activate = [&](const QString& at, const QString& id) {
    portal_->emitSignal(PortalGlobalShortcuts::interface, "Activated", "osta{sv}",
                        {QVariant::fromValue(QDBusObjectPath(at)), id, QVariant::fromValue(qulonglong(1)), QVariantMap()});
  };
  activate(session, panelID);
  activate(session, "brightness-up");
  activate(session, "volume-down");
  ASSERT_TRUE(pumpUntil([&] { return !volume.empty(); }));
  EXPECT_EQ(pressed, std::vector<Uuid>{panel});
  ASSERT_EQ(brightness.size(), 1u);
  EXPECT_TRUE(brightness[0].isUp);
  EXPECT_EQ(brightness[0].candidates, (std::vector<DisplayID>{3, 5}));
  EXPECT_EQ(volume[0].key, VolumeKeyPress::Key::down);

  // Another session's shortcut, and a hotkey no longer registered (recording a new one), do
  // nothing; dropping hotkeys binds nothing again, and neither does taking them back.
  activate("/org/freedesktop/portal/desktop/session/1_999/elsewhere", panelID);
  activate("/org/freedesktop/portal/desktop/session/1_999/elsewhere", "volume-mute");
  activate(session, "volume-up");
  ASSERT_TRUE(pumpUntil([&] { return volume.size() == 2; }));
  EXPECT_EQ(volume[1].key, VolumeKeyPress::Key::up);
  EXPECT_EQ(pressed.size(), 1u);
  hotkeys.registerCombos({});
  activate(session, panelID);
  activate(session, "volume-up");
  ASSERT_TRUE(pumpUntil([&] { return volume.size() == 3; }));
  EXPECT_EQ(pressed.size(), 1u);
  hotkeys.registerCombos({{panel, KeyCombo::controlPanel}});
  pumpFor(100);
  EXPECT_EQ(callCount("BindShortcuts"), 1u);

  // A new combination binds everything again, in a session of its own.
  hotkeys.registerCombos({{panel, KeyCombo(*KeyCombo::keyCodeNamed("F6"), KeyCombo::control)}});
  ASSERT_TRUE(pumpUntil([&] { return callCount("BindShortcuts") == 2; }));
  EXPECT_EQ(boundShortcuts(portal_->calls("BindShortcuts").back()).at(panelID).value("preferred_trigger").toString(),
            "CTRL+F6");
  ASSERT_TRUE(pumpUntil([&] {
    const auto calls = sessionCalls(session);
    return !calls.empty() && calls.back().method == "Close";
  }));
}

TEST_F(DesktopPortalTest, ABindingThePortalRefusesRunsNothing) {
  ASSERT_TRUE(portal_->exec("self.bind_code = 1"));
  ScopedLogCapture log;
  auto shortcuts = std::make_shared<PortalGlobalShortcuts>(client());
  PortalHotkeys hotkeys(shortcuts);
  const auto panel = Uuid::random();
  int presses = 0;
  hotkeys.onPress = [&](Uuid) { ++presses; };
  hotkeys.registerCombos({{panel, KeyCombo::controlPanel}});
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& message : log.messages("Hotkey"))
      if (message.find("did not bind") != std::string::npos) return true;
    return false;
  }));
  const QString session = DesktopPortal::sessionPath(
      client(), PortalStandIn::options(portal_->calls("CreateSession").back()).value("session_handle_token").toString());
  portal_->emitSignal(PortalGlobalShortcuts::interface, "Activated", "osta{sv}",
                      {QVariant::fromValue(QDBusObjectPath(session)), "hotkey-" + QString::fromStdString(panel.string()),
                       QVariant::fromValue(qulonglong(1)), QVariantMap()});
  pumpFor(200);
  EXPECT_EQ(presses, 0);
}

// Whether the session offers the portal's interfaces decides whether keys and capture go through
// it: a session without a portal, or with one without global shortcuts, offers none.
TEST(DesktopPortalOffers, APortalOffersOnlyTheInterfacesItHas) {
  PrivateBus bus;
  OwnBusConnection client(QDBusConnection::SessionBus, bus.address(), "portal offers");
  ASSERT_TRUE(client.isConnected());
  // A machine with the real portal installed would start it here: no session without one then.
  if (!PortalStandIn::realPortalActivatable(bus.address())) {
    EXPECT_FALSE(DesktopPortal::interfaceVersion(client.get(), PortalGlobalShortcuts::interface, 5000));
    EXPECT_FALSE(DesktopPortal::interfaceVersion(client.get(), PortalScreenCast::interface, 5000));
  }
  PortalStandIn portal(bus.address(), PortalStandIn::screenCast);
  if (!portal.isRunning()) GTEST_SKIP() << portal.whyNotRunning();
  EXPECT_EQ(DesktopPortal::interfaceVersion(client.get(), PortalScreenCast::interface, 5000), 4u);
  EXPECT_FALSE(DesktopPortal::interfaceVersion(client.get(), PortalGlobalShortcuts::interface, 5000));
}

}  // namespace
}  // namespace tarnivox::testing
